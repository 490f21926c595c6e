// Hand-made history files for the command-line tests, written byte by byte at the offsets of
// the 740-byte record and the 4080-byte saved screen, and an in-process run of the tool.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "platform/bytes.h"

namespace vigilor::cli::testing {

struct Screen {
    std::string name;
    std::array<std::uint8_t, 4000> image{};
};

struct Entry {
    std::string server = "FS1";
    std::int32_t abend_time = 0;
    std::int32_t restore_time = 0;
    std::string reason = "Page Fault";
    std::string process = "Server 01";
    std::int32_t exception_number = 14;
    std::int32_t error_code = 0;
    std::vector<Screen> screens;
    // The recorded count; by default the number of screens that follow.
    std::optional<std::int32_t> screen_count;
};

// A text field filled from its start; a text as wide as its field has no NUL.
inline void put_field(std::vector<std::uint8_t>& b, std::size_t at, std::size_t width,
                      const std::string& text) {
    for (std::size_t i = 0; i < width; ++i)
        b[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
}

inline std::vector<std::uint8_t> entry_bytes(const Entry& e) {
    std::vector<std::uint8_t> b(740, 0);
    put_field(b, 0, 48, e.server);
    platform::put_i32(b, 48, e.abend_time);
    platform::put_i32(b, 52, e.restore_time);
    put_field(b, 56, 80, e.reason);
    put_field(b, 136, 80, "Novell NetWare v3.12");
    put_field(b, 216, 80, "(250 user)");
    put_field(b, 296, 50, "8/12/93");
    put_field(b, 346, 258, e.process);
    platform::put_i32(b, 684, e.screen_count.value_or(static_cast<std::int32_t>(e.screens.size())));
    platform::put_i32(b, 688, e.exception_number);
    platform::put_i32(b, 696, e.error_code);
    for (const auto& s : e.screens) {
        std::vector<std::uint8_t> sb(80, 0);
        put_field(sb, 0, 80, s.name);
        sb.insert(sb.end(), s.image.begin(), s.image.end());
        b.insert(b.end(), sb.begin(), sb.end());
    }
    return b;
}

inline std::vector<std::uint8_t> history_bytes(const std::vector<Entry>& entries) {
    std::vector<std::uint8_t> all;
    for (const auto& e : entries) {
        auto b = entry_bytes(e);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

inline void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline CliResult run_cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CliResult r;
    r.status = run_vigilor_report(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The expected file of a golden test, under tests/data/cli/.
inline std::filesystem::path golden_path(const std::string& name) {
    const char* root = std::getenv("VIGILOR_TEST_DATA");
    return std::filesystem::path(root ? root : "tests/data") / "cli" / name;
}

// The golden files were reviewed by eye when made; VIGILOR_UPDATE_GOLDEN=1 rewrites them.
inline void expect_golden(const std::string& actual, const std::string& name) {
    if (std::getenv("VIGILOR_UPDATE_GOLDEN")) {
        std::ofstream(golden_path(name), std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, read_text(golden_path(name))) << name;
}

}  // namespace vigilor::cli::testing
