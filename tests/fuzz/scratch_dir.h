// The scratch directory the fuzz targets write each input into as a file, so that every reader
// is fuzzed through the file layer it really uses. The directory is removed when the fuzzer
// exits.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vigilor::fuzzing {

class ScratchDir {
  public:
    ScratchDir() {
        std::string templ =
            (std::filesystem::temp_directory_path() / "vigilor-fuzz-XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        path_ = templ;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Writes the input as the file `name` and gives its path.
    std::filesystem::path write(const char* name, const std::uint8_t* data, std::size_t size) {
        auto path = path_ / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path;
    }

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline ScratchDir& scratch() {
    static ScratchDir dir;
    return dir;
}

}  // namespace vigilor::fuzzing
