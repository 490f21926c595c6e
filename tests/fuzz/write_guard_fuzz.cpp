// The write guard over typed path text: the input is what a user types at the report file
// prompt or the VGPAGE.INI prompt, resolved through the volume mapping against a small fixed tree
// (the history, the console files, links to them, a FIFO, a directory, a dangling link, a
// profile and a file that is none). Checked: no crash or hang; a path that leads to a guarded
// file is refused whatever its spelling; nothing that is not a regular file passes; the profile
// check never takes a guarded file, a FIFO or the non-profile for a profile; the tree is never
// changed (the guard only looks).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/console_files.h"
#include "paging/paging_parameters.h"
#include "platform/dos_path.h"
#include "platform/write_guard.h"

namespace {

namespace fs = std::filesystem;
using namespace vigilor;

void check(bool ok) {
    if (!ok) std::abort();
}

struct Tree {
    fs::path root;
    std::vector<fs::path> guarded;
    std::vector<struct stat> guarded_ids;
    struct stat profile_id {};
};

void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const Tree& tree() {
    static const Tree t = [] {
        Tree t;
        std::string templ = (fs::temp_directory_path() / "vigilor-guard-fuzz-XXXXXX").string();
        check(::mkdtemp(templ.data()) != nullptr);
        t.root = fs::canonical(templ);
        static fs::path remove_at_exit = t.root;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(remove_at_exit, ec);
        });
        fs::create_directories(t.root / "sys" / "VIGILOR");
        fs::create_directories(t.root / "sys" / "SYSTEM");
        fs::create_directories(t.root / "site" / "folder");
        put(t.root / "sys" / "VIGILOR" / "ABEND.HST", std::string(740, 'h'));
        put(t.root / "sys" / "VIGILOR" / "VGPAGE.INI", "[Modem]\r\nCom=1\r\n");
        put(t.root / "sys" / "SYSTEM" / "VIGILOR.BIN", "pw");
        put(t.root / "site" / "VIGILOR.CFG", std::string(142, 'c'));
        put(t.root / "site" / "VIGILOR.CST", std::string(38, 's'));
        put(t.root / "site" / "VIGILOR.HLP", "help");
        put(t.root / "site" / "passwd", "root:x:0:0::/root:/bin/sh\n");
        ::mkfifo((t.root / "site" / "pipe").c_str(), 0644);
        fs::create_symlink(t.root / "site" / "VIGILOR.CFG", t.root / "site" / "cfg-link");
        fs::create_symlink("../sys/VIGILOR/ABEND.HST", t.root / "site" / "hst-link");
        fs::create_symlink(t.root / "site" / "gone", t.root / "site" / "dangling");
        ::setenv("VIGILOR_VOLUME_SYS", (t.root / "sys").c_str(), 1);
        ::setenv("VIGILOR_VOLUME_SITE", (t.root / "site").c_str(), 1);
        check(::chdir((t.root / "site").c_str()) == 0);
        files::ConsoleFiles files;
        files.help_file = (t.root / "site" / "VIGILOR.HLP").string();
        t.guarded = files::guarded_files(files);
        for (const fs::path& p : t.guarded) {
            struct stat st;
            if (::stat(p.c_str(), &st) == 0) t.guarded_ids.push_back(st);
        }
        check(::stat((t.root / "sys" / "VIGILOR" / "VGPAGE.INI").c_str(), &t.profile_id) == 0);
        return t;
    }();
    return t;
}

bool is_guarded(const struct stat& st) {
    for (const struct stat& g : tree().guarded_ids)
        if (g.st_dev == st.st_dev && g.st_ino == st.st_ino) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Tree& t = tree();
    // What the prompts take: at most 127 characters.
    std::string typed(reinterpret_cast<const char*>(data), size < 127 ? size : 127);
    auto host = platform::resolve_dos_path(typed);
    if (!host || host->empty()) return 0;

    if (host->native().find('\0') != std::string::npos) {
        // The system calls would read a shorter name than the one typed: refused outright.
        check(paging::check_profile_target(*host, t.guarded).target ==
              paging::ProfileTarget::refused);
        return 0;
    }
    struct stat st;
    const bool exists = ::stat(host->c_str(), &st) == 0;
    const int fd = ::open(host->c_str(), O_PATH | O_CLOEXEC);
    if (fd >= 0) {
        const int answer =
            platform::check_destination(fd, t.guarded, platform::Destination::file, nullptr);
        struct stat opened;
        check(::fstat(fd, &opened) == 0);
        ::close(fd);
        if (is_guarded(opened)) check(answer != 0);
        if (!S_ISREG(opened.st_mode)) check(answer != 0);
    }

    // The profile check reads what it finds: only inside the tree (a path out of it could name
    // any file of the machine, /proc/kcore among them).
    std::error_code ec;
    const fs::path where = fs::weakly_canonical(fs::absolute(*host, ec), ec);
    const std::string inside = t.root.string() + "/";
    if (ec || where.string().compare(0, inside.size(), inside) != 0) return 0;
    const paging::ProfileCheck profile = paging::check_profile_target(*host, t.guarded);
    if (profile.target == paging::ProfileTarget::profile ||
        profile.target == paging::ProfileTarget::cut_short) {
        check(exists && S_ISREG(st.st_mode) && !is_guarded(st));
        check(st.st_dev == t.profile_id.st_dev && st.st_ino == t.profile_id.st_ino);
    }
    if (profile.target == paging::ProfileTarget::absent) check(!exists);
    return 0;
}
