// `vigilor-report metrics`: the exposition format as an independent reader takes it, its values,
// the escaping of label values, and a file the collector reads replaced only whole.
#include "cli/metrics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/cli/cli_fixture.h"
#include "tests/cli/exposition_parser.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::cli {
namespace {

using namespace testing;

constexpr std::int32_t now = 1797999699;           // 2026-12-23 04:21:39 UTC
const std::string hostile_server = "Q\"B\\S\x81";  // a quote, a backslash and CP437 u-umlaut

std::vector<Entry> fixture() {
    std::vector<Entry> entries(4);
    entries[0].server = "FS1";
    entries[0].abend_time = now - 20 * 86400;
    entries[0].restore_time = entries[0].abend_time + 3600;
    entries[1].server = hostile_server;
    entries[1].abend_time = now - 400 * 86400;  // before the window: counters only
    entries[1].restore_time = entries[1].abend_time + 120;
    entries[2].server = "FS1";
    entries[2].abend_time = now - 2 * 86400;
    entries[2].restore_time = entries[2].abend_time + 600;
    entries[3].server = "FS1";
    entries[3].abend_time = now - 90 * 86400;
    entries[3].restore_time = entries[3].abend_time - 5;  // a damaged record: no downtime
    return entries;
}

class MetricsTest : public ::testing::Test {
  protected:
    void SetUp() override { write_file(history, history_bytes(fixture())); }
    CliResult metrics(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--history", history.string(), "--now",
                                         "2026-12-23T04:21:39", "metrics"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_cli(args);
    }
    vigilor::testing::TempDir dir;
    std::filesystem::path history = dir / "ABEND.HST";
};

TEST_F(MetricsTest, MatchesItsGoldenFileAndReadsBackAsTheFormatSays) {
    auto r = metrics();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expect_golden(r.out, "metrics.prom");

    auto text = parse_exposition(r.out);
    ASSERT_TRUE(text.ok()) << text.error;
    const std::map<std::string, std::string> fs1 = {{"server", "FS1"}};
    const std::map<std::string, std::string> hostile = {{"server", "Q\"B\\S\xc3\xbc"}};
    const std::map<std::string, std::string> no_labels;
    struct Case {
        const char* name;
        const char* type;
        const std::map<std::string, std::string>& labels;
        std::optional<double> value;
    };
    const double window = 30.0 * 86400 + 1;  // --since -30d to now, both inclusive
    const Case cases[] = {
        {"vigilor_abends_total", "counter", fs1, 3},
        {"vigilor_abends_total", "counter", hostile, 1},
        {"vigilor_downtime_seconds_total", "counter", fs1, 4200},
        {"vigilor_downtime_seconds_total", "counter", hostile, 120},
        {"vigilor_last_abend_timestamp_seconds", "gauge", fs1, now - 2 * 86400},
        {"vigilor_last_abend_timestamp_seconds", "gauge", hostile, now - 400 * 86400},
        {"vigilor_availability_ratio", "gauge", fs1, 1 - 4200 / window},
        {"vigilor_availability_ratio", "gauge", hostile, 1},
        {"vigilor_mttr_seconds", "gauge", fs1, 2100},
        {"vigilor_mttr_seconds", "gauge", hostile, std::nullopt},  // no ABEND in the window
        {"vigilor_mtbf_seconds", "gauge", fs1, 18 * 86400},
        {"vigilor_mtbf_seconds", "gauge", hostile, std::nullopt},
        {"vigilor_metrics_window_seconds", "gauge", no_labels, window},
        // FS1's two ABENDs in the window are one fault; the third is before the window.
        {"vigilor_abend_signatures", "gauge", fs1, 1},
        {"vigilor_abend_repeats", "gauge", fs1, 1},
        {"vigilor_abend_signatures", "gauge", hostile, 0},
        {"vigilor_abend_repeats", "gauge", hostile, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(text.families.count(c.name)) << c.name;
        EXPECT_EQ(text.families.at(c.name).type, c.type) << c.name;
        EXPECT_TRUE(text.families.at(c.name).help) << c.name;
        EXPECT_EQ(text.value(c.name, c.labels), c.value) << c.name;
    }
}

TEST_F(MetricsTest, SinceSetsTheWindowOfTheGaugesOnly) {
    auto text = parse_exposition(metrics({"--since", "-7d"}).out);
    ASSERT_TRUE(text.ok()) << text.error;
    const std::map<std::string, std::string> fs1 = {{"server", "FS1"}};
    EXPECT_EQ(text.value("vigilor_abends_total", fs1), 3);
    EXPECT_EQ(text.value("vigilor_mttr_seconds", fs1), 600);
    EXPECT_EQ(text.value("vigilor_mtbf_seconds", fs1), std::nullopt);
    EXPECT_EQ(text.value("vigilor_availability_ratio", fs1), 1 - 600 / (7.0 * 86400 + 1));
    EXPECT_EQ(text.value("vigilor_metrics_window_seconds", {}), 7.0 * 86400 + 1);
    EXPECT_EQ(text.value("vigilor_abend_signatures", fs1), 1);
    EXPECT_EQ(text.value("vigilor_abend_repeats", fs1), 0);
}

TEST_F(MetricsTest, RepeatsAreAbendsOfASignatureTheServerHadBeforeInTheWindow) {
    auto entries = fixture();
    // The same fault in another worker process and at another address is a repeat; another
    // fault is a signature of its own.
    entries[0].reason = "Page Fault at 0x0012AB40";
    entries[2].reason = "Page Fault at 0x00409C10";
    entries[2].process = "Server 07";
    entries.push_back(entries[2]);
    entries.back().abend_time = now - 86400;
    entries.back().reason = "General Protection";
    write_file(history, history_bytes(entries));
    auto text = parse_exposition(metrics().out);
    ASSERT_TRUE(text.ok()) << text.error;
    const std::map<std::string, std::string> fs1 = {{"server", "FS1"}};
    EXPECT_EQ(text.value("vigilor_abend_signatures", fs1), 2);
    EXPECT_EQ(text.value("vigilor_abend_repeats", fs1), 1);
}

TEST_F(MetricsTest, AnEmptyHistoryHasTheFamiliesWithoutSamples) {
    write_file(history, {});
    auto r = metrics();
    ASSERT_EQ(r.status, 0) << r.err;
    auto text = parse_exposition(r.out);
    ASSERT_TRUE(text.ok()) << text.error;
    EXPECT_EQ(text.families.size(), 9u);
    // The window is known without an ABEND: it is the only sample.
    for (const auto& [name, family] : text.families)
        EXPECT_EQ(family.samples.size(), name == "vigilor_metrics_window_seconds" ? 1u : 0u)
            << name;
}

TEST(MetricsLabels, EscapeBackslashQuoteAndLineFeedOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"FS1", "FS1"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"a\nb", "a\\nb"},
        {"\\\"\n", "\\\\\\\"\\n"},
        {"tab\there", "tab\there"},
        {"\xe2\x99\xa5", "\xe2\x99\xa5"},  // UTF-8 stays as it is
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(escape_label_value(text), escaped) << text;
}

// The reader of these tests must itself catch what breaks the format, or it proves nothing.
TEST(ExpositionReader, RefusesWhatTheFormatForbids) {
    const char* bad[] = {
        "a 1",                                 // no final line feed
        "a{x=\"1} 2\n",                        // unterminated value
        "a{x=\"\\t\"} 2\n",                    // an escape the format has not
        "a{x=1} 2\n",                          // unquoted value
        "a{__x=\"1\"} 2\n",                    // reserved label name
        "a{x=\"1\",x=\"2\"} 2\n",              // one label twice
        "a 1\nb 2\na 3\n",                     // the lines of a metric apart
        "a{x=\"1\"} 2\na{x=\"1\"} 3\n",        // one series twice
        "a 1\n# TYPE a counter\n",             // TYPE after samples
        "# TYPE a counter\n# TYPE a gauge\n",  // TYPE twice
        "# TYPE a meter\n",                    // unknown type
        "# HELP a x\n# HELP a y\n",            // HELP twice
        "a one\n",                             // not a value
        "1a 2\n",                              // a bad name
        "a{x=\"1\"}2\n",                       // no blank before the value
    };
    for (const char* text : bad) EXPECT_FALSE(parse_exposition(text).ok()) << text;
    EXPECT_TRUE(parse_exposition("# just a comment\n\na{x=\"1\",} +Inf 123\nb NaN\n").ok());
}

TEST_F(MetricsTest, OutputReplacesTheFileByARename) {
    auto out = dir / "vigilor.prom";
    write_file(out, std::vector<std::uint8_t>(100000, 'x'));
    struct stat before {};
    ASSERT_EQ(::stat(out.c_str(), &before), 0);
    auto r = metrics({"--output", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    struct stat after {};
    ASSERT_EQ(::stat(out.c_str(), &after), 0);
    // A new file took the name: a collector that had the old one open read it whole.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(read_text(out), metrics().out);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_TRUE(entry.path() == out || entry.path() == history) << entry.path();
}

TEST_F(MetricsTest, OutputThatCannotServeFailsAndLeavesTheFiles) {
    struct Case {
        std::string output;
        int status;
        const char* message;
    };
    std::filesystem::create_symlink(history, dir / "link.prom");
    const Case cases[] = {
        {history.string(), 1, "is a file the report reads"},
        {(dir / "link.prom").string(), 1, "is a file the report reads"},
        {(dir / "none" / "vigilor.prom").string(), 1, "No such file or directory"},
    };
    std::string old = read_text(history);
    for (const auto& c : cases) {
        auto r = metrics({"--output", c.output});
        EXPECT_EQ(r.status, c.status) << c.output;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(read_text(history), old);
    }
}

}  // namespace
}  // namespace vigilor::cli
