// The one seam through which the tests make file operations fail, as a full disk, a permission
// or a signal mid-save would (root never meets the permission). The file layer makes the calls
// that a test may fail through FileSeam, as it would make the system calls; with nothing
// injected (always, in the console) each is the system call alone.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace vigilor::platform {

// open_read: ReadFile::open; read: a read of file data; open_write: resolving and opening a
// file to be saved; create: its temporary file (or a report's destination); write; flush: fsync
// of a file; flush_dir: fsync of the directory after a rename; rename.
enum class FileOp { open_read, create, write, flush, rename, open_write, read, flush_dir };

// For tests: make the next operations of a kind fail with an errno, after some successes.
// Cleared by clear_injected_failures().
void inject_failure(FileOp op, int error, int after_successes = 0);
// A write failure that lets `bytes` more bytes through first (a disk filling in mid-write).
void inject_failure_after_bytes(FileOp op, int error, std::size_t bytes);
// A signal raised at an operation instead of a failure (a signal arriving mid-save); the
// operation goes on if the process survives. The byte form raises it part-way through a write.
void inject_signal(FileOp op, int signal, int after_successes = 0);
void inject_signal_after_bytes(FileOp op, int signal, std::size_t bytes);
void clear_injected_failures();

class FileSeam {
  public:
    // 0, or the errno a test gave `op`, for an operation whose own call is made elsewhere
    // (open_read, open_write, create, read, rename); an injected signal is raised here.
    int refused(FileOp op);
    // All of `bytes` at `offset` (FileOp::write): 0 or the errno.
    int write_at(int fd, std::span<const std::uint8_t> bytes, off_t offset);
    // fsync of a file (FileOp::flush) and of a directory (FileOp::flush_dir): 0 or the errno.
    int flush(int fd);
    int flush_dir(int dir_fd);
    // For a writer of its own about to write `n` bytes: how many of them may go out; when fewer
    // than `n`, or when a counted failure is due, *error is the errno to report after them.
    std::size_t write_room(std::size_t n, int* error);
};

// The seam of this process.
FileSeam& file_seam();

}  // namespace vigilor::platform
