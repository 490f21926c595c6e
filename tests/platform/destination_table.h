// The paths a user may type for writing, as a table over a small fixed tree: the history files,
// every console file and a link to each, a guarded file not there yet in other letter cases, a
// copy of a history under another name, a FIFO, a device, a directory, a dangling link, and the
// names that may take the bytes. The guard's own tests and every caller of it (the report
// destination, the VGPAGE.INI path, vigilor-report --output) run the same table.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/console_files.h"
#include "platform/write_guard.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::testing {

// dir/sys is the SYS volume (VIGILOR_VOLUME_SYS while the tree lives) with VIGILOR/ABEND.HST
// (the default history), VIGILOR/VGPAGE.INI (whose historyFile is DATA/SRV.HST, an empty file
// the server module has just created) and SYSTEM/VIGILOR.BIN; dir/site holds VIGILOR.CFG,
// VIGILOR.CST, VIGILOR.HLP, the history the browser uses, OTHER.HST, and COPY.DAT, which reads
// as a history (one entry, and a last one still being written).
class DestinationTree {
  public:
    DestinationTree() {
        namespace fs = std::filesystem;
        fs::create_directories(dir / "sys" / "VIGILOR");
        fs::create_directories(dir / "sys" / "SYSTEM");
        fs::create_directories(dir / "sys" / "DATA");
        fs::create_directories(site);
        ::setenv("VIGILOR_VOLUME_SYS", (dir / "sys").c_str(), 1);
        for (const fs::path& file : console_paths())
            put(file, "bytes of " + file.filename().string());
        put(paging, "[Modem]\r\nCom=2\r\n\r\n[vgpage]\r\nhistoryFile=SYS:\\DATA\\SRV.HST\r\n");
        put(watched, "");
        put(site / "COPY.DAT", history_bytes());
        put(site / "old.txt", "an old report");
        ::mkfifo((site / "pipe").c_str(), 0644);
        fs::create_directory(site / "folder");
        fs::create_symlink(site / "gone" / "VIGILOR.CST", site / "dangling");
        for (const fs::path& file : console_paths())
            fs::create_symlink(file, site / ("link-" + file.filename().string()));
    }
    ~DestinationTree() { ::unsetenv("VIGILOR_VOLUME_SYS"); }
    DestinationTree(const DestinationTree&) = delete;
    DestinationTree& operator=(const DestinationTree&) = delete;

    // What the guard is given: the history the browser uses, the site files, the help file.
    files::ConsoleFiles console_files() const {
        files::ConsoleFiles files;
        files.history = history.string();
        files.site_config = site / "VIGILOR.CFG";
        files.cost_categories = site / "VIGILOR.CST";
        files.help_file = (site / "VIGILOR.HLP").string();
        return files;
    }
    std::vector<std::filesystem::path> console_paths() const {
        return {history,
                dir / "sys" / "VIGILOR" / "ABEND.HST",
                site / "VIGILOR.CFG",
                site / "VIGILOR.CST",
                dir / "sys" / "SYSTEM" / "VIGILOR.BIN",
                site / "VIGILOR.HLP"};
    }

    static void put(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // An entry of server FS1 without saved screens, then 100 bytes of the next one's record.
    static std::string history_bytes() {
        std::string entry(740, '\0');
        entry.replace(0, 3, "FS1");
        entry.replace(56, 10, "Page Fault");
        return entry + entry.substr(0, 100);
    }

    TempDir dir;
    const std::filesystem::path site = dir / "site";
    const std::filesystem::path history = site / "OTHER.HST";
    const std::filesystem::path paging = dir / "sys" / "VIGILOR" / "VGPAGE.INI";
    const std::filesystem::path watched = dir / "sys" / "DATA" / "SRV.HST";
};

struct DestinationCase {
    std::string label;
    std::string typed;  // the path as the user types it
    bool written;       // false: refused, and nothing at the path changes
    // A guarded file the case removes first, so that the typed name is one not there yet.
    std::filesystem::path absent = {};
};

// While it lives, the case's absent file is gone; its bytes are put back afterwards.
class CaseFiles {
  public:
    explicit CaseFiles(const DestinationCase& c) : absent_(c.absent) {
        if (absent_.empty()) return;
        std::ifstream in(absent_, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::filesystem::remove(absent_);
    }
    ~CaseFiles() {
        if (!absent_.empty()) DestinationTree::put(absent_, bytes_);
    }
    CaseFiles(const CaseFiles&) = delete;
    CaseFiles& operator=(const CaseFiles&) = delete;

  private:
    std::filesystem::path absent_;
    std::string bytes_;
};

// Every case but those of rights (a read-only file as root, a write-only one as nobody),
// which need a process of their own.
inline std::vector<DestinationCase> destination_cases(const DestinationTree& t) {
    std::vector<DestinationCase> cases;
    for (const auto& file : t.console_paths()) {
        const std::string name = file.filename().string();
        cases.push_back({name, file.string(), false});
        cases.push_back({"link to " + name, (t.site / ("link-" + name)).string(), false});
    }
    cases.push_back({"default history, DOS spelling", "SYS:\\vigilor\\abend.hst", false});
    // A guarded file not there yet, by a name in other letters: the console's case-blind lookup
    // would find what was written there.
    const auto password = t.dir / "sys" / "SYSTEM" / "VIGILOR.BIN";
    cases.push_back({"vigilor.bin not there yet", "SYS:\\SYSTEM\\vigilor.bin", false, password});
    cases.push_back({"Vigilor.Bin not there yet, host path",
                     (t.dir / "sys" / "SYSTEM" / "Vigilor.Bin").string(), false, password});
    cases.push_back({"vigilor.cst not there yet", (t.site / "vigilor.cst").string(), false,
                     t.site / "VIGILOR.CST"});
    cases.push_back({"a history under another name", (t.site / "COPY.DAT").string(), false});
    cases.push_back({"unload password, second path",
                     (t.site / ".." / "sys" / "SYSTEM" / "VIGILOR.BIN").string(), false});
    cases.push_back({"FIFO", (t.site / "pipe").string(), false});
    cases.push_back({"device", "/dev/null", false});
    cases.push_back({"directory", (t.site / "folder").string(), false});
    cases.push_back({"dangling link", (t.site / "dangling").string(), false});
    cases.push_back({"new file", (t.site / "new.txt").string(), true});
    cases.push_back({"old report", (t.site / "old.txt").string(), true});
    return cases;
}

// The paging module's files, which a report may not replace either (the VGPAGE.INI path may be
// the profile, so its own table leaves these out): VGPAGE.INI, in other letters when it is not
// there yet, and the history its historyFile names for the module to watch.
inline std::vector<DestinationCase> paging_module_cases(const DestinationTree& t) {
    return {
        {"VGPAGE.INI", "SYS:\\VIGILOR\\VGPAGE.INI", false},
        {"vgpage.ini not there yet", "SYS:\\VIGILOR\\vgpage.ini", false, t.paging},
        {"the history VGPAGE.INI names", "SYS:\\DATA\\SRV.HST", false},
        {"the history VGPAGE.INI names, host path", t.watched.string(), false},
    };
}

}  // namespace vigilor::testing
