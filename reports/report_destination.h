// Opening the file a report goes to. The typed name passes the write guard before anything is
// emptied: never the server's history or one of the console's own files (whatever its spelling,
// a link or another path to it), never a FIFO, a device or a directory, never a file without
// write bits (for root either). Links on the way are followed only as platform/safe_open allows.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "platform/fd.h"
#include "platform/result.h"

namespace vigilor::reports {

struct ReportDestination {
    platform::Fd file;
    // False for a file the user may write but not read (mode 0200): the viewer then shows what
    // was kept in memory while writing.
    bool readable = true;
};

// Opens the DOS or host path `name` for writing (and reading, where the user may), emptied once
// the guard has passed it: EPERM for one of `guarded_files`, EINVAL for a file that is not a
// regular one, EACCES for a read-only one or a link nobody trusted owns, ENOENT for a dangling
// link. A file created here and then refused is removed again.
platform::Result<ReportDestination> open_report_destination(
    std::string_view name, std::span<const std::filesystem::path> guarded_files);

}  // namespace vigilor::reports
