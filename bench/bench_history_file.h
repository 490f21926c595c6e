// The large history files of the benchmarks: made on first use in the build tree by
// mkdemo_history, `entries` entries with three saved screens each (or `screens`), and kept for
// later runs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "history/history_record.h"

namespace vigilor::bench {

constexpr long screens_each = 3;

inline std::string history_file(long entries, long screens = screens_each) {
    std::string path = std::string(VIGILOR_BENCH_DATA) + "/history_" + std::to_string(entries) +
                       "_" + std::to_string(screens) + ".hst";
    const auto want =
        static_cast<std::uintmax_t>(entries) *
        (history::record_size + static_cast<std::uintmax_t>(screens) * history::saved_screen_size);
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) != want || ec) {
        std::string cmd = std::string(VIGILOR_MKDEMO_HISTORY) + " --bench " +
                          std::to_string(entries) + " " + std::to_string(screens) + " " + path;
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "benchmark: cannot make %s\n", path.c_str());
            std::exit(1);
        }
    }
    return path;
}

}  // namespace vigilor::bench
