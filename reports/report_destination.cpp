#include "reports/report_destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "platform/write_guard.h"

namespace vigilor::reports {

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

platform::Result<ReportDestination> open_report_destination(
    std::string_view name, std::span<const std::filesystem::path> guarded_files) {
    using R = platform::Result<ReportDestination>;
    if (int e = platform::injected_failure(platform::FileOp::create)) return R::failure(e);
    auto host = platform::resolve_dos_path(name);
    if (!host || host->empty()) return R::failure(ENOENT);
    // Opened without truncation first: only a file the guard has passed is emptied. A guarded
    // file that did not exist yet is only known once it has been created here; it is removed
    // again, so a refusal leaves nothing behind (an empty cost, paging or password file would
    // be read as data).
    ReportDestination d;
    int fd = ::open(host->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool created = fd >= 0;
    // The name is there: it is opened as it stands, never created again. A dangling symbolic
    // link therefore fails here instead of creating the file it points at, which could be a
    // console file that does not exist yet. Non-blocking, so that a FIFO or a device cannot
    // hold the open; the guard refuses them. A file the user may write but not read is opened
    // for writing alone.
    constexpr int existing = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (fd < 0 && errno == EEXIST) {
        fd = ::open(host->c_str(), O_RDWR | existing);
        if (fd < 0 && errno == EACCES) {
            fd = ::open(host->c_str(), O_WRONLY | existing);
            d.readable = false;
        }
    }
    if (fd < 0) return R::failure(errno);
    d.file = OutputFile(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) return R::failure(errno);
    if (int refused = platform::check_destination(st, guarded_files)) {
        if (created) ::unlink(host->c_str());
        return R::failure(refused);
    }
    // A file without write bits is read-only, for root too, as for every other save.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return R::failure(EACCES);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return R::failure(errno);
    if (::ftruncate(fd, 0) != 0) return R::failure(errno);
    return R::success(std::move(d));
}

}  // namespace vigilor::reports
