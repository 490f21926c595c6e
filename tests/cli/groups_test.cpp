// `vigilor-report groups` and `list --group`: a small history of three servers in which one
// page fault recurs at other addresses in other worker processes, against a fixed clock.
#include "cli/groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/group_output.h"
#include "cli/history_scan.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/csv_reader.h"
#include "tests/cli/locale_guard.h"
#include "tests/cli/zone_guard.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::cli {
namespace {

using namespace testing;
using nlohmann::json;

// 2026-12-31 00:00 UTC: the recent window reaches back to 2026-12-01, the prior one to 11-01.
constexpr const char* now = "2026-12-31";

std::vector<Entry> fixture() {
    auto page = [](const char* server, std::int32_t at, std::int32_t down, unsigned address,
                   int worker) {
        char reason[64], process[32];
        std::snprintf(reason, sizeof reason, "Page Fault at 0x%08X in the cache buffer code",
                      address);
        std::snprintf(process, sizeof process, "Server %02d", worker);
        return Entry{server, at, at + down, reason, process, 14, 0, {}, {}};
    };
    return {
        page("FS1", 1792051800, 600, 0x0012AB40, 1),  // 2026-10-15: before both windows
        Entry{"FS3",
              1793873100,
              1793873100 + 90,
              "Lost interrupt on IRQ 7",
              "Disk Driver",
              40,
              0,
              {},
              {}},                                     // 2026-11-05: the prior window
        page("FS2", 1795185000, 1200, 0x00409C10, 3),  // 2026-11-20: the prior window
        page("FS3", 1796461200, 300, 0x0012AB44, 5),   // 2026-12-05
        Entry{"FS1",
              1796900400,
              1796900400 + 3600,
              "General Protection",
              "Server 02",
              13,
              0,
              {},
              {}},                                   // 2026-12-10
        page("FS1", 1797788700, 60, 0x0012AB40, 9),  // 2026-12-20
        Entry{"FS1",
              1797956400,
              1797956400 + 7200,
              "GENERAL PROTECTION",
              "Server 07",
              13,
              0,
              {},
              {}},                                    // 2026-12-22
        page("FS2", 1798427700, 900, 0x00409C10, 4),  // 2026-12-28
        page("FS2", 1798674000, 30, 0x00409C10, 0),   // 2026-12-30, not a server process
    };
}

class GroupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto entries = fixture();
        entries.back().process = "Monitor";
        write_file(history, history_bytes(entries));
    }
    CliResult run(const std::string& command, std::vector<std::string> extra) {
        std::vector<std::string> args = {"--history", history.string(), "--now", now, command};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_cli(args);
    }
    json groups_json(std::vector<std::string> extra) {
        extra.insert(extra.end(), {"--format", "json"});
        auto r = run("groups", extra);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }
    std::vector<std::string> ids(const json& groups) {
        std::vector<std::string> out;
        for (const auto& g : groups) out.push_back(g["signature"]);
        return out;
    }
    ZoneGuard zone{"UTC0"};
    // The golden text is that of a terminal that takes UTF-8.
    LocaleGuard locale{"C.UTF-8", "", ""};
    vigilor::testing::TempDir dir;
    std::filesystem::path history = dir / "ABEND.HST";
};

TEST_F(GroupsTest, EveryFormatMatchesItsGoldenFile) {
    for (const char* format : {"text", "csv", "json", "jsonl"}) {
        auto r = run("groups", {"--format", format});
        ASSERT_EQ(r.status, 0) << format << ": " << r.err;
        EXPECT_EQ(r.err, "");
        expect_golden(r.out, std::string("groups.") + format);
    }
}

TEST_F(GroupsTest, OneGroupPerFaultWithItsCountsTrendAndNews) {
    const json g = groups_json({});
    ASSERT_EQ(g.size(), 4u);
    // The page fault of the worker processes: five entries on three servers; first seen before
    // both windows, so not new; 3 in the recent window against 1 before it.
    EXPECT_EQ(g[0]["count"], 5);
    EXPECT_EQ(g[0]["servers"], json({"FS1", "FS2", "FS3"}));
    EXPECT_EQ(g[0]["first_seen"], "2026-10-15T08:10:00+00:00");
    EXPECT_EQ(g[0]["last_seen"], "2026-12-28T03:15:00+00:00");
    EXPECT_EQ(g[0]["downtime_seconds"], 600 + 1200 + 300 + 60 + 900);
    EXPECT_EQ(g[0]["mean_interval_seconds"], (1798427700 - 1792051800) / 4);
    EXPECT_EQ(g[0]["trend_recent"], 3);
    EXPECT_EQ(g[0]["trend_prior"], 1);
    EXPECT_EQ(g[0]["new"], false);
    // The latest entry's texts as recorded.
    EXPECT_EQ(g[0]["reason"], "Page Fault at 0x00409C10 in the cache buffer code");
    EXPECT_EQ(g[0]["process"], "Server 04");
    // General protection in either letter case: first seen this month, so new.
    EXPECT_EQ(g[1]["count"], 2);
    EXPECT_EQ(g[1]["new"], true);
    EXPECT_EQ(g[1]["reason"], "GENERAL PROTECTION");
    // One entry each: the latest first, no mean interval.
    EXPECT_EQ(g[2]["process"], "Monitor");
    EXPECT_EQ(g[3]["exception_class"], "software");
    EXPECT_TRUE(g[3]["mean_interval_seconds"].is_null());
    EXPECT_EQ(g[3]["trend_recent"], 0);
    EXPECT_EQ(g[3]["trend_prior"], 1);

    // Text: last seen with its time as list writes it; the reason; first seen, the mean
    // interval (none for one entry), the latest process and the servers.
    auto r = run("groups", {"--no-legend"});
    const std::string lines[] = {
        "cf3ebae57046     5   3 2026-12-28T03:15:00+00:00  51m 00s     3 (+2)\n",
        "  Page Fault at 0x00409C10 in the cache buffer code\n",
        "  2026-10-15T08:10:00+00:00    18d 10h Server 04      FS1 FS2 FS3\n",
        "  2026-11-05T10:05:00+00:00            Disk Driver    FS3\n",
    };
    for (const auto& line : lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

TEST_F(GroupsTest, TheQueryCountsEntriesWhileNewsAndTrendStayOverTheWholeHistory) {
    const json g = groups_json({"--since", "2026-12-15", "--server", "FS1"});
    ASSERT_EQ(g.size(), 2u);
    for (const auto& group : g) EXPECT_EQ(group["count"], 1);
    // Latest last seen first among equal counts.
    EXPECT_EQ(g[0]["reason"], "GENERAL PROTECTION");
    EXPECT_EQ(g[1]["first_seen"], "2026-10-15T08:10:00+00:00");
    EXPECT_EQ(g[1]["new"], false);
    EXPECT_EQ(g[1]["trend_recent"], 3);
    EXPECT_EQ(g[1]["servers"], json({"FS1"}));
    EXPECT_EQ(groups_json({"-g", "no such text"}).size(), 0u);
}

// Columns of a line of UTF-8: every character but its continuation bytes.
std::size_t columns_of(const std::string& line) {
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Texts too long for their columns (a reason of 79 characters, a long process name, servers
// with long names) end in "…" where the locale's character set is UTF-8 and in "..." where it
// is not, as the environment names the locale (LC_ALL before LC_CTYPE before LANG; one that is
// not installed is C); every line stays within 80 columns, and the columns are characters, so
// that a CP437 letter of two UTF-8 bytes moves nothing.
TEST_F(GroupsTest, CutTextsEndInTheMarkOfTheLocalesCharacterSet) {
    const std::string reason = "Page Fault in the Proze\xE1 " + std::string(54, 'x');  // 79
    std::vector<Entry> entries;
    for (const char* server : {"ACCOUNTING_FS01", "ENGINEERING_FS2", "SALES_AND_ORDER3"})
        entries.push_back(Entry{
            server, 1797000000, 1797000060, reason, "Remirror Proze\xE1 of SYS", 14, 0, {}, {}});
    write_file(history, history_bytes(entries));
    struct Case {
        const char *lc_all, *lc_ctype, *lang;
        std::string mark;
    };
    const Case cases[] = {
        {"C.UTF-8", "", "", "\xE2\x80\xA6"},
        {"", "", "C", "..."},
        {"C", "", "C.UTF-8", "..."},
        {"", "C.UTF-8", "C", "\xE2\x80\xA6"},
        {"", "", "no_such_locale.UTF-8", "..."},
        {"", "", "", "..."},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.lc_all) + "/" + c.lc_ctype + "/" + c.lang;
        LocaleGuard guard(c.lc_all, c.lc_ctype, c.lang);
        auto r = run("groups", {"--no-legend"});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        std::istringstream text(r.out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) {
            EXPECT_LE(columns_of(line), 80u) << name << ": " << line;
            lines.push_back(line);
        }
        ASSERT_EQ(lines.size(), 3u) << name << ": " << r.out;
        // The reason in the 78 columns after the indent, the process in 14, the servers in the
        // rest; "ß" is two bytes in UTF-8 and one column.
        const std::string cut_reason = "  Page Fault in the Proze\xC3\x9F " + std::string(54, 'x');
        const std::size_t kept = 78 - columns_of(c.mark);
        EXPECT_EQ(lines[1], cut_reason.substr(0, kept + 2 + 1) + c.mark) << name;
        const std::string process = "Remirror Proze";
        const std::size_t at = lines[2].find("Remirror");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_EQ(columns_of(lines[2].substr(0, at)), 39u) << name;
        const std::size_t process_kept = 14 - columns_of(c.mark);
        EXPECT_EQ(lines[2].substr(at, process_kept + c.mark.size()),
                  process.substr(0, process_kept) + c.mark)
            << name;
        EXPECT_EQ(columns_of(lines[2].substr(0, lines[2].find("ACCOUNTING_FS01"))), 54u) << name;
        EXPECT_EQ(columns_of(lines[2]), 80u) << name;
        EXPECT_EQ(lines[2].substr(lines[2].size() - c.mark.size()), c.mark) << name;
    }
}

TEST_F(GroupsTest, OrdersAndCounts) {
    const auto by_count = ids(groups_json({}));
    ASSERT_EQ(by_count.size(), 4u);
    const std::vector<std::string> by_last = {by_count[2], by_count[0], by_count[1], by_count[3]};
    EXPECT_EQ(ids(groups_json({"--sort", "last"})), by_last);
    auto first = ids(groups_json({"--sort", "first", "-n", "3", "-r"}));
    EXPECT_EQ(first, (std::vector<std::string>{by_count[0], by_count[3], by_count[1]}));
    EXPECT_EQ(ids(groups_json({"-n", "1"})), std::vector<std::string>{by_count[0]});
    EXPECT_EQ(run("groups", {"--count"}).out, "4\n");
    EXPECT_EQ(run("groups", {"--count", "-n", "2"}).out, "2\n");
    EXPECT_EQ(run("groups", {"--no-legend", "--format", "csv"}).out.find("signature,"),
              std::string::npos);
    EXPECT_EQ(run("groups", {"--sort", "size"}).status, 2);
}

TEST_F(GroupsTest, ListOfAGroupByItsIdOrAUniquePrefix) {
    const std::string id = groups_json({})[0]["signature"];
    for (const std::string& named : {id, id.substr(0, 6)}) {
        auto r = run("list", {"--group", named, "--format", "csv", "--no-legend"});
        ASSERT_EQ(r.status, 0) << named << ": " << r.err;
        auto rows = read_csv(r.out);
        ASSERT_TRUE(rows) << named;
        ASSERT_EQ(rows->size(), 5u) << named;
        for (const auto& row : *rows) EXPECT_EQ(row.back(), id);
    }
    // Upper-case digits name it too; two groups list both, in file order.
    std::string upper = id;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string other = groups_json({})[1]["signature"];
    auto r = run("list", {"--group", upper, "--group", other, "--count"});
    EXPECT_EQ(r.out, "7\n");
    // With the other options of list: the newest of the group's entries on FS2.
    r = run("list", {"--group", id, "--server", "FS2", "-n", "1", "--format", "jsonl"});
    EXPECT_EQ(json::parse(r.out)["abend_time_seconds"], 1798427700);
}

TEST_F(GroupsTest, AnAmbiguousOrMalformedGroupIsAUsageError) {
    // Two software faults whose ids share their first six digits (19cc465eed2a, 19cc46a11774).
    auto entries = fixture();
    entries.push_back(Entry{"FS1", 1798000000, 1798000100, "Fault gma", "Driver", 40, 0, {}, {}});
    entries.push_back(Entry{"FS2", 1798100000, 1798100100, "Fault ohy", "Driver", 40, 0, {}, {}});
    write_file(history, history_bytes(entries));
    auto r = run("list", {"--group", "19cc46"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("19cc465eed2a 19cc46a11774"), std::string::npos) << r.err;
    EXPECT_EQ(run("list", {"--group", "19cc465"}).status, 0);
    EXPECT_EQ(run("list", {"--group", "19cc465", "--count"}).out, "1\n");
    for (const char* bad : {"19cc4", "19cc465eed2a0", "19cc4z"}) {
        r = run("list", {"--group", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
    }
    // A prefix that names no group among the selected entries lists nothing.
    r = run("list", {"--group", "19cc465", "--server", "FS2", "--count"});
    EXPECT_EQ(r.out, "0\n");
}

TEST_F(GroupsTest, AGroupIdIsOneAmongTheSelectedEntriesAndMustNameOneOfTheFiles) {
    // Two software faults whose ids share their first six digits (19cc465eed2a on FS1 at
    // 2026-12-22, 19cc46a11774 on FS2 at 2026-12-24); no id of the file begins 19cc47.
    auto entries = fixture();
    entries.push_back(Entry{"FS1", 1798000000, 1798000100, "Fault gma", "Driver", 40, 0, {}, {}});
    entries.push_back(Entry{"FS2", 1798100000, 1798100100, "Fault ohy", "Driver", 40, 0, {}, {}});
    write_file(history, history_bytes(entries));
    const std::string none = " names no signature of the ABENDs read\n";
    struct Case {
        std::string command;
        std::vector<std::string> args;
        int status;
        std::string out;  // of list --count
        std::string err;  // a part of standard error ("" for none)
    };
    const Case cases[] = {
        {"list", {"--group", "19cc465eed2a"}, 0, "1\n", ""},
        {"list", {"--group", "19CC46A"}, 0, "1\n", ""},
        {"list", {"--group", "19cc46"}, 2, "", "names 2 signatures: 19cc465eed2a 19cc46a11774"},
        // Ambiguous in the file, one among the entries selected.
        {"list", {"--group", "19cc46", "--server", "FS1"}, 0, "1\n", ""},
        // Of the file, but not among the entries the other options select: none listed.
        {"list", {"--group", "19cc465eed2a", "--server", "FS2"}, 0, "0\n", ""},
        {"list", {"--group", "19cc46a", "--since", "2026-12-25"}, 0, "0\n", ""},
        {"list", {"--group", "19cc47"}, 1, "", "vigilor-report: --group 19cc47" + none},
        {"list", {"--group", "19cc47000000", "--server", "FS1"}, 1, "", "19cc47000000" + none},
        {"list", {"--group", "19cc465", "--group", "000000"}, 1, "", "--group 000000" + none},
        {"info", {"--group", "19cc47"}, 1, "", "vigilor-report: --group 19cc47" + none},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        if (c.command == "list") args.push_back("--count");
        auto r = run(c.command, args);
        std::string shown = c.command;
        for (const auto& arg : c.args) shown += " " + arg;
        EXPECT_EQ(r.status, c.status) << shown << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << shown;
        if (c.err.empty())
            EXPECT_EQ(r.err, "") << shown;
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << shown << ": " << r.err;
    }
    // A mistyped id is no usage error: one line, without the usage text.
    EXPECT_EQ(run("list", {"--group", "19cc47"}).err, "vigilor-report: --group 19cc47" + none);
}

// The tally finds a group through the cache of raw texts, or, when the cache has no room, by
// the id computed; from the bytes the walk read, or from the decoded record when an entry comes
// without them. Every way gives the same groups, field for field, the latest texts included.
TEST_F(GroupsTest, TheTallyGivesTheSameGroupsWithTheCacheFullOrWithoutTheBytes) {
    // More raw texts than the small caches hold, in another order than their groups'; servers
    // whose names share their first 16 bytes or more, one after the other.
    auto entries = fixture();
    const char* servers[] = {
        "FS1", "FS4", "ACCOUNTING_SERVE", "ACCOUNTING_SERVER_01", "ACCOUNTING_SERVER_02", "FS4"};
    for (int i = 0; i < 40; ++i) {
        entries.push_back(Entry{servers[i % 6],
                                1797000000 + 3600 * i,
                                1797000000 + 3600 * i + 60,
                                "Fault at 0x" + std::to_string(1000 + i),
                                "Server " + std::to_string(i % 7),
                                i % 3 ? 14 : 40,
                                0,
                                {},
                                {}});
    }
    write_file(history, history_bytes(entries));
    const std::int64_t clock = 1798675200;  // 2026-12-31
    auto render = [&](GroupTally& tally) {
        std::ostringstream out;
        auto groups = tally.finish(GroupOrder::count, false, std::nullopt);
        write_groups(out, groups, tally.server_names(), OutputFormat::json);
        return out.str();
    };
    auto walked = [&](history::SignatureCache cache,
                      unsigned texts = history::no_texts | history::abend_reason_text) {
        GroupTally tally(clock, std::move(cache));
        auto scan = HistoryScan::open(history);
        EXPECT_TRUE(scan);
        int i = 0;
        scan.value.each(
            [&](const HistoryEntry& e) {
                EXPECT_NE(e.bytes.get(), nullptr);
                tally.add(e, i++ % 5 != 0);
                return true;
            },
            texts);
        return render(tally);
    };
    auto decoded = [&](history::SignatureCache cache) {
        GroupTally tally(clock, std::move(cache));
        auto read = read_history(history);
        EXPECT_TRUE(read);
        int i = 0;
        for (const auto& e : read.value) {
            EXPECT_EQ(e.bytes.get(), nullptr);
            tally.add(e, i++ % 5 != 0);
        }
        return render(tally);
    };
    const std::string expected = walked(history::SignatureCache());
    EXPECT_NE(expected.find("\"reason\": \"Fault at 0x1039\""), std::string::npos) << expected;
    EXPECT_EQ(walked(history::SignatureCache(0)), expected);
    EXPECT_EQ(walked(history::SignatureCache(3)), expected);
    // Nothing decoded: the times, downtime and exception from the bytes too.
    EXPECT_EQ(walked(history::SignatureCache(), bytes_only), expected);
    EXPECT_EQ(decoded(history::SignatureCache()), expected);
    EXPECT_EQ(decoded(history::SignatureCache(3)), expected);
}

}  // namespace
}  // namespace vigilor::cli
