#include "reports/report_destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "platform/safe_open.h"
#include "platform/write_guard.h"

namespace vigilor::reports {

platform::Result<ReportDestination> open_report_destination(
    std::string_view name, std::span<const std::filesystem::path> guarded_files) {
    using R = platform::Result<ReportDestination>;
    if (int e = platform::injected_failure(platform::FileOp::create)) return R::failure(e);
    auto host = platform::resolve_dos_path(name);
    if (!host || host->empty()) return R::failure(ENOENT);
    // A NUL would end the name where the system calls read it: not a name a report may take.
    if (host->native().find('\0') != std::string::npos) return R::failure(EINVAL);
    // A dangling link is refused here: it is never followed to create the file it points at,
    // which could be a console file that does not exist yet.
    auto where = platform::resolve_for_write(*host);
    if (!where) return R::failure(where.error);
    const platform::WritePath& at = where.value;
    ReportDestination d;
    if (at.exists()) {
        // Judged on what the name leads to before it is opened, so that a FIFO or a device is
        // never opened at all; the file is opened without truncation and checked again on its
        // descriptor, and only a file the guard has passed is emptied.
        if (int refused = platform::check_destination(at.st, guarded_files))
            return R::failure(refused);
        // A file without write bits is read-only, for root too, as for every other save.
        if ((at.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return R::failure(EACCES);
        auto opened = platform::open_resolved(at, O_RDWR | O_NONBLOCK);
        if (!opened && opened.error == EACCES) {
            // One the user may write but not read is opened for writing alone.
            opened = platform::open_resolved(at, O_WRONLY | O_NONBLOCK);
            d.readable = false;
        }
        if (!opened) return R::failure(opened.error);
        d.file = std::move(opened.value);
        if (int refused = platform::check_destination(d.file.get(), guarded_files))
            return R::failure(refused);
    } else {
        // The name of a guarded file that is not there yet is refused before it is created.
        if (int refused = platform::check_destination(at, guarded_files))
            return R::failure(refused);
        d.file.reset(::openat(at.dir.get(), at.name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!d.file) return R::failure(errno);
        // Checked once more on the file created; a refusal removes it again, so that nothing is
        // left behind (an empty cost, paging or password file would be read as data).
        if (int refused = platform::check_destination(d.file.get(), guarded_files)) {
            ::unlinkat(at.dir.get(), at.name.c_str(), 0);
            return R::failure(refused);
        }
    }
    const int flags = ::fcntl(d.file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(d.file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return R::failure(errno);
    if (::ftruncate(d.file.get(), 0) != 0) return R::failure(errno);
    return R::success(std::move(d));
}

}  // namespace vigilor::reports
