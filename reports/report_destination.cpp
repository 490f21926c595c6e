#include "reports/report_destination.h"

#include <cerrno>

#include "history/history_shape.h"
#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "platform/write_guard.h"

namespace vigilor::reports {

platform::Result<ReportDestination> open_report_destination(
    std::string_view name, std::span<const std::filesystem::path> guarded_files) {
    using R = platform::Result<ReportDestination>;
    if (int e = platform::file_seam().refused(platform::FileOp::create)) return R::failure(e);
    auto host = platform::resolve_dos_path(name);
    if (!host || host->empty()) return R::failure(ENOENT);
    // A NUL would end the name where the system calls read it: not a name a report may take.
    if (host->native().find('\0') != std::string::npos) return R::failure(EINVAL);
    auto opened = platform::open_typed_destination(*host, guarded_files, history::reads_as_history);
    if (!opened) return R::failure(opened.error);
    return R::success(ReportDestination{std::move(opened.value.file), opened.value.readable});
}

}  // namespace vigilor::reports
