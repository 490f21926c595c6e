// Missing, unreachable and damaged history files, and the saved screens of an entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/file_io.h"
#include "tests/cli/list_fixture.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::cli {
namespace {

using namespace testing;
using nlohmann::json;

class HistoryFilesTest : public ::testing::Test {
  protected:
    CliResult list(const std::filesystem::path& path) {
        return run_cli({"--history", path.string(), "list", "--format", "json"});
    }
    vigilor::testing::TempDir dir;
};

TEST_F(HistoryFilesTest, AFileThatCannotBeReadExitsOneWithItsNameAndReason) {
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // would hold an open for ever
    struct Case {
        std::string history;
        std::string expected;
    };
    const Case cases[] = {
        {(dir / "none.hst").string(), "No such file or directory"},
        {(dir / "folder").string(), "Is a directory"},
        {(dir / "fifo").string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {"NOVOL:\\VIGILOR\\ABEND.HST", "volume NOVOL: is not mapped (set VIGILOR_VOLUME_NOVOL)"},
    };
    for (const auto& c : cases) {
        for (const char* command : {"list", "availability"}) {
            auto r = run_cli({"--history", c.history, command});
            EXPECT_EQ(r.status, 1) << c.history;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "vigilor-report: " + c.history + ": " + c.expected + "\n");
        }
        auto r = run_cli({"--history", c.history, "screen", "0"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vigilor-report: " + c.history + ": " + c.expected + "\n");
    }
}

TEST_F(HistoryFilesTest, TheDefaultPathGoesThroughTheVolumeMapping) {
    std::filesystem::create_directories(dir / "sys" / "vigilor");
    write_file(dir / "sys" / "vigilor" / "abend.hst", list_fixture_bytes());
    ::setenv("VIGILOR_VOLUME_SYS", (dir / "sys").c_str(), 1);
    auto r = run_cli({"list", "--format", "json"});
    ::unsetenv("VIGILOR_VOLUME_SYS");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out).size(), 3u);
}

// Damaged files are read as the console reads them; a walk that a damaged record stopped short
// of the end of the file, or that read on past one with bytes after it (a file overwritten in
// place), is an incomplete run: what was read is written, and standard error says where.
TEST_F(HistoryFilesTest, DamagedFilesReadAsTheConsoleReadsThem) {
    Entry a, b, c;
    a.abend_time = 1000, b.abend_time = 2000, c.abend_time = 3000;
    a.screens = {filled_screen("S", 's', 7)};
    auto whole = history_bytes({a, b});
    auto c_bytes = entry_bytes(c);
    // A fragment of 300 bytes after the last entry: listed, its missing part cleared.
    auto fragment = whole;
    fragment.insert(fragment.end(), c_bytes.begin(), c_bytes.begin() + 300);
    // Screens still being written: three recorded, one there.
    Entry writing = b;
    writing.screens = {filled_screen("T", 't', 7)};
    writing.screen_count = 3;
    // A negative screen count: the entry is listed without screens and the walk ends there.
    Entry negative = b;
    negative.screen_count = -2;
    // A count past the rule's limit takes the rest of the file for its screens.
    Entry huge = a;
    huge.screen_count = 0x7FFFFFFF;
    // Overwritten in place with NUL bytes from b's record on: each zero record has no name but
    // a count of 0, so the walk reads on through them.
    auto zeroed = history_bytes({a, b, c});
    std::fill(zeroed.begin() + 4820, zeroed.end(), std::uint8_t{0});
    // One zero record with nothing after it: a last record still being written.
    auto zeroed_last = history_bytes({a});
    zeroed_last.resize(zeroed_last.size() + 740, 0);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t rows;
        const char* damage;  // the end of the message, or nothing for a complete run
    };
    const Case cases[] = {
        {"empty", {}, 0, nullptr},
        {"fragment", fragment, 3, nullptr},
        {"writing", history_bytes({a, writing}), 2, nullptr},
        {"negative_last", history_bytes({a, negative}), 2, nullptr},
        {"negative", history_bytes({a, negative, c}), 2,
         "the walk stopped at byte 4820, at a record that does not read as a history's; 740 "
         "bytes after it were left unread\n"},
        {"huge", history_bytes({huge, c}), 1,
         "the walk stopped at byte 0, at a record that does not read as a history's; 4820 bytes "
         "after it were left unread\n"},
        {"zeroed", zeroed, 3,
         "the record at byte 4820 does not read as one the server module wrote; the 740 bytes "
         "after it were read as they stand\n"},
        {"zeroed_last", zeroed_last, 2, nullptr},
    };
    for (const auto& row : cases) {
        const auto path = dir / row.name;
        write_file(path, row.bytes);
        const std::string message =
            row.damage ? "vigilor-report: " + path.string() + ": " + row.damage : std::string();
        auto r = list(path);
        EXPECT_EQ(r.status, row.damage ? 1 : 0) << row.name << r.err;
        EXPECT_EQ(r.err, message) << row.name;
        auto rows = json::parse(r.out);
        EXPECT_EQ(rows.size(), row.rows) << row.name;
        if (std::string(row.name) == "negative") {
            EXPECT_EQ(rows[1]["screens"], 0);
        }
        if (std::string(row.name) == "huge") {
            EXPECT_EQ(rows[0]["screens"], 2);  // its own, and c's 740 bytes as a cut one
        }
        // The figures too: written whole from what was read, with the status of the run.
        for (const char* command : {"availability", "metrics"}) {
            auto figures = run_cli({"--history", path.string(), "--now", "1970-01-02", command});
            EXPECT_EQ(figures.status, row.damage ? 1 : 0) << row.name << " " << command;
            EXPECT_EQ(figures.err, message) << row.name << " " << command;
            EXPECT_NE(figures.out, "") << row.name << " " << command;
        }
    }

    // An incomplete run replaces the output with what it read; the other files are read on.
    const auto out = dir / "out.csv";
    write_file(out, {'o', 'l', 'd'});
    auto r =
        run_cli({"--history", (dir / "huge").string(), "--history", (dir / "fragment").string(),
                 "list", "--format", "csv", "--no-legend", "--output", out.string()});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string listed = read_text(out);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1 + 3) << listed;
    // With a target, a damaged file is status 1, not 3: a verdict on bytes not read is none.
    auto slo = run_cli({"--history", (dir / "huge").string(), "--now", "1970-01-02", "availability",
                        "--slo", "100"});
    EXPECT_EQ(slo.status, 1) << slo.err;
}

class ScreenTest : public HistoryFilesTest {
  protected:
    void SetUp() override { write_file(history, list_fixture_bytes()); }
    CliResult screen(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--history", history.string(), "screen"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_cli(args);
    }
    std::filesystem::path history = dir / "ABEND.HST";
};

TEST_F(ScreenTest, TheFirstScreenOrTheFirstOfAName) {
    auto first = screen({"0"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(
        first.out, std::string(25, '\0').replace(0, 25, "") + [] {
            std::string s;
            for (int i = 0; i < 25; ++i) s += std::string(80, 'c') + "\n";
            return s;
        }());
    auto named = screen({"0", "--name", "monitor"});
    ASSERT_EQ(named.status, 0);
    EXPECT_EQ(named.out.substr(0, 81), std::string(80, 'm') + "\n");
    auto ansi = screen({"0", "--name", "MONITOR", "--ansi"});
    EXPECT_EQ(ansi.out.substr(0, 10), "\x1b[0;97;44m");
    // The cut-off second screen of entry 2 is shown with its missing cells blank.
    auto cut = screen({"2", "--name", "second"});
    ASSERT_EQ(cut.status, 0);
    EXPECT_EQ(cut.out.substr(0, 81), std::string(80, '2') + "\n");
    EXPECT_EQ(cut.out.substr(cut.out.size() - 81), std::string(80, ' ') + "\n");
}

TEST_F(ScreenTest, WhatTheEntryLacksExitsOne) {
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    const Case cases[] = {
        {{"1"}, "entry 1 has no saved screen"},
        {{"0", "--name", "NONE"}, "entry 0 has no saved screen named \"NONE\""},
        {{"3"}, "no entry 3 (the file holds 3)"},
        {{"2147483647"}, "no entry 2147483647 (the file holds 3)"},
    };
    for (const auto& c : cases) {
        auto r = screen(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "vigilor-report: " + history.string() + ": " + c.reason + "\n");
    }
}

// A read that fails on the way to the entry or its screen is that failure, not a missing entry
// or screen: each read failed in turn gives the error, or the whole screen once none is left.
TEST_F(ScreenTest, AFailedReadIsTheReadErrorNotAMissingEntry) {
    const std::vector<std::string> args = {"2", "--name", "second"};
    const auto whole = screen(args);
    ASSERT_EQ(whole.status, 0) << whole.err;
    bool reached_the_end = false;
    for (int after = 0; after < 20 && !reached_the_end; ++after) {
        platform::inject_failure(platform::FileOp::read, EIO, after);
        auto r = screen(args);
        platform::clear_injected_failures();
        if (r.status == 0) {
            EXPECT_EQ(r.out, whole.out) << "after " << after;
            reached_the_end = true;
            continue;
        }
        EXPECT_EQ(r.status, 1) << "after " << after;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "vigilor-report: " + history.string() + ": Input/output error\n")
            << "after " << after;
    }
    EXPECT_TRUE(reached_the_end);
}

}  // namespace
}  // namespace vigilor::cli
