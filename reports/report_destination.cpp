#include "reports/report_destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/file_io.h"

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

bool is_same_file_as_any(int fd, std::span<const std::filesystem::path> files) {
    struct stat opened;
    if (::fstat(fd, &opened) != 0) return false;
    for (const auto& path : files) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && st.st_dev == opened.st_dev &&
            st.st_ino == opened.st_ino)
            return true;
    }
    return false;
}

platform::Result<OutputFile> open_report_destination(
    std::string_view name, std::span<const std::filesystem::path> protected_files) {
    using R = platform::Result<OutputFile>;
    if (int e = platform::injected_failure(platform::FileOp::create)) return R::failure(e);
    auto host = platform::resolve_dos_path(name);
    if (!host || host->empty()) return R::failure(ENOENT);
    // Opened without truncation first: only a file known to be none of the protected ones
    // is emptied. A protected file that did not exist yet is only known once it has been
    // created here; it is removed again, so a refusal leaves nothing behind (an empty cost,
    // paging or password file would be read as data).
    int fd = ::open(host->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool created = fd >= 0;
    // The name is there: it is opened as it stands, never created again. A dangling symbolic
    // link therefore fails here instead of creating the file it points at, which could be a
    // console file that does not exist yet. Non-blocking, so that a FIFO or a device cannot
    // hold the open; they are refused below.
    if (fd < 0 && errno == EEXIST) fd = ::open(host->c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return R::failure(errno);
    OutputFile file(fd);
    if (is_same_file_as_any(fd, protected_files)) {
        if (created) ::unlink(host->c_str());
        return R::failure(EPERM);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) return R::failure(errno);
    // A report is a disk file: the viewer reads it back, and a FIFO nobody reads (the console
    // holds its only other end) would block the writing for ever.
    if (!S_ISREG(st.st_mode)) return R::failure(EINVAL);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return R::failure(errno);
    if (::ftruncate(fd, 0) != 0) return R::failure(errno);
    return R::success(std::move(file));
}

}  // namespace vigilor::reports
