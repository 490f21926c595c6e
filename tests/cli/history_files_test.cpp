// Missing, unreachable and damaged history files, and the saved screens of an entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

TEST_F(HistoryFilesTest, DamagedFilesReadAsTheConsoleReadsThem) {
    Entry a, b, c;
    a.abend_time = 1000, b.abend_time = 2000, c.abend_time = 3000;
    a.screens = {filled_screen("S", 's', 7)};
    auto whole = history_bytes({a, b});

    // Empty: no row and no message.
    write_file(dir / "empty", {});
    auto r = list(dir / "empty");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(json::parse(r.out), json::array());
    EXPECT_EQ(r.err, "");

    // A fragment of 300 bytes after the last entry: listed, its missing part cleared.
    auto fragment = whole;
    auto c_bytes = entry_bytes(c);
    fragment.insert(fragment.end(), c_bytes.begin(), c_bytes.begin() + 300);
    write_file(dir / "fragment", fragment);
    auto rows = json::parse(list(dir / "fragment").out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2]["abend_time_seconds"], 3000);
    EXPECT_EQ(rows[2]["error_code"], 0);
    EXPECT_EQ(rows[2]["screens"], 0);

    // A negative screen count: the entry is listed without screens and the walk ends there.
    Entry negative = b;
    negative.screen_count = -2;
    write_file(dir / "negative", history_bytes({a, negative, c}));
    rows = json::parse(list(dir / "negative").out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["screens"], 0);

    // A count past the end of the file: the walk ends, the screens present are counted.
    Entry huge = a;
    huge.screen_count = 0x7FFFFFFF;
    write_file(dir / "huge", history_bytes({huge, c}));
    rows = json::parse(list(dir / "huge").out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["screens"], 2);  // its own screen and c's 740 bytes read as a cut one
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
