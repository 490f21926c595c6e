// Opening the file a report goes to. A typed name that is in fact one of the console's own
// files or the server's history (whatever its spelling, a link or another path to it) is
// refused before anything is created or emptied: the report would destroy it.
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

// True when `fd` is the same file as one of `files` (those that do not exist are not).
bool is_same_file_as_any(int fd, std::span<const std::filesystem::path> files);

// Opens the DOS or host path `name` for writing and reading; an existing file is emptied once
// it is known not to be one of `protected_files` (EPERM when it is one).
platform::Result<OutputFile> open_report_destination(
    std::string_view name, std::span<const std::filesystem::path> protected_files);

}  // namespace vigilor::reports
