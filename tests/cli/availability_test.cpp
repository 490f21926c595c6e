// Availability figures of a small fixture computed by hand, and the three output formats.
#include "cli/availability.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "cli/periods.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/csv_reader.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::cli {
namespace {

using namespace testing;
using nlohmann::json;

constexpr std::int32_t jan1 = 1767225600;  // 2026-01-01T00:00:00Z
// 864000 seconds. Both end days belong to the period, so it runs from Jan 1 00:00:00 to Jan 10
// 23:59:59, and that last second counts too.
constexpr std::int64_t period = 10 * 86400;

// Takes the length of the outage instead of its end, so a test can add up downtime from the third
// arguments alone.
Entry outage(std::string server, std::int32_t at, std::int32_t seconds) {
    Entry e;
    e.server = std::move(server);
    e.abend_time = at;
    e.restore_time = at + seconds;
    return e;
}

// The period 2026-01-01 to 2026-01-10, ten whole days.
// FS_A: three ABENDs inside it: 1 h at Jan 1 00:00, 2 h at Jan 3 12:00, 30 min at Jan 9 00:00.
// FS_B: an outage from Dec 31 23:00 to Jan 1 01:00 (its ABEND is before the period, its last
//       hour inside), one at Jan 10 23:30 for an hour (half an hour inside), one on Jan 15.
// FS_C: an ABEND in June 2025 only.
std::vector<Entry> fixture() {
    // The entries are neither in time order nor grouped by server: FS_B comes first and the oldest
    // ABEND, FS_C's, is fourth. The tests below can therefore tell sorting and searching from mere
    // file order.
    return {outage("FS_B", 1767222000, 7200), outage("FS_A", jan1, 3600),
            outage("FS_A", 1767441600, 7200), outage("FS_C", 1748736000, 60),
            outage("FS_A", 1767916800, 1800), outage("FS_B", 1768087800, 3600),
            outage("FS_B", 1768435200, 600)};
}

// Gives each test its own history file in a temporary directory. dir must stay declared before
// history, whose initializer uses it.
class AvailabilityTest : public ::testing::Test {
  protected:
    void SetUp() override { write_file(history, history_bytes(fixture())); }
    CliResult run(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--history", history.string(), "availability"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_cli(args);
    }
    // Checks the status with EXPECT because an ASSERT needs a function returning void. If the run
    // printed no valid JSON, parse throws and the test fails there.
    json period_json() {
        auto r = run({"--since", "2026-01-01", "--until", "2026-01-10", "--format", "json"});
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }
    vigilor::testing::TempDir dir;
    std::filesystem::path history = dir / "ABEND.HST";
};

TEST_F(AvailabilityTest, HandComputedFiguresPerServer) {
    json j = period_json();
    EXPECT_EQ(j["period_seconds"], period);
    EXPECT_EQ(j["since"], "2026-01-01T00:00:00+00:00");
    EXPECT_EQ(j["until"], "2026-01-10T23:59:59+00:00");
    ASSERT_EQ(j["servers"].size(), 3u);
    // FS_A comes first although FS_B leads the file. Its outages lie wholly inside the period, so
    // both downtimes are 3600 + 7200 + 1800 = 12600, and the mean repair time is 12600 / 3 = 4200.
    const json& a = j["servers"][0];
    EXPECT_EQ(a["server"], "FS_A");
    EXPECT_EQ(a["abends"], 3);
    EXPECT_EQ(a["downtime_seconds"], 12600);
    EXPECT_EQ(a["downtime_in_period_seconds"], 12600);
    EXPECT_DOUBLE_EQ(a["availability"].get<double>(), 1.0 - 12600.0 / period);
    EXPECT_DOUBLE_EQ(a["mttr_seconds"].get<double>(), 4200.0);
    // Jan 1 00:00 -> Jan 3 12:00 -> Jan 9 00:00: 2.5 days and 5.5 days, a mean of 4 days.
    EXPECT_DOUBLE_EQ(a["mtbf_seconds"].get<double>(), 4 * 86400.0);
    EXPECT_DOUBLE_EQ(a["abends_per_month"].get<double>(), 3 * 30.436875 / 10);

    // Only the ABEND of Jan 10 starts inside the period, so the count, the downtime and the repair
    // time rest on its full 3600 seconds. The downtime in the period is clipped instead: the last
    // hour of the December outage plus the half hour before midnight on Jan 10. One ABEND has no
    // gap to another, hence the null MTBF.
    const json& b = j["servers"][1];
    EXPECT_EQ(b["server"], "FS_B");
    EXPECT_EQ(b["abends"], 1);
    EXPECT_EQ(b["downtime_seconds"], 3600);
    EXPECT_EQ(b["downtime_in_period_seconds"], 3600 + 1800);
    EXPECT_DOUBLE_EQ(b["availability"].get<double>(), 1.0 - 5400.0 / period);
    EXPECT_DOUBLE_EQ(b["mttr_seconds"].get<double>(), 3600.0);
    EXPECT_TRUE(b["mtbf_seconds"].is_null());

    // A server without an ABEND in the period is still listed. Its repair time is null, as there
    // is nothing to average, while its monthly rate is a true zero.
    const json& c = j["servers"][2];
    EXPECT_EQ(c["server"], "FS_C");
    EXPECT_EQ(c["abends"], 0);
    EXPECT_DOUBLE_EQ(c["availability"].get<double>(), 1.0);
    EXPECT_TRUE(c["mttr_seconds"].is_null());
    EXPECT_DOUBLE_EQ(c["abends_per_month"].get<double>(), 0.0);
}

TEST_F(AvailabilityTest, HandComputedTotal) {
    const json t = period_json()["total"];
    EXPECT_EQ(t["server_count"], 3);
    EXPECT_EQ(t["abends"], 4);
    EXPECT_EQ(t["downtime_seconds"], 16200);
    EXPECT_EQ(t["downtime_in_period_seconds"], 18000);
    // Downtime is set against the time of all three servers, 2592000 seconds, which gives
    // 0.993056; leaving out the faultless FS_C would give 0.989583.
    EXPECT_DOUBLE_EQ(t["availability"].get<double>(), 1.0 - 18000.0 / (3 * period));
    // Averaged over the ABENDs, 16200 / 4, not over the servers' own means.
    EXPECT_DOUBLE_EQ(t["mttr_seconds"].get<double>(), 4050.0);
    EXPECT_DOUBLE_EQ(t["mtbf_seconds"].get<double>(), 4 * 86400.0);  // FS_A's two gaps only
    EXPECT_DOUBLE_EQ(t["abends_per_month"].get<double>(), 4 * 30.436875 / 10);
}

TEST_F(AvailabilityTest, CsvAndTextCarryTheSameFigures) {
    auto csv = run({"--since", "2026-01-01", "--until", "2026-01-10", "--format", "csv"});
    ASSERT_EQ(csv.status, 0);
    auto records = read_csv(csv.out);
    ASSERT_TRUE(records);
    // A header, three servers and the total; checked with ASSERT because the lines below index
    // into the records.
    ASSERT_EQ(records->size(), 5u);
    EXPECT_EQ((*records)[1],
              (std::vector<std::string>{"server", "FS_A", "3", "12600", "12600", "0.985417",
                                        "4200.0", "345600.0", "9.1311", "2026-01-01T00:00:00+00:00",
                                        "2026-01-10T23:59:59+00:00", "864000"}));
    EXPECT_EQ((*records)[3][6], "");  // FS_C: no MTTR
    EXPECT_EQ((*records)[4][0], "total");
    EXPECT_EQ((*records)[4][5], "0.993056");

    // Without --format the output is text, where the ratio 0.985417 appears as a percentage.
    auto text = run({"--since", "2026-01-01", "--until", "2026-01-10"});
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("98.5417%"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("(all 3 servers)"), std::string::npos);
}

TEST_F(AvailabilityTest, DefaultPeriodRunsFromTheFirstAbendToNow) {
    auto r = run({"--now", "2026-01-20", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    json j = json::parse(r.out);
    EXPECT_EQ(j["since_seconds"], 1748736000);  // FS_C's June ABEND, though listed later
    EXPECT_EQ(j["until"], "2026-01-20T00:00:00+00:00");
    // The whole fixture counts here, with FS_B's ABENDs of Dec 31 and Jan 15, which the ten-day
    // period leaves out.
    EXPECT_EQ(j["total"]["abends"], 7);
}

TEST_F(AvailabilityTest, APeriodThatEndsBeforeItStartsIsNoneAndSaysWhy) {
    // The first case starts after the clock, the second ends before the oldest ABEND of June 2025.
    // Neither is an error: the status stays 0 and the first line of output explains.
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"--since", "2026-02-01", "--now", "2026-01-20"},
             std::vector<std::string>{"--until", "2020-01-01"},
         }) {
        auto r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
                  "Period: none (no --since and no ABEND to start it, or it ends before it starts)")
            << ::testing::PrintToString(args);
    }
}

TEST(ComputeAvailability, OverlappingOutagesCountOnceAndBadClocksNotAtAll) {
    HistoryEntry a, b, bad;
    a.record.server_name = b.record.server_name = bad.record.server_name = "FS";
    a.record.abend_time = 1000, a.record.restore_time = 2000;
    b.record.abend_time = 1500, b.record.restore_time = 2500;  // inside a's outage
    bad.record.abend_time = 3000, bad.record.restore_time = 100;
    // The outages cover 1000-2500, so 1500 seconds count in the period, while the plain sum counts
    // the shared 500 twice. The entry restored before its ABEND adds 0 to both. The end 9999 is
    // inclusive, giving 10000 seconds, and the clock value 0 does not shorten a given end.
    auto report = compute_availability({a, b, bad}, 0, 9999, 0);
    ASSERT_EQ(report.servers.size(), 1u);
    EXPECT_EQ(report.servers[0].downtime_in_period_seconds, 1500);
    EXPECT_EQ(report.servers[0].downtime_seconds, 1000 + 1000 + 0);
    EXPECT_DOUBLE_EQ(*report.servers[0].availability, 1.0 - 1500.0 / 10000);
}

// A server's ABENDs written out of time order (a clock set back, histories joined): its MTBF
// runs from its earliest counted ABEND to its latest whichever order they came in, both in the
// whole period and in the periods of a unit; another server's entries in between change nothing.
TEST(ComputeAvailability, AbendsOutOfTimeOrderSpanFromTheEarliestToTheLatest) {
    const std::pair<const char*, std::int32_t> abends[] = {
        {"FS", 5000}, {"OTHER", 100}, {"FS", 1000}, {"FS", 9000}, {"FS", 3000}, {"OTHER", 7000}};
    std::vector<HistoryEntry> entries;
    std::vector<ListedEntry> listed;
    for (const auto& [server, at] : abends) {
        HistoryEntry e;
        e.record.server_name = server;
        e.record.abend_time = at, e.record.restore_time = at + 10;
        entries.push_back(e);
        listed.push_back(ListedEntry{0, e});
    }
    auto report = compute_availability(entries, 0, 9999, 0);
    ASSERT_EQ(report.servers.size(), 2u);
    EXPECT_EQ(report.servers[0].server, "FS");
    EXPECT_DOUBLE_EQ(*report.servers[0].mtbf_seconds, (9000.0 - 1000.0) / 3);
    EXPECT_DOUBLE_EQ(*report.total.mtbf_seconds, (8000.0 + 6900.0) / 4);
    std::vector<double> mtbf;
    availability_by_period(listed, {}, PeriodBounds{0, 9999, 0}, std::nullopt, nullptr,
                           [&](const AvailabilityReport& r) {
                               mtbf.push_back(r.servers.at(0).mtbf_seconds.value_or(-1));
                               return true;
                           });
    EXPECT_EQ(mtbf, std::vector<double>{8000.0 / 3});
}

TEST(ComputeAvailability, NoAbendAndNoSinceGiveNoPeriod) {
    auto report = compute_availability({}, std::nullopt, std::nullopt, 5000);
    EXPECT_FALSE(report.period);
    EXPECT_FALSE(report.total.availability);
    EXPECT_FALSE(report.total.abends_per_month);
    // With a start, an empty history is wholly available, but the total has no server.
    auto given = compute_availability({}, 0, std::nullopt, 5000);
    ASSERT_TRUE(given.period);
    // The clock stands in for the missing end and is inclusive: seconds 0 to 5000 are 5001.
    EXPECT_EQ(given.period->length(), 5001);
    EXPECT_FALSE(given.total.availability);
}

TEST(ComputeAvailability, AFirstAbendAfterTheClockGivesNoPeriod) {
    HistoryEntry a;
    a.record.abend_time = 9000;
    // The period would start at 9000 and end at 5000, so there is none. The server is still
    // listed, with no ABEND counted.
    auto report = compute_availability({a}, std::nullopt, std::nullopt, 5000);
    EXPECT_FALSE(report.period);
    ASSERT_EQ(report.servers.size(), 1u);
    EXPECT_EQ(report.servers[0].abends, 0);
}

}  // namespace
}  // namespace vigilor::cli
