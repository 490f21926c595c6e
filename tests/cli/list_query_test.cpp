// `vigilor-report list` as journalctl users query it: newest first, the N newest, a text to
// find, several servers, several history files merged by ABEND time, a count, no legend.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/history_set.h"
#include "tests/cli/cli_fixture.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The base of the ABEND times here, which fall at t0, t0 + 1000 (04:38:19), t0 + 2000 (04:54:59)
// and t0 + 3000 (05:11:39). The date bounds and the printed times expected in the tests depend on
// these values, so moving t0 or an offset means working them out again.
constexpr std::int32_t t0 = 1797999699;  // 2026-12-23 04:21:39 UTC

// Restoring 60 seconds after the ABEND gives the downtime of 60 seen in the expected rows. Fields
// not set here keep the defaults of Entry, and the expected CSV and text rows show those too, such
// as exception 14 and error code 0.
Entry entry(const std::string& server, std::int32_t at, const std::string& reason,
            const std::string& process = "Server 01") {
    Entry e;
    e.server = server;
    e.abend_time = at;
    e.restore_time = at + 60;
    e.reason = reason;
    // The default process lets a search for "server 01" find the entries that do not name their
    // own; in file a that leaves out only entry 3, which has CLIB.NLM.
    e.process = process;
    return e;
}

class ListQueryTest : public ::testing::Test {
  protected:
    // Runs before each test and writes both files anew. The tests refer to entries by their
    // position in these lists, so inserting or reordering one changes the expected row strings.
    void SetUp() override {
        // File order is not time order, and two ABENDs share a time in a and across the files.
        write_file(a, history_bytes({entry("FS1", t0, "Page Fault"),
                                     entry("FS2", t0 + 2000, "NMI Parity Error"),
                                     entry("FS1", t0 + 1000, "General Protection"),
                                     entry("FS1", t0 + 2000, "Invalid Opcode", "CLIB.NLM")}));
        // The names are CP437 bytes: 0x90 is the capital É and 0x82 the small é. The two differ
        // only in case, which lets the tests tell a text search, which folds the accent, from a
        // --server match, which does not.
        write_file(b, history_bytes({entry("CAF\x90", t0 + 1000, "Page Fault"),  // CAFÉ
                                     entry("caf\x82", t0 + 3000, "Stack Exception")}));
    }

    // The rows listed, as "0 3 2" for one file and "a0 b1" for several. --count with the same
    // options counts as many (a count of every entry walks without decoding the records).
    std::string rows(std::vector<std::string> args) {
        args.insert(args.begin(), "list");
        std::vector<std::string> count = args;
        count.push_back("--count");
        args.insert(args.end(), {"--format", "jsonl"});
        auto r = run_cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        auto counted = run_cli(count);
        EXPECT_EQ(counted.status, 0) << counted.err;
        EXPECT_EQ(counted.out, std::to_string(std::count(r.out.begin(), r.out.end(), '\n')) + "\n")
            << ::testing::PrintToString(args);
        std::string out;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            auto row = nlohmann::json::parse(line);
            if (!out.empty()) out += ' ';
            if (row.contains("file"))
                out += row["file"].get<std::string>() == a.string() ? "a" : "b";
            out += std::to_string(row["index"].get<int>());
        }
        return out;
    }

    // Must stay above a and b: members are initialised in the order of declaration, and both paths
    // are built from dir.
    vigilor::testing::TempDir dir;
    fs::path a = dir / "a.hst";
    fs::path b = dir / "b.hst";
};

TEST_F(ListQueryTest, OrderNewestAndFindingInOneFile) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "0 1 2 3"},
        {{"-r"}, "1 3 2 0"},  // equal times in file order
        {{"--reverse"}, "1 3 2 0"},
        {{"-n", "2"}, "1 3"},
        {{"-n", "3"}, "1 2 3"},  // the three newest, in file order
        {{"-r", "-n", "3"}, "1 3 2"},
        {{"--lines", "0"}, ""},
        {{"-n", "10"}, "0 1 2 3"},
        {{"--server", "fs2"}, "1"},
        {{"--server", "FS1", "--server", "fs2", "-r", "-n", "2"}, "1 3"},
        {{"--server", "FS"}, ""},  // whole names only
        {{"-g", "parity"}, "1"},   // the reason
        {{"-g", "clib"}, "3"},     // the process
        {{"--grep", "fs2"}, "1"},  // the server name
        {{"-g", "server 01"}, "0 1 2"},
        {{"-g", "server 01 process"}, "0 1 2"},  // the process as the console shows it
        {{"-g", ""}, "0 1 2 3"},
        {{"--since", "2026-12-23 04:30", "-r"}, "1 3 2"},
        {{"--since", "2026-12-23 04:30", "-g", "fault"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--history", a.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(rows(args), c.expected) << ::testing::PrintToString(c.args);
    }
}

// -g is a regular expression over each part on its own; one that does not compile is one line
// naming the option and PCRE2's message, exit status 2, before anything is written.
TEST_F(ListQueryTest, GrepIsARegularExpression) {
    const struct {
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {{"-g", "^page"}, "0"},  // the start of the reason
        {{"-g", "fault$"}, "0"},
        {{"-g", "opcode|parity"}, "1 3"},
        {{"-g", "^clib\\.nlm process$"}, "3"},
        {{"--case-sensitive", "-g", "page"}, ""},
        {{"--case-sensitive", "-g", "Page"}, "0"},
        {{"-g", "^fs"}, "0 1 2 3"},  // the server name
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--history", a.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(rows(args), c.expected) << ::testing::PrintToString(c.args);
    }
    for (const char* command : {"list", "groups"}) {
        auto r = run_cli({"--history", a.string(), command, "-g", "[page"});
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_EQ(r.out, "") << command;
        EXPECT_EQ(r.err.rfind("vigilor-report: -g: \"[page\" is no regular expression: ", 0), 0u)
            << r.err;
        EXPECT_NE(r.err.find("missing terminating ]"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// -n without a number is the 10 newest, wherever it stands.
TEST_F(ListQueryTest, NAloneIsTheTenNewest) {
    std::vector<Entry> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(entry("FS1", t0 + i, "Page Fault"));
    write_file(a, history_bytes(twelve));
    const std::string newest_ten = "2 3 4 5 6 7 8 9 10 11";
    EXPECT_EQ(rows({"--history", a.string(), "-n"}), newest_ten);
    EXPECT_EQ(rows({"--history", a.string(), "--lines"}), newest_ten);
    EXPECT_EQ(rows({"--history", a.string(), "-n", "-r"}), "11 10 9 8 7 6 5 4 3 2");
    EXPECT_EQ(rows({"--history", a.string(), "-n", "3"}), "9 10 11");
}

// Spans and words count from the run's clock: here 05:00 UTC on 23 December.
TEST_F(ListQueryTest, RelativeDatesCountFromTheRunsClock) {
    struct Case {
        std::vector<std::string> dates;
        const char* expected;
    };
    const Case cases[] = {
        {{"--since", "-30min"}, "1 2 3"},  // 04:30 on
        {{"--since", "-1h"}, "0 1 2 3"},
        {{"--until", "-10min"}, "0 2"},  // up to 04:50
        {{"--since", "-20min", "--until", "now"}, "1 3"},
        {{"--since", "today"}, "0 1 2 3"},
        {{"--since", "yesterday", "--until", "yesterday"}, ""},
        {{"--since", "2026-12"}, "0 1 2 3"},
        {{"--until", "2026-11"}, ""},
        {{"--since", "2026-12-23 04:40", "-r"}, "1 3"},
        {{"-S", "-20min", "-U", "now"}, "1 3"},  // journalctl's short names
        {{"-U", "-10min"}, "0 2"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--history", a.string(), "--now", "2026-12-23T05:00"};
        args.insert(args.end(), c.dates.begin(), c.dates.end());
        EXPECT_EQ(rows(args), c.expected) << ::testing::PrintToString(c.dates);
    }
}

// With several files the rows go by time even without -r, unlike the file order of a single file.
// Entries a2 and b0 share t0 + 1000, so they show the tie rule: swapping the --history options
// swaps them, -r does not, and -r -n 4 keeps a2 and drops b0.
TEST_F(ListQueryTest, SeveralFilesMergeByAbendTime) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    // In the last case --server ignores the case of the plain letters but not of the accented one:
    // "cafÉ" matches CAFÉ in b0 and not café in b1. The same word as a -g text finds both.
    const Case cases[] = {
        // Equal times go by the order of --history, then by file order.
        {{"--history", a.string(), "--history", b.string()}, "a0 a2 b0 a1 a3 b1"},
        {{"--history", b.string(), "--history", a.string()}, "a0 b0 a2 a1 a3 b1"},
        {{"--history", a.string(), "--history", b.string(), "-r"}, "b1 a1 a3 a2 b0 a0"},
        {{"--history", a.string(), "--history", b.string(), "-n", "3"}, "a1 a3 b1"},
        {{"--history", a.string(), "--history", b.string(), "-r", "-n", "4"}, "b1 a1 a3 a2"},
        // UTF-8 typed, matched in CP437 with the accented capital folded to its small letter.
        {{"--history", a.string(), "--history", b.string(), "-g", "caf\xc3\xa9"}, "b0 b1"},
        {{"--history", a.string(), "--history", b.string(), "--server", "caf\xc3\x89"}, "b0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows(c.args), c.expected) << ::testing::PrintToString(c.args);
}

// Files each in time order are walked together, one entry of each held; a file out of time
// order joins them through its sorted keys; past the limit of open files every file goes by
// its keys. Every way gives the order of a stable sort of all entries by ABEND time, equal
// times in the order of the files, then in file order; -g and --server select as they go.
TEST_F(ListQueryTest, FilesInTimeOrderMergeAsTheyAreRead) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::int32_t>> files;  // the ABEND times of each file's entries
        std::vector<std::string> extra;
    };
    std::vector<std::vector<std::int32_t>> many;
    for (int f = 0; f < 70; ++f) many.push_back({t0 + (f * 37) % 11, t0 + 20 + (f % 3)});
    std::vector<std::int32_t> falling;  // a run of its own for each entry
    for (int i = 0; i < 100; ++i) falling.push_back(t0 + 100 - i / 2);
    const Case cases[] = {
        {"in order, equal times across them",
         {{t0, t0 + 5, t0 + 5, t0 + 9}, {t0 + 5, t0 + 6}, {t0, t0 + 9, t0 + 9}},
         {}},
        {"one out of order among them",
         {{t0, t0 + 5, t0 + 9}, {t0 + 7, t0 + 1, t0 + 5}, {t0 + 1, t0 + 2}},
         {}},
        {"an empty file and one of one entry", {{}, {t0 + 3}, {t0, t0 + 3, t0 + 4}}, {}},
        {"a selection", {{t0, t0 + 5, t0 + 9}, {t0 + 7, t0 + 1}, {t0 + 1, t0 + 2}}, {"-g", "even"}},
        {"more files in order than may stay open", many, {}},
        {"runs in time order within a file", {{t0 + 5, t0 + 9, t0, t0 + 9, t0 + 2}, {t0 + 4}}, {}},
        {"a file of more runs than may stay open", {{t0, t0 + 60}, falling, {t0 + 50}}, {}},
    };
    for (const auto& c : cases) {
        vigilor::testing::TempDir files_dir;
        std::vector<std::string> args;
        struct Row {
            std::int32_t at;
            std::size_t file;
            std::int64_t index;
        };
        std::vector<Row> all;
        for (std::size_t f = 0; f < c.files.size(); ++f) {
            std::vector<Entry> entries;
            for (std::size_t i = 0; i < c.files[f].size(); ++i) {
                entries.push_back(entry("FS1", c.files[f][i], (i % 2) ? "odd" : "even"));
                if (c.extra.empty() || i % 2 == 0)
                    all.push_back(Row{c.files[f][i], f, static_cast<std::int64_t>(i)});
            }
            const fs::path path = files_dir / ("h" + std::to_string(f) + ".hst");
            write_file(path, history_bytes(entries));
            args.insert(args.end(), {"--history", path.string()});
        }
        std::stable_sort(all.begin(), all.end(),
                         [](const Row& x, const Row& y) { return x.at < y.at; });
        std::string expected;
        for (const auto& r : all)
            expected += (expected.empty() ? "" : " ") + std::to_string(r.file) + ":" +
                        std::to_string(r.index);
        args.insert(args.begin(), "list");
        args.insert(args.end(), {"--format", "jsonl"});
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto r = run_cli(args);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        std::string got;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            auto row = nlohmann::json::parse(line);
            const std::string file = row["file"];
            const std::string name = fs::path(file).stem().string().substr(1);
            got += (got.empty() ? "" : " ") + name + ":" + std::to_string(row["index"].get<int>());
        }
        EXPECT_EQ(got, expected) << c.what;
    }
}

TEST_F(ListQueryTest, TheFileColumnOnlyWithSeveralFilesAndNoLegendOrACount) {
    struct Case {
        std::vector<std::string> args;
        std::string first_line;
    };
    const std::string csv_head =
        "index,server,abend_time,abend_time_seconds,restore_time,restore_time_seconds,"
        "downtime_seconds,reason,processor_exception,exception_number,error_code,screens,"
        "signature\r";
    const Case cases[] = {
        {{"--history", a.string(), "--format", "csv"}, csv_head},
        {{"--history", a.string(), "--history", b.string(), "--format", "csv"}, "file," + csv_head},
        {{"--history", a.string(), "--format", "csv", "--no-legend"},
         "0,FS1,2026-12-23T04:21:39+00:00,1797999699,2026-12-23T04:22:39+00:00,1797999759,60,"
         "Page Fault,yes,14,0,0,d674d78562e9\r"},
        {{"--history", a.string(), "--history", b.string(), "--format", "csv", "--no-legend", "-r"},
         b.string() + ",1,caf\xc3\xa9,2026-12-23T05:11:39+00:00,1798002699," +
             "2026-12-23T05:12:39+00:00,1798002759,60,Stack Exception,yes,14,0,0," +
             "0e8a027d69ae\r"},
        {{"--history", a.string(), "--no-legend", "-n", "1"},
         "    1  2026-12-23T04:54:59+00:00  2026-12-23T04:55:59+00:00            60  yes  "
         "00000014  00000000        0  FS2               NMI Parity Error"},
        {{"--history", a.string(), "--count"}, "4"},
        {{"--history", a.string(), "--history", b.string(), "--count", "-g", "fault"}, "2"},
        {{"--history", a.string(), "--count", "-n", "2"}, "2"},
        {{"--history", a.string(), "--count", "--server", "none"}, "0"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin() + 0, "list");
        auto r = run_cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_line)
            << ::testing::PrintToString(c.args);
    }
    auto text = run_cli({"--history", a.string(), "--history", b.string(), "list"});
    EXPECT_EQ(text.out.rfind("FILE" + std::string(a.string().size() - 4, ' ') + "  INDEX", 0), 0u)
        << text.out;
}

// availability and metrics of several files: a server is one server of one file and says which.
TEST_F(ListQueryTest, AvailabilityAndMetricsNameTheFileOfEachServer) {
    // These options stand before the command that the lambda appends. The fixed clock lies after
    // the last ABEND, so all six entries are in the past.
    const std::vector<std::string> both = {"--history", a.string(), "--history",
                                           b.string(),  "--now",    "2026-12-24"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = both;
        args.insert(args.end(), more.begin(), more.end());
        return run_cli(args);
    };
    auto r = with({"availability", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    // File a gives FS1 and FS2, file b gives CAFÉ and café, which count as two servers. Servers of
    // the first file come first, so index 2 is the first one of b. The total of 6 ABENDs is 3 + 1
    // + 1 + 1.
    ASSERT_EQ(j["servers"].size(), 4u);
    EXPECT_EQ(j["servers"][0]["file"], a.string());
    EXPECT_EQ(j["servers"][0]["server"], "FS1");
    EXPECT_EQ(j["servers"][0]["abends"], 3);
    EXPECT_EQ(j["servers"][2]["file"], b.string());
    EXPECT_EQ(j["total"]["abends"], 6);
    EXPECT_EQ(j["total"]["server_count"], 4);
    // With a single history the "file" key is left out altogether, not written empty.
    auto one = nlohmann::json::parse(run_cli({"--history", a.string(), "--now", "2026-12-24",
                                              "availability", "--format", "json"})
                                         .out);
    EXPECT_FALSE(one["servers"][0].contains("file"));

    auto csv = with({"availability", "--by", "day", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out.rfind("scope,file,server,abends,", 0), 0u) << csv.out;
    EXPECT_NE(csv.out.find("server," + a.string() + ",FS1,3,"), std::string::npos) << csv.out;

    auto metrics = with({"metrics", "--since", "2026-12-01"});
    ASSERT_EQ(metrics.status, 0) << metrics.err;
    EXPECT_NE(
        metrics.out.find("vigilor_abends_total{file=\"" + a.string() + "\",server=\"FS1\"} 3\n"),
        std::string::npos)
        << metrics.out;
}

TEST_F(ListQueryTest, ReportAndScreenTakeOneHistory) {
    // The first element spells out its type because the loop deduces the list's element type from
    // it; the second is then converted to that type.
    for (std::vector<std::string> command : {std::vector<std::string>{"screen", "0"},
                                             {"report", "--option", "cost", "--entries", "0"}}) {
        std::vector<std::string> args = {"--history", a.string(), "--history", b.string()};
        args.insert(args.end(), command.begin(), command.end());
        auto r = run_cli(args);
        // Status 2 is for a command line that cannot be accepted, as with the negative -n below; a
        // history that cannot be read or found gives 1.
        EXPECT_EQ(r.status, 2) << command[0];
        EXPECT_NE(r.err.find(command[0] + " takes one history file"), std::string::npos) << r.err;
    }
    auto negative = run_cli({"--history", a.string(), "list", "-n", "-1"});
    EXPECT_EQ(negative.status, 2);
}

// Folder and file names match in any case, and the result is sorted: site_b is created first but
// listed second. The other two volumes each miss one part, site_c the VIGILOR folder and site_d
// the ABEND.HST name.
TEST(HistoriesUnder, TakesEveryVolumesHistoryInNameOrder) {
    vigilor::testing::TempDir dir;
    const fs::path& root = dir.path();
    for (const char* p : {"site_b/vigilor/Abend.Hst", "site_a/VIGILOR/ABEND.HST",
                          "site_c/OTHER/ABEND.HST", "site_d/VIGILOR/ABEND.OLD"}) {
        fs::create_directories((root / p).parent_path());
        write_file(root / p, {});
    }
    // A plain file beside the volume folders must be passed over and not end the search with an
    // error.
    write_file(root / "readme", {});
    auto found = histories_under(root);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value, (std::vector<fs::path>{root / "site_a/VIGILOR/ABEND.HST",
                                                  root / "site_b/vigilor/Abend.Hst"}));
    EXPECT_FALSE(histories_under(root / "none").ok());

    // The files found are listed with their paths, merged like --history options.
    auto r = run_cli({"--histories", root.string(), "list", "--count"});
    // Both files found are empty, which is a valid history with no entries, so the count is 0 and
    // the run succeeds.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0\n");
    // A folder that exists but holds no matching history is an error with status 1, so it cannot
    // be mistaken for histories without ABENDs.
    auto none = run_cli({"--histories", (root / "site_c").string(), "list"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("holds no */VIGILOR/ABEND.HST"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace vigilor::cli
