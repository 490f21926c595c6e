/*
 * Keeps a process-wide list of planned failures and signals and consults it before a file
 * operation is carried out. An entry waits until its count of calls or bytes is used up, takes
 * effect once and is removed; until then it holds back later entries for the same operation. A
 * write can be split, so that part of the data reaches the file before the error or signal.
 */
#include "platform/file_seam.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/fd.h"

namespace vigilor::platform {
namespace {

struct Injection {
    FileOp op;
    int error;
    int after;             // calls that still succeed
    long long bytes = -1;  // bytes that still go through (writes only), or -1
    int signal = 0;        // raised instead of failing
};
// Left by write_room for write_at to raise once the allowed bytes are out; 0 means none.
int signal_due = 0;
// Empty in the console.
std::vector<Injection>& injections() {
    static std::vector<Injection> list;
    return list;
}

// A signal due after the bytes a write was allowed.
void raise_due_signal() {
    if (int sig = signal_due) {
        // Cleared first, so a handler that writes does not raise it again.
        signal_due = 0;
        ::raise(sig);
    }
}

}  // namespace

void inject_failure(FileOp op, int error, int after_successes) {
    injections().push_back({op, error, after_successes});
}
void inject_failure_after_bytes(FileOp op, int error, std::size_t bytes) {
    injections().push_back({op, error, 0, static_cast<long long>(bytes)});
}
void inject_signal(FileOp op, int signal, int after_successes) {
    injections().push_back({op, 0, after_successes, -1, signal});
}
void inject_signal_after_bytes(FileOp op, int signal, std::size_t bytes) {
    injections().push_back({op, 0, 0, static_cast<long long>(bytes), signal});
}
void clear_injected_failures() {
    signal_due = 0;
    injections().clear();
}

FileSeam& file_seam() {
    static FileSeam seam;
    return seam;
}

int FileSeam::refused(FileOp op) {
    auto& list = injections();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->op != op) continue;
        // With after at 2, two calls pass and the third is hit.
        if (it->after > 0) {
            --it->after;
            return 0;
        }
        int e = it->error;
        int sig = it->signal;
        // The error and signal are copied beforehand because erasing invalidates the iterator.
        list.erase(it);
        if (sig) ::raise(sig);
        return e;
    }
    return 0;
}

std::size_t FileSeam::write_room(std::size_t n, int* error) {
    *error = 0;
    auto& list = injections();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->op != FileOp::write) continue;
        if (it->bytes < 0) {
            *error = refused(FileOp::write);
            return *error ? 0 : n;
        }
        // An allowance of 10 leaves 4 after a write of 6; a second write of 6 gets 4 bytes, then
        // the error or signal. One used up exactly stays at 0 for the next write.
        if (static_cast<unsigned long long>(it->bytes) >= n) {
            it->bytes -= static_cast<long long>(n);
            return n;
        }
        auto room = static_cast<std::size_t>(it->bytes);
        *error = it->error;
        signal_due = it->signal;
        list.erase(it);
        return room;
    }
    return n;
}

int FileSeam::write_at(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    int injected = 0;
    const std::size_t room = write_room(bytes.size(), &injected);
    // The allowed bytes go out before the error is returned, as on a disk that fills mid-write.
    if (int e = pwrite_all(fd, bytes.data(), room, offset)) return e;
    if (injected) return injected;
    raise_due_signal();
    if (room == bytes.size()) return 0;
    return pwrite_all(fd, bytes.data() + room, bytes.size() - room,
                      offset + static_cast<off_t>(room));
}

int FileSeam::flush(int fd) {
    if (int e = refused(FileOp::flush)) return e;
    return ::fsync(fd) == 0 ? 0 : errno;
}

int FileSeam::flush_dir(int dir_fd) {
    if (int e = refused(FileOp::flush_dir)) return e;
    return ::fsync(dir_fd) == 0 ? 0 : errno;
}

}  // namespace vigilor::platform
