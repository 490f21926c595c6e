// `vigilor --check`: every file the console would use from the current directory and the
// environment (VIGILOR.CFG, VIGILOR.CST, the default history, VGPAGE.INI, VIGILOR.BIN and
// VIGILOR.HLP), the host path each maps to, and whether the console could open it the way it
// does, with the reason when not. It needs no terminal: it is where a person looks after
// "Cannot Open File".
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
};

// Looked at as the console opens each file: the history for reading, the site configuration
// and the cost categories for reading and writing, VGPAGE.INI as its prompt takes a path, the
// unload password as its dialogue reads it, the help file where the kit looks for one.
std::vector<FileVerdict> check_console_files(const files::ConsoleFiles& files = {});

// One line a file ("ABEND.HST: SYS:\VIGILOR\ABEND.HST -> /srv/sys/VIGILOR/ABEND.HST: ok"),
// then what it comes to.
std::string format_check(const std::vector<FileVerdict>& verdicts);

// 0 when every file serves the console, 1 otherwise.
int check_status(const std::vector<FileVerdict>& verdicts);

}  // namespace vigilor::shell
