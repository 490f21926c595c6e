#include "platform/in_place.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/fd.h"
#include "platform/file_io.h"
#include "platform/file_seam.h"
#include "platform/signals.h"

namespace vigilor::platform {
namespace {

// Filled in before the rewrite it guards, read by the fatal-signal cleanup.
struct Slot {
    volatile sig_atomic_t armed = 0;
    bool used = false;
    // A child forked meanwhile has a copy of the table: a signal there leaves the file alone.
    pid_t owner = 0;
    int fd = -1;
    const std::uint8_t* old = nullptr;
    std::size_t old_size = 0;
};
constexpr int max_slots = 4;
Slot slots[max_slots];

void set_armed(int slot, int armed) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slots[slot].armed = armed;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Async-signal-safe.
void put_back_bytes(int fd, const std::uint8_t* old, std::size_t size) {
    (void)pwrite_all(fd, old, size, 0);
    // With _FORTIFY_SOURCE ftruncate is warn_unused_result, which a (void) cast does not silence;
    // a failure here leaves nothing further to try.
    const int truncated = ::ftruncate(fd, static_cast<off_t>(size));
    (void)truncated;
    (void)::fsync(fd);
}

void put_back_on_signal() {
    const int saved_errno = errno;
    const pid_t me = ::getpid();
    for (auto& s : slots) {
        if (s.owner != me || !s.armed) continue;
        put_back_bytes(s.fd, s.old, s.old_size);
        s.armed = 0;
    }
    errno = saved_errno;
}

int claim_slot(int fd, const std::vector<std::uint8_t>& old) {
    ensure_fatal_signal_cleanup(put_back_on_signal);
    const pid_t me = ::getpid();
    for (int i = 0; i < max_slots; ++i) {
        Slot& s = slots[i];
        // An entry of the process this one was forked from is free here.
        if (s.used && s.owner == me) continue;
        s.used = true;
        set_armed(i, 0);
        s.owner = me;
        s.fd = fd;
        s.old = old.data();
        s.old_size = old.size();
        set_armed(i, 1);
        return i;
    }
    return -1;
}

int read_all(int fd, std::vector<std::uint8_t>& old) {
    if (int e = file_seam().refused(FileOp::read)) return e;
    old.clear();
    std::uint8_t chunk[65536];
    std::uint64_t offset = 0;
    for (;;) {
        const long long n = read_at(fd, offset, chunk, sizeof chunk);
        if (n < 0) return static_cast<int>(-n);
        if (n == 0) return 0;
        old.insert(old.end(), chunk, chunk + n);
        offset += static_cast<std::uint64_t>(n);
    }
}

}  // namespace

Result<InPlaceUndo> InPlaceUndo::take(int fd) {
    InPlaceUndo undo;
    if (int e = read_all(fd, undo.old_)) return Result<InPlaceUndo>::failure(e);
    undo.fd_ = fd;
    // The entry points at the vector's buffer, which a move of the vector keeps.
    undo.slot_ = claim_slot(fd, undo.old_);
    return Result<InPlaceUndo>::success(std::move(undo));
}

InPlaceUndo::InPlaceUndo(InPlaceUndo&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      old_(std::move(other.old_)),
      slot_(std::exchange(other.slot_, -1)) {}

InPlaceUndo& InPlaceUndo::operator=(InPlaceUndo&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        old_ = std::move(other.old_);
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

void InPlaceUndo::put_back() const {
    if (fd_ >= 0) put_back_bytes(fd_, old_.data(), old_.size());
}

void InPlaceUndo::release() {
    if (slot_ < 0) return;
    set_armed(slot_, 0);
    slots[slot_].used = false;
    slot_ = -1;
}

Status rewrite_in_place(int fd, bool readable, std::span<const std::uint8_t> bytes) {
    if (!readable) return Status::failure(EACCES);
    auto undo = InPlaceUndo::take(fd);
    if (!undo) return Status::failure(undo.error);
    int e = file_seam().write_at(fd, bytes, 0);
    if (!e && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) e = errno;
    if (!e) e = file_seam().flush(fd);
    if (e) undo.value.put_back();
    return e ? Status::failure(e) : Status::success();
}

}  // namespace vigilor::platform
