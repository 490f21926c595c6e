// Files as the console reads them: RAII handles, whole-file reads, the DOS attributes, and the
// test seam for injected failures. Writing goes through platform/save_file.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fd.h"
#include "platform/result.h"

namespace vigilor::platform {

namespace fs = std::filesystem;

// The one read loop: up to n bytes of `fd` at `offset` (pread, retried on EINTR and short reads
// until n or the end). The count read (0 at the end), or -errno: a count or an errno in one
// value rather than a Result, since every reader tells three cases apart on each call (bytes,
// the end, a failure) and the end is no error.
long long read_at(int fd, std::uint64_t offset, void* buf, std::size_t n);

// A file opened for reading (never for writing: the history file belongs to the server).
class ReadFile {
  public:
    ReadFile() = default;

    // Only regular files open (EISDIR for a directory, EINVAL for a FIFO or a device).
    static Result<ReadFile> open(const fs::path& path);
    // Takes over a descriptor already open for reading (one opened through safe_open, say).
    static ReadFile adopt(Fd fd) { return ReadFile(fd.release()); }

    int fd() const { return fd_.get(); }
    // platform::read_at on this file, after the test seam's say (FileOp::read).
    long long read_at(std::uint64_t offset, void* buf, std::size_t n) const;
    // Current size, or -errno.
    long long size() const;
    void close() { fd_.reset(); }

  private:
    explicit ReadFile(int fd) : fd_(fd) {}
    Fd fd_;
};

// The whole content of a file, or its errno.
Result<std::vector<std::uint8_t>> read_whole_file(const fs::path& path);

bool file_exists(const fs::path& path);

// Read-only is the file's write bits: a file without any is read-only, for root too.
bool is_read_only(const fs::path& path);
Status set_read_only(const fs::path& path, bool read_only);
// Fails with EACCES when the file exists and is read-only or the user may not write it;
// succeeds when it is missing. The save itself checks again, on its descriptor.
Status check_writable(const fs::path& path);
// Hidden: best effort on the host (the FS_IOC "no dump" flag is not touched); a file is never
// renamed for it. Returns success when the host has nothing to set.
Status set_hidden(const fs::path& path, bool hidden);

// A seam for tests: make the next file operations of a kind fail with an errno, as a full disk
// or a permission would (root never meets the latter). Cleared by clear_injected_failures().
// open_read: ReadFile::open; read: a read of file data; open_write: resolving and opening a
// file to be saved; create: its temporary file; write; flush: fsync of a file; flush_dir: fsync
// of the directory after a rename; rename.
enum class FileOp { open_read, create, write, flush, rename, open_write, read, flush_dir };
void inject_failure(FileOp op, int error, int after_successes = 0);
// A write failure that lets `bytes` more bytes through first (a disk filling in mid-write).
void inject_failure_after_bytes(FileOp op, int error, std::size_t bytes);
// A signal raised at an operation instead of a failure (a signal arriving mid-save); the
// operation goes on if the process survives. The byte form raises it part-way through a write.
void inject_signal(FileOp op, int signal, int after_successes = 0);
void inject_signal_after_bytes(FileOp op, int signal, std::size_t bytes);
void clear_injected_failures();
// Used by the file layer (and by other writers of the console) to consult the seam.
int injected_failure(FileOp op);
// For a writer about to write `n` bytes: how many of them may go out; when fewer than `n`, or
// when a counted failure is due, *error is set to the errno to report after writing them.
// A signal due after the bytes it allowed is raised by raise_injected_signal().
std::size_t injected_write_room(FileOp op, std::size_t n, int* error);
void raise_injected_signal();

}  // namespace vigilor::platform
