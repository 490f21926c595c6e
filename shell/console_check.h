// `vigilor --check`: every file the console would use from the current directory and the
// environment (VIGILOR.CFG, VIGILOR.CST, the default history, VGPAGE.INI, VIGILOR.BIN and
// VIGILOR.HLP), the host path each maps to, and whether the console could open it the way it
// does, with the reason when not. It needs no terminal: it is where a person looks after
// "Cannot Open File". The history, the business hours and the cost categories are the
// console's work (the list, its views and reports); VGPAGE.INI, VIGILOR.BIN and the help file
// serve one screen each (the paging setup, the unload password, F1), and the console runs
// without them: the status tells the two apart.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/console_files.h"

namespace vigilor::shell {

struct FileVerdict {
    std::string name;  // the file's own name: "ABEND.HST", "VIGILOR.CFG"
    std::string path;  // as the console names it: "SYS:\VIGILOR\ABEND.HST", "VIGILOR.CFG"
    std::optional<std::filesystem::path> host;  // nothing when no host file is named
    bool serves = false;  // the console can use it as it is (or create it when it is missing)
    std::string reason;   // "ok", "no such file", "permission denied: the console opens ..."
    // The one screen that needs the file, when the console runs without it ("the paging
    // setup"); empty for a file the console's work needs.
    std::string only_for = {};
};

// Looked at as the console opens each file: the history for reading, the site configuration
// and the cost categories for reading and writing, VGPAGE.INI as its prompt takes a path, the
// unload password as its dialogue reads it, the help file where the kit looks for one.
std::vector<FileVerdict> check_console_files(const files::ConsoleFiles& files = {});

// One line a file ("ABEND.HST: SYS:\VIGILOR\ABEND.HST -> /srv/sys/VIGILOR/ABEND.HST: ok"),
// then what it comes to.
std::string format_check(const std::vector<FileVerdict>& verdicts);

// 0 when every file serves the console; 1 when one that its work needs does not; otherwise
// (the console runs, a screen that needs one of the others would fail) check_screens_fail.
constexpr int check_screens_fail = 2;
int check_status(const std::vector<FileVerdict>& verdicts);

}  // namespace vigilor::shell
