/*
 * Closes descriptors and writes whole buffers. Both write loops move on by what the kernel took,
 * so a short write continues at the next byte; after an error, earlier bytes may already be
 * written. Errors come back as errno values, not as -1.
 */
#include "platform/fd.h"

#include <unistd.h>

#include <cerrno>

namespace vigilor::platform {

void Fd::reset(int fd) {
    // Resetting to the descriptor already held must not close it, or the object would keep a dead
    // number.
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
}

int Fd::close() {
    if (fd_ < 0) return 0;
    // Given up before closing, so the destructor cannot close the same number again.
    int fd = release();
    // Linux releases the descriptor even when close fails, so it is never retried.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int write_all(int fd, std::span<const std::uint8_t> bytes) {
    return write_all(fd, bytes, {});
}

int write_all(int fd, std::span<const std::uint8_t> bytes,
              const std::function<int()>& wait_for_room) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            // Without a callback, EAGAIN is returned to the caller like other errors.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for_room) {
                if (int stop = wait_for_room()) return stop;
                continue;
            }
            return errno;
        }
        if (w == 0) return EIO;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

int write_all(int fd, std::string_view bytes) {
    return write_all(fd, as_bytes(bytes));
}

int pwrite_all(int fd, const void* bytes, std::size_t n, off_t offset) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, offset);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        p += w;
        offset += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

}  // namespace vigilor::platform
