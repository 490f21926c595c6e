// A temporary directory for one test, removed with everything in it afterwards (read-only
// files inside do not stop the removal of a directory one may write). It also clears the file
// layer's injected failures, so a test that injected one cannot leave it to the next.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace vigilor::testing {

class TempDir {
  public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "vigilor-XXXXXX").string();
        path_ = ::mkdtemp(templ.data()) ? std::filesystem::path(templ) : std::filesystem::path();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        platform::clear_injected_failures();
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Every name in the directory (to see that no temporary file was left).
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            out.push_back(e.path().filename());
        return out;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace vigilor::testing
