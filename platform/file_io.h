// Files as the console reads them: RAII handles, whole-file reads, the DOS attributes, and the
// test seam (platform/file_seam.h). Writing goes through platform/save_file.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fd.h"
#include "platform/file_seam.h"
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

}  // namespace vigilor::platform
