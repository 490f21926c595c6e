// File descriptors as the console holds them: one owner type that closes on every path, and the
// one loop that writes a buffer whole (EINTR retried, a write that takes nothing is EIO).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace vigilor::platform {

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    explicit operator bool() const { return valid(); }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);
    // Closes now and returns close's errno (0 when it closed cleanly or nothing was open).
    int close();

  private:
    int fd_ = -1;
};

// Writes every byte, or returns the errno that stopped it (0 on success). A device that takes
// no bytes ends the loop with EIO instead of spinning; EINTR is retried.
int write_all(int fd, std::span<const std::uint8_t> bytes);
int write_all(int fd, std::string_view bytes);
// The same on a non-blocking descriptor: when it takes nothing for now (EAGAIN), `wait_for_room`
// is called and the loop goes on where it was, or stops with the errno it returns (not 0).
int write_all(int fd, std::span<const std::uint8_t> bytes,
              const std::function<int()>& wait_for_room);
// The same at an offset (pwrite), leaving the file offset alone. Async-signal-safe.
int pwrite_all(int fd, const void* bytes, std::size_t n, off_t offset);

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace vigilor::platform
