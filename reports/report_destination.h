// Opening the file a report goes to. The typed name passes the write guard on the descriptor
// it opened before anything is emptied: never the server's history or one of the console's own
// files (whatever its spelling, a link or another path to it), never a FIFO, a device or a
// directory, never a file without write bits (for root either).
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "platform/result.h"

namespace vigilor::reports {

// An open file descriptor that closes itself.
class OutputFile {
  public:
    OutputFile() = default;
    explicit OutputFile(int fd) : fd_(fd) {}
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

struct ReportDestination {
    OutputFile file;
    // False for a file the user may write but not read (mode 0200): the viewer then shows what
    // was kept in memory while writing.
    bool readable = true;
};

// Opens the DOS or host path `name` for writing (and reading, where the user may), emptied once
// the guard has passed it: EPERM for one of `guarded_files`, EINVAL for a file that is not a
// regular one, EACCES for a read-only one. A file created here and then refused is removed.
platform::Result<ReportDestination> open_report_destination(
    std::string_view name, std::span<const std::filesystem::path> guarded_files);

}  // namespace vigilor::reports
