// A printer that takes no bytes: a FIFO with a reader that reads nothing and a buffer already
// full, so that every write to it finds no room until the test ends.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace vigilor::testing {

class StalledFifo {
  public:
    explicit StalledFifo(std::filesystem::path path) : path_(std::move(path)) {
        ::mkfifo(path_.c_str(), 0600);
        reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        filler_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        const std::string block(4096, 'x');
        while (filler_ >= 0 && ::write(filler_, block.data(), block.size()) > 0) {
        }
    }
    ~StalledFifo() {
        if (filler_ >= 0) ::close(filler_);
        if (reader_ >= 0) ::close(reader_);
    }
    StalledFifo(const StalledFifo&) = delete;
    StalledFifo& operator=(const StalledFifo&) = delete;
    bool ready() const { return reader_ >= 0 && filler_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    int reader_ = -1;
    int filler_ = -1;
};

}  // namespace vigilor::testing
