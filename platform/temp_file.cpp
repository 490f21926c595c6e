#include "platform/temp_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <utility>

#include "platform/file_seam.h"
#include "platform/signals.h"

namespace vigilor::platform {
namespace {

// Filled in before the step it guards, read by the fatal-signal cleanup.
struct Slot {
    volatile sig_atomic_t state = PendingTemp::none;
    bool used = false;
    // A child forked meanwhile has a copy of the table: a signal there leaves these alone.
    pid_t owner = 0;
    int dir = -1;
    char temp[NAME_MAX + 1] = {};
    char name[NAME_MAX + 1] = {};
};
constexpr int max_slots = 4;
Slot slots[max_slots];

void set_state(int slot, int state) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slots[slot].state = state;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Async-signal-safe.
void remove_pending(int dir, const char* temp, const char* name, int state) {
    if (state == PendingTemp::exchanged) ::renameat2(dir, temp, dir, name, RENAME_EXCHANGE);
    if (state != PendingTemp::none) ::unlinkat(dir, temp, 0);
}

void remove_on_signal() {
    const int saved_errno = errno;
    const pid_t me = ::getpid();
    for (auto& s : slots) {
        if (s.owner != me) continue;
        remove_pending(s.dir, s.temp, s.name, s.state);
        s.state = PendingTemp::none;
    }
    errno = saved_errno;
}

int claim_slot(int dir, const std::string& temp, const std::string& name) {
    ensure_fatal_signal_cleanup(remove_on_signal);
    const pid_t me = ::getpid();
    for (int i = 0; i < max_slots; ++i) {
        Slot& s = slots[i];
        // An entry of the process this one was forked from is free here.
        if (s.used && s.owner == me) continue;
        s.used = true;
        set_state(i, PendingTemp::none);
        s.owner = me;
        s.dir = dir;
        std::snprintf(s.temp, sizeof s.temp, "%s", temp.c_str());
        std::snprintf(s.name, sizeof s.name, "%s", name.c_str());
        return i;
    }
    return -1;
}

// The temporary file renamed over `name` with `flags` (FileOp::rename): 0 or the errno;
// `unsupported` when the file system has no such rename.
int rename_to(const PendingTemp& p, unsigned flags, bool& unsupported) {
    unsupported = false;
    if (int e = file_seam().refused(FileOp::rename)) return e;
    if (::renameat2(p.dir(), p.temp().c_str(), p.dir(), p.name().c_str(), flags) == 0) return 0;
    unsupported = errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
    return errno;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

PendingTemp::PendingTemp(int dir, const std::string& temp, const std::string& name)
    : dir_(dir), temp_(temp), name_(name), slot_(claim_slot(dir, temp, name)) {
    set(at_temp);
}

PendingTemp::PendingTemp(PendingTemp&& other) noexcept
    : dir_(other.dir_),
      temp_(std::move(other.temp_)),
      name_(std::move(other.name_)),
      slot_(std::exchange(other.slot_, -1)),
      state_(std::exchange(other.state_, none)) {}

PendingTemp& PendingTemp::operator=(PendingTemp&& other) noexcept {
    if (this != &other) {
        reset();
        dir_ = other.dir_;
        temp_ = std::move(other.temp_);
        name_ = std::move(other.name_);
        slot_ = std::exchange(other.slot_, -1);
        state_ = std::exchange(other.state_, none);
    }
    return *this;
}

void PendingTemp::set(State state) {
    state_ = state;
    if (slot_ >= 0) set_state(slot_, state);
}

void PendingTemp::reset() {
    if (state_ != none) remove_pending(dir_, temp_.c_str(), name_.c_str(), state_);
    set(none);
    if (slot_ >= 0) slots[slot_].used = false;
    slot_ = -1;
}

Result<TempFile> TempFile::create(int dir, const std::string& name, mode_t mode) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (int e = file_seam().refused(FileOp::create)) return Result<TempFile>::failure(e);
    const std::string stem = "." + name.substr(0, NAME_MAX - 8) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
            const auto seed = static_cast<unsigned long>(::getpid()) * 7919u +
                              static_cast<unsigned long>(::clock()) +
                              static_cast<unsigned long>(attempt);
            for (std::size_t i = 0; i < sizeof random; ++i)
                random[i] = static_cast<unsigned char>(seed >> (i * 5));
        }
        std::string temp = stem;
        for (unsigned char r : random) temp += letters[r % (sizeof letters - 1)];
        Fd fd(
            ::openat(dir, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd) {
            // Pending as soon as the file exists, so that a signal from then on removes it.
            TempFile file;
            file.pending_ = PendingTemp(dir, temp, name);
            file.fd_ = std::move(fd);
            return Result<TempFile>::success(std::move(file));
        }
        if (errno != EEXIST) return Result<TempFile>::failure(errno);
    }
    return Result<TempFile>::failure(EEXIST);
}

int TempFile::commit_new() {
    const int dir = pending_.dir();
    const char* temp = pending_.temp().c_str();
    const char* name = pending_.name().c_str();
    bool unsupported = false;
    if (int e = rename_to(pending_, RENAME_NOREPLACE, unsupported)) {
        if (!unsupported) return e;
        if (::linkat(dir, temp, dir, name, 0) != 0) return errno;
        ::unlinkat(dir, temp, 0);
    }
    pending_.set(PendingTemp::none);
    if (int e = file_seam().flush_dir(dir)) {
        // The save failed, so the file it made goes: there was none before.
        ::unlinkat(dir, name, 0);
        return e;
    }
    return 0;
}

int TempFile::commit_replacing(const struct stat& old) {
    const int dir = pending_.dir();
    const char* temp = pending_.temp().c_str();
    const char* name = pending_.name().c_str();
    bool unsupported = false;
    if (int e = rename_to(pending_, RENAME_EXCHANGE, unsupported)) {
        if (!unsupported) return e;
        // A file system that cannot swap: a plain rename, after which a failed flush of the
        // directory can only be reported.
        if (::renameat(dir, temp, dir, name) != 0) return errno;
        pending_.set(PendingTemp::none);
        return file_seam().flush_dir(dir);
    }
    pending_.set(PendingTemp::exchanged);
    auto swap_back = [&] {
        ::renameat2(dir, temp, dir, name, RENAME_EXCHANGE);
        pending_.set(PendingTemp::at_temp);
    };
    struct stat moved {};
    if (::fstatat(dir, temp, &moved, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(moved, old)) {
        // Something else took the name after it was opened: that is not the file to replace.
        swap_back();
        return ESTALE;
    }
    if (int e = file_seam().flush_dir(dir)) {
        swap_back();
        return e;
    }
    ::unlinkat(dir, temp, 0);
    pending_.set(PendingTemp::none);
    return 0;
}

void TempFile::remove() {
    fd_.reset();
    pending_.reset();
}

}  // namespace vigilor::platform
