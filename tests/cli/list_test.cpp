// `vigilor-report list`: golden output in every format, read back by independent readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/cli/csv_reader.h"
#include "tests/cli/list_fixture.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::cli {
namespace {

using namespace testing;
using nlohmann::json;

// Runs the list command over a small history file written afresh for each test and checks what it
// prints against golden files and against readers that parse it back. Each test gets its own
// temporary directory, so one that overwrites the history with other records does not disturb the
// rest. Nearly all runs go through one helper that fixes the command and the file and appends the
// options under test. The JSON output is checked field by field against known values, then serves
// as the reference for the JSON Lines and CSV outputs.
class ListTest : public ::testing::Test {
  protected:
    void SetUp() override { write_file(history, list_fixture_bytes()); }
    CliResult list(std::vector<std::string> extra) {
        std::vector<std::string> args = {"list", "--history", history.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_cli(args);
    }
    // Must stay declared before the path below, whose initializer uses it: members are initialized
    // in declaration order.
    vigilor::testing::TempDir dir;
    std::filesystem::path history = dir / "ABEND.HST";
};

TEST_F(ListTest, EveryFormatMatchesItsGoldenFile) {
    for (const char* format : {"text", "csv", "json", "jsonl"}) {
        auto r = list({"--format", format});
        ASSERT_EQ(r.status, 0) << format << ": " << r.err;
        // The fixture's last record has a screen cut off by the end of the file, and even that
        // must leave standard error empty and the status 0.
        EXPECT_EQ(r.err, "");
        expect_golden(r.out,
                      std::string("list.") + (std::string(format) == "text" ? "txt" : format));
    }
}

// A damaged record costs the exit status and one message on standard error, but the rows are still
// written, so the output is compared with its golden file although the status is 1.
TEST_F(ListTest, HostileTextsMatchTheirGoldenFiles) {
    write_file(history, hostile_fixture_bytes());
    // Its first record's name of control bytes is not one the server module writes: every entry
    // is still read as the console reads it, and the run says so and is incomplete.
    const std::string damage = "vigilor-report: " + history.string() +
                               ": the record at byte 0 does not read as one the server module "
                               "wrote; the 2220 bytes after it were read as they stand\n";
    for (const char* format : {"text", "csv", "json", "jsonl"}) {
        auto r = list({"--format", format});
        ASSERT_EQ(r.status, 1) << format << ": " << r.err;
        EXPECT_EQ(r.err, damage) << format;
        expect_golden(r.out, std::string("hostile_list.") + format);
    }
    // Availability depends on the current time, so --now pins it; otherwise the golden files would
    // match on one day only.
    for (const char* format : {"text", "csv", "json"}) {
        auto r = run_cli({"--history", history.string(), "--now", "2026-12-23", "availability",
                          "--format", format});
        ASSERT_EQ(r.status, 1) << format << ": " << r.err;
        EXPECT_EQ(r.err, damage) << format;
        expect_golden(r.out, std::string("hostile_availability.") + format);
    }
}

// The text's SERVER column is 16 glyphs wide whatever the name's UTF-8 bytes; a longer name
// widens its own row and no other (so that rows go out as they are read), and the heading
// names the downtime's unit.
TEST_F(ListTest, TheServerColumnHasAFixedWidthAndALongerNameWidensItsRowAlone) {
    struct Case {
        std::string server;  // CP437
        std::size_t glyphs;
    };
    const Case cases[] = {
        {"FS1", 3},
        {"caf\x82", 4},                   // e acute: two UTF-8 bytes, one glyph
        {"\xb0\xb1\xb2_SIXTEEN_FS", 16},  // shades: three UTF-8 bytes each
        {"A_SERVER_NAME_OF_TWENTY_SEVEN", 29},
        {"", 0},
    };
    std::vector<Entry> entries;
    for (const auto& c : cases) {
        // The reason is left as a new Entry has it. The search for "Page Fault" in each row below
        // relies on that default, so changing it would fail this test.
        Entry e;
        e.server = c.server;
        e.abend_time = 1797999699;
        e.restore_time = e.abend_time + 60;
        entries.push_back(e);
    }
    write_file(history, history_bytes(entries));
    auto r = list({});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The heading and one line for each case. This has to stop the test on failure, since the
    // lines are indexed below.
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    // Glyphs (UTF-8 code points) before `text` in `line`.
    const auto column_of = [](const std::string& line, const std::string& text) {
        const std::size_t at = line.find(text);
        EXPECT_NE(at, std::string::npos) << line;
        std::size_t glyphs = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so e acute (C3 A9)
        // counts once. The second bound keeps the loop inside the line when the text was not found
        // and `at` is npos.
        for (std::size_t i = 0; i < at && i < line.size(); ++i)
            glyphs += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        return glyphs;
    };
    const std::size_t server = column_of(lines[0], "SERVER");
    // 16 glyphs of column and two blanks of separation.
    EXPECT_EQ(column_of(lines[0], "REASON"), server + 18) << lines[0];
    EXPECT_NE(lines[0].find("  DOWNTIME (S)  EXC"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("  2026-12-23T04:22:39+00:00            60  yes  "), std::string::npos)
        << lines[1];
    // A name of up to 16 glyphs puts the reason at server + 18, under its heading; the one of 29
    // pushes it to server + 31 in its own row.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(column_of(lines[i + 1], "Page Fault"),
                  server + std::max<std::size_t>(cases[i].glyphs, 16) + 2)
            << lines[i + 1];
}

TEST_F(ListTest, JsonParsesBackToTheRecordedFields) {
    auto r = list({"--format", "json"});
    ASSERT_EQ(r.status, 0);
    json rows = json::parse(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["index"], 0);
    EXPECT_EQ(rows[0]["server"], "FS1");
    EXPECT_EQ(rows[0]["abend_time"], "2026-12-23T04:21:39+00:00");
    EXPECT_EQ(rows[0]["abend_time_seconds"], 1797999699);
    EXPECT_EQ(rows[0]["restore_time_seconds"], 1797999699 + 1560);
    EXPECT_EQ(rows[0]["downtime_seconds"], 1560);
    EXPECT_EQ(rows[0]["processor_exception"], true);
    EXPECT_EQ(rows[0]["exception_number"], 14);
    EXPECT_EQ(rows[0]["error_code"], 2);
    EXPECT_EQ(rows[0]["screens"], 2);

    EXPECT_EQ(rows[1]["server"], "ACCT,\"FS\"");
    // CR, LF and ESC arrive as their CP437 glyphs; 0x82 as e acute; all 80 bytes of a field
    // without NUL, and no more.
    std::string reason = rows[1]["reason"];
    EXPECT_EQ(reason.rfind("Bad\u266A\u25D9line \u2190[31m caf\u00E9 x", 0), 0u) << reason;
    // The field has 80 CP437 bytes. Three of them (CR, LF, ESC) become glyphs of three UTF-8
    // bytes, two more each, and e acute becomes two bytes, one more: 80 + 6 + 1 = 87.
    EXPECT_EQ(reason.size(), 80u + 2 * 3 + 1);
    // A restore time before the ABEND gives a negative downtime, which is listed as it is and not
    // clamped to zero.
    EXPECT_EQ(rows[1]["downtime_seconds"], -10);
    EXPECT_EQ(rows[1]["processor_exception"], false);
    EXPECT_EQ(rows[1]["error_code"], -1);
    EXPECT_EQ(rows[1]["screens"], 0);

    EXPECT_EQ(rows[2]["processor_exception"], true);  // -3 is below 32
    EXPECT_EQ(rows[2]["screens"], 2);  // five recorded, one and a cut-off one in the file
}

TEST_F(ListTest, JsonLinesHoldOneObjectALine) {
    auto lines = list({"--format", "jsonl"}).out;
    auto whole = json::parse(list({"--format", "json"}).out);
    std::size_t start = 0, n = 0;
    // Each pass takes the text up to a line feed and moves start past it, so start ends after the
    // last line feed found.
    for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_EQ(json::parse(lines.substr(start, end - start)), whole[n++]);
    EXPECT_EQ(n, 3u);
    // Nothing may follow the last line feed: an unterminated last line would leave start short of
    // the end.
    EXPECT_EQ(start, lines.size());
}

TEST_F(ListTest, CsvReadsBackWithItsQuoting) {
    auto r = list({"--format", "csv"});
    auto records = read_csv(r.out);
    ASSERT_TRUE(records) << r.out;
    // The heading and three entries; record i therefore belongs to JSON row i - 1 in the loop
    // below.
    ASSERT_EQ(records->size(), 4u);
    EXPECT_EQ((*records)[0],
              (std::vector<std::string>{"index", "server", "abend_time", "abend_time_seconds",
                                        "restore_time", "restore_time_seconds", "downtime_seconds",
                                        "reason", "processor_exception", "exception_number",
                                        "error_code", "screens", "signature"}));
    auto json_rows = json::parse(list({"--format", "json"}).out);
    for (std::size_t i = 1; i < records->size(); ++i) {
        const auto& rec = (*records)[i];
        // Checked before the fields are indexed; a comma left unquoted in a name or reason would
        // show here as an extra field.
        ASSERT_EQ(rec.size(), 13u);
        EXPECT_EQ(rec[1], json_rows[i - 1]["server"]);
        EXPECT_EQ(rec[7], json_rows[i - 1]["reason"]);
        EXPECT_EQ(rec[8], json_rows[i - 1]["processor_exception"] ? "yes" : "no");
        EXPECT_EQ(rec[12], json_rows[i - 1]["signature"]);
    }
    // Looks at the raw text, since a reader undoes the quoting: ACCT,"FS" must be enclosed in
    // quotes with each inner quote doubled.
    EXPECT_NE(r.out.find("\"ACCT,\"\"FS\"\"\""), std::string::npos);
}

TEST_F(ListTest, FiltersByPeriodAndServer) {
    struct Case {
        std::vector<std::string> args;
        std::vector<int> indexes;
    };
    // Both ends of a period are inclusive: the first entry, at 04:21:39, passes --since and
    // --until of that very second and drops out with --since one second later. Server names are
    // compared whole and without regard to case, so "fs1" finds entries 0 and 2 but "FS" none. A
    // period and a server given together must both match.
    const Case cases[] = {
        {{}, {0, 1, 2}},
        {{"--since", "2026-12-23T04:21:39"}, {0, 1, 2}},
        {{"--since", "2026-12-23T04:21:40"}, {1, 2}},
        {{"--until", "2026-12-23T04:21:39"}, {0}},
        {{"--until", "2026-12-23T04:21"}, {0}},  // the whole minute
        {{"--until", "2026-12-23"}, {0, 1}},     // the whole day
        {{"--since", "2026-12-24", "--until", "2026-12-24"}, {2}},
        {{"--since", "2027-01-01"}, {}},
        {{"--server", "fs1"}, {0, 2}},
        {{"--server", "ACCT,\"fs\""}, {1}},
        {{"--server", "FS"}, {}},
        {{"--server", "FS1", "--until", "2026-12-23"}, {0}},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"--format", "json"});
        auto r = list(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<int> got;
        for (const auto& row : json::parse(r.out)) got.push_back(row["index"]);
        // Compares the order as well as the set, so filtered entries must keep their file order
        // and their original indexes.
        EXPECT_EQ(got, c.indexes) << ::testing::PrintToString(c.args);
    }
}

TEST_F(ListTest, TheCommonOptionsMayStandBeforeTheCommand) {
    auto after = list({"--format", "csv"});
    auto before = run_cli({"--history", history.string(), "list", "--format", "csv"});
    EXPECT_EQ(before.status, 0);
    // Compared with the helper's run, which puts --history after the command; both places must
    // give the same bytes.
    EXPECT_EQ(before.out, after.out);
}

}  // namespace
}  // namespace vigilor::cli
