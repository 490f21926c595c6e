// Test fixtures for the console's own files: a scratch directory, whole-file reads and writes,
// and the ways a save can fail for root too (a file-size limit, a missing directory, the file
// layer's injected failures).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::testing {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// While alive, no file of this process may grow beyond `limit` bytes; a write past it fails
// with EFBIG instead of killing the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        lim.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    sighandler_t old_handler_{};
};

// One way a save can fail, for tables of save-failure cases.
enum class SaveFailure { file_size_limit, missing_directory, create, write, flush, rename };

inline const char* to_string(SaveFailure f) {
    switch (f) {
        case SaveFailure::file_size_limit:
            return "file_size_limit";
        case SaveFailure::missing_directory:
            return "missing_directory";
        case SaveFailure::create:
            return "create";
        case SaveFailure::write:
            return "write";
        case SaveFailure::flush:
            return "flush";
        case SaveFailure::rename:
            return "rename";
    }
    return "?";
}

// The test name of a save-failure case.
inline std::string save_failure_name(const ::testing::TestParamInfo<SaveFailure>& info) {
    return to_string(info.param);
}

inline std::vector<SaveFailure> all_save_failures() {
    return {SaveFailure::file_size_limit, SaveFailure::missing_directory,
            SaveFailure::create,          SaveFailure::write,
            SaveFailure::flush,           SaveFailure::rename};
}

// Arms the failure for the next save (the size limit stays armed while the returned guard
// lives) and gives the path to save to.
struct ArmedFailure {
    std::unique_ptr<FileSizeLimit> limit;
    fs::path target;
};
inline ArmedFailure arm_save_failure(SaveFailure f, const fs::path& target) {
    ArmedFailure armed{nullptr, target};
    switch (f) {
        case SaveFailure::file_size_limit:
            armed.limit = std::make_unique<FileSizeLimit>(4);
            break;
        case SaveFailure::missing_directory:
            armed.target = target.parent_path() / "no-such-dir" / target.filename();
            break;
        case SaveFailure::create:
            platform::inject_failure(platform::FileOp::create, ENOSPC);
            break;
        case SaveFailure::write:
            platform::inject_failure(platform::FileOp::write, ENOSPC);
            break;
        case SaveFailure::flush:
            platform::inject_failure(platform::FileOp::flush, EIO);
            break;
        case SaveFailure::rename:
            platform::inject_failure(platform::FileOp::rename, EXDEV);
            break;
    }
    return armed;
}

}  // namespace vigilor::testing
