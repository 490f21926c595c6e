// vigilor-report --output over typed text: the input is an --output value, taken against a small
// fixed tree whose guarded files stand in other letter cases than their usual names, some of
// them not there yet (the history, VGPAGE.INI and the history it names, the unload password
// file, the site files, a copy of a history under another name, links to them, a FIFO, a
// directory, a dangling link). Checked: no crash or hang; an output that opens is standard
// output or a regular file that is none of the guarded ones by any name, not a guarded name not
// there yet in any letter case, and no history by its bytes; an output dropped without a commit
// leaves the tree as it was (no temporary file, no byte changed).
#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/history_scan.h"
#include "cli/output.h"
#include "history/history_shape.h"
#include "tests/fuzz/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace vigilor;

void check(bool ok) {
    if (!ok) std::abort();
}

void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// One entry of server FS1 without saved screens.
std::string history_entry() {
    std::string entry(740, '\0');
    entry.replace(0, 3, "FS1");
    entry.replace(56, 10, "Page Fault");
    return entry;
}

struct Tree {
    fs::path root;
    std::vector<fs::path> protected_files;  // there, in their letter case
    std::vector<fs::path> absent_names;     // guarded files not there yet, in their usual case
    cli::OutputFiles files;
};

const Tree& tree() {
    static const Tree t = [] {
        Tree t;
        t.root = fs::canonical(fuzzing::scratch().path()) / "tree";
        fs::create_directories(t.root);
        const fs::path sys = t.root / "sys", site = t.root / "site";
        for (const fs::path& d : {sys / "Vigilor", sys / "system", sys / "data", site / "folder"})
            fs::create_directories(d);
        const std::string entry = history_entry();
        put(sys / "Vigilor" / "abend.hst", entry + entry);
        put(sys / "Vigilor" / "VgPage.Ini",
            "[Modem]\r\nCom=2\r\n[vgpage]\r\nhistoryFile=SYS:\\DATA\\SRV.HST\r\n");
        put(sys / "data" / "Srv.Hst", "");
        put(site / "Vigilor.Cfg", std::string(142, 'c'));
        put(site / "COPY.DAT", entry);
        put(site / "old.txt", "an old report");
        ::mkfifo((site / "pipe").c_str(), 0644);
        fs::create_symlink(sys / "Vigilor" / "abend.hst", site / "hst-link");
        fs::create_symlink(sys / "system" / "VIGILOR.BIN", site / "bin-link");
        fs::create_symlink(site / "gone", site / "dangling");
        ::setenv("VIGILOR_VOLUME_SYS", sys.c_str(), 1);
        ::setenv("VIGILOR_VOLUME_SITE", site.c_str(), 1);
        check(::chdir(site.c_str()) == 0);
        t.protected_files = {sys / "Vigilor" / "abend.hst", sys / "Vigilor" / "VgPage.Ini",
                             sys / "data" / "Srv.Hst", site / "Vigilor.Cfg", site / "COPY.DAT"};
        t.absent_names = {sys / "system" / "VIGILOR.BIN", site / "VIGILOR.CST",
                          site / "VIGILOR.HLP"};
        // As a list run over the default history gives them.
        t.files.read = {sys / "Vigilor" / "abend.hst"};
        t.files.console.history = "SYS:\\VIGILOR\\ABEND.HST";
        t.files.console.help_file = (site / "VIGILOR.HLP").string();
        return t;
    }();
    return t;
}

// Every entry of the tree with its size and time of change: what a dropped output must leave.
std::string snapshot(const fs::path& root) {
    std::ostringstream out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        out << it->path().string();
        // A directory's own time changes with a temporary file made and removed in it.
        if (!S_ISDIR(st.st_mode))
            out << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
        out << '\n';
    }
    return out.str();
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Tree& t = tree();
    std::string typed(reinterpret_cast<const char*>(data), size < 200 ? size : 200);
    if (cli::names_standard_output(typed)) {
        std::ostringstream standard;
        std::string reason;
        auto output = cli::CommandOutput::open(typed, standard, t.files, reason);
        check(output && !output->to_file());
        return 0;
    }
    // Only names inside the tree: an absolute path or one that climbs out of it could name any
    // file of the machine.
    auto host = cli::history_host_path(typed);
    if (!host || host->empty() || host->native().find('\0') != std::string::npos) return 0;
    std::error_code ec;
    const fs::path where = fs::weakly_canonical(fs::absolute(*host, ec), ec);
    const std::string inside = t.root.string() + "/";
    if (ec || where.string().compare(0, inside.size(), inside) != 0) return 0;

    const std::string before = snapshot(t.root);
    std::ostringstream standard;
    std::string reason;
    auto output = cli::CommandOutput::open(typed, standard, t.files, reason);
    if (output && output->to_file()) {
        struct stat st {};
        if (::stat(where.c_str(), &st) == 0) {
            check(S_ISREG(st.st_mode));
            for (const fs::path& p : t.protected_files) {
                struct stat g {};
                check(::stat(p.c_str(), &g) != 0 || !same_file(g, st));
            }
            const int fd = ::open(where.c_str(), O_RDONLY | O_CLOEXEC);
            check(fd >= 0);
            const bool history = history::reads_as_history(fd);
            ::close(fd);
            check(!history);
        } else {
            for (const fs::path& name : t.absent_names) {
                struct stat dir {
                }, parent{};
                const bool same_dir = ::stat(where.parent_path().c_str(), &dir) == 0 &&
                                      ::stat(name.parent_path().c_str(), &parent) == 0 &&
                                      same_file(dir, parent);
                check(!same_dir ||
                      ::strcasecmp(where.filename().c_str(), name.filename().c_str()) != 0);
            }
        }
    }
    if (!output) check(!reason.empty());
    output.reset();
    check(snapshot(t.root) == before);
    return 0;
}
