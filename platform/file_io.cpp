#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/dos_path.h"
#include "platform/safe_open.h"

namespace vigilor::platform {
Result<ReadFile> ReadFile::open(const fs::path& path) {
    if (int e = file_seam().refused(FileOp::open_read)) return Result<ReadFile>::failure(e);
    // Only regular files are read, and what the name is is asked before anything is opened:
    // opening a FIFO or a device has effects of its own (a writer waiting on the FIFO goes on, a
    // serial line raises its modem signals, a watchdog starts counting).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Result<ReadFile>::failure(errno);
    if (!S_ISREG(st.st_mode))
        return Result<ReadFile>::failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // Non-blocking all the same, and checked again on the descriptor: something else may have
    // been put at the name since.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return Result<ReadFile>::failure(errno);
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Result<ReadFile>::failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return Result<ReadFile>::success(ReadFile(fd.release()));
}

long long read_at(int fd, std::uint64_t offset, void* buf, std::size_t n) {
    // No file reaches past the largest offset: what lies beyond reads as the end, and is never
    // asked of the host (whose EINVAL for it would be no different from a real failure's).
    constexpr auto last = static_cast<std::uint64_t>(LLONG_MAX);
    if (offset >= last) return 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, last - offset));
    auto* p = static_cast<std::uint8_t*>(buf);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<long long>(done);
}

long long ReadFile::read_at(std::uint64_t offset, void* buf, std::size_t n) const {
    if (!fd_) return -EBADF;
    if (int e = file_seam().refused(FileOp::read)) return -e;
    return platform::read_at(fd_.get(), offset, buf, n);
}

long long ReadFile::size() const {
    struct stat st {};
    if (!fd_) return -EBADF;
    if (::fstat(fd_.get(), &st) != 0) return -errno;
    return static_cast<long long>(st.st_size);
}

Result<std::vector<std::uint8_t>> read_whole_file(const fs::path& path) {
    auto file = ReadFile::open(path);
    if (!file) return Result<std::vector<std::uint8_t>>::failure(file.error);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::uint64_t offset = 0;
    for (;;) {
        long long n = file.value.read_at(offset, chunk, sizeof chunk);
        if (n < 0) return Result<std::vector<std::uint8_t>>::failure(static_cast<int>(-n));
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        offset += static_cast<std::uint64_t>(n);
    }
    return Result<std::vector<std::uint8_t>>::success(std::move(bytes));
}

bool file_exists(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool is_read_only(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

Status set_read_only(const fs::path& path, bool read_only) {
    // The bits are changed on the file a checked resolution reached, through a descriptor, so a
    // link planted at the name cannot lend its target write bits.
    auto where = resolve_for_write(path);
    if (!where) return Status::failure(where.error);
    if (!where.value.exists()) return Status::failure(ENOENT);
    auto fd = open_resolved(where.value, O_RDONLY | O_NONBLOCK);
    if (!fd) fd = open_resolved(where.value, O_WRONLY | O_NONBLOCK);
    if (!fd) return Status::failure(fd.error);
    mode_t mode = where.value.st.st_mode & 07777;
    constexpr mode_t write_bits = S_IWUSR | S_IWGRP | S_IWOTH;
    mode = read_only ? (mode & ~write_bits) : (mode | S_IWUSR);
    if (::fchmod(fd.value.get(), mode) != 0) return Status::failure(errno);
    return Status::success();
}

Status check_writable(const fs::path& path) {
    if (!file_exists(path)) return Status::success();
    if (is_read_only(path)) return Status::failure(EACCES);
    // A save needs the right to write the file itself, not only its directory's: a form whose
    // file the user could never save is refused as it opens, before any edit is made in vain.
    if (::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
        return Status::failure(errno);
    return Status::success();
}

Status set_hidden(const fs::path& path, bool) {
    // Linux file systems have no hidden attribute and a leading dot would rename the file,
    // which the server module could then not find: nothing to set.
    if (!file_exists(path)) return Status::failure(ENOENT);
    return Status::success();
}

}  // namespace vigilor::platform
