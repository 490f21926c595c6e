// Small file helpers for the paging tests: whole-file read and write, the test data folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vigilor::paging::testing {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

inline int files_in(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

inline fs::path test_data(const std::string& name) {
    const char* root = std::getenv("VIGILOR_TEST_DATA");
    return fs::path(root ? root : "tests/data") / "paging" / name;
}

}  // namespace vigilor::paging::testing
