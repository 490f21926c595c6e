// The one way the console and vigilor-report write a file. A save keeps everything the old file
// had: owner, group, mode, extended attributes (ACLs included), hard links and, when it has to
// rewrite in place, the inode itself. Links on the way are checked as platform/safe_open.h says.
// How a save goes (replacement by rename, or in place) is decided in platform/save_plan.h; the
// temporary file is platform/temp_file.h, the rewrite in place platform/in_place.h.
//
// Replacement by rename: a temporary file next to the old one, fsync, rename, fsync of the
// directory. In place: the old bytes are kept in memory, the new ones written from offset 0, the
// file truncated and flushed; on a failure the old bytes go back.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/save_plan.h"

namespace vigilor::platform {

// Saves `bytes` as the whole content of `path`. A file that does not exist yet is created with
// `new_file_mode` (less the umask, or as a default ACL says). On failure the old bytes are in
// place (or no file, when there was none), no temporary file is left and the errno comes back.
Status save_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 mode_t new_file_mode = 0666);
Status save_file(const std::filesystem::path& path, std::string_view bytes,
                 mode_t new_file_mode = 0666);

// With the caller's own rule about which file it may write (SaveCheck, platform/save_plan.h).
Status save_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 mode_t new_file_mode, const SaveCheck& check);

// A file written in pieces (a report of any size) and renamed into place at the end. It is never
// rewritten in place: when the rename would lose something of the old file, begin() refuses with
// a reason. A fatal signal, abandon() or the destructor removes the temporary file.
//
//     auto out = StreamingSave::begin(path);
//     if (!out.ok()) fail(out.reason());
//     ... out.write(piece) ...;  if (!out.commit()) fail(out.reason());
class StreamingSave {
  public:
    static StreamingSave begin(const std::filesystem::path& path, mode_t new_file_mode = 0666,
                               const SaveCheck& check = {});

    StreamingSave() = default;
    ~StreamingSave();
    StreamingSave(StreamingSave&& other) noexcept = default;
    StreamingSave& operator=(StreamingSave&& other) = delete;
    StreamingSave(const StreamingSave&) = delete;
    StreamingSave& operator=(const StreamingSave&) = delete;

    // Ready for writing (begun, not failed, not yet committed or abandoned).
    bool ok() const { return error_ == 0 && plan_.temp.fd() >= 0; }
    int error() const { return error_; }
    // Why begin(), write() or commit() failed, in words for a message ("" while all is well).
    const std::string& reason() const { return reason_; }
    // The temporary file's descriptor, for a writer of its own (it must write whole buffers).
    int fd() const { return plan_.temp.fd(); }

    Status write(std::span<const std::uint8_t> bytes);
    Status write(std::string_view bytes);
    // Flushes, gives the temporary file the old file's name and flushes the directory. On a
    // failure the old file stays as it was and the temporary file is gone.
    Status commit();
    // Removes the temporary file; the old file stays as it was.
    void abandon();

  private:
    Status fail(int error, std::string reason);

    SavePlan plan_;
    int error_ = 0;
    std::string reason_;
    off_t written_ = 0;
};

}  // namespace vigilor::platform
