// availability by period, against a target and within business hours: periods cut at the
// zone's own midnight across a summer-time change, the peak rule of the cost analysis with a
// downtime split at the edges of the hours, met and missed targets with their exit status.
#include "cli/periods.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "cli/availability_output.h"
#include "cli/calendar.h"
#include "cli/json_members.h"
#include "cli/site_costs.h"
#include "platform/cp437.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/csv_reader.h"
#include "tests/cli/zone_guard.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using nlohmann::json;

// Central European time: summer time from 29 March 2026 (a Sunday, 23 hours long) to 25 October.
constexpr const char* cet = "CET-1CEST,M3.5.0,M10.5.0/3";
// The times below are epoch seconds of local midnights in the zone above, and they are midnights
// only while that zone is set. Adding a multiple of day is right only on one side of the change:
// march_23 + 7 * day is 01:00 on Monday 30 March, an hour past march_30.
constexpr std::int64_t hour = 3600, day = 86400;
constexpr std::int64_t march_15 = 1773529200;      // Sunday 00:00 CET
constexpr std::int64_t march_16 = 1773615600;      // Monday 00:00 CET
constexpr std::int64_t march_23 = 1774220400;      // Monday 00:00 CET
constexpr std::int64_t march_29 = 1774738800;      // Sunday 00:00 CET
constexpr std::int64_t march_30 = 1774821600;      // Monday 00:00 CEST
constexpr std::int64_t april_1 = 1774994400;       // Wednesday 00:00 CEST
constexpr std::int64_t april_6 = 1775426400;       // Monday 00:00 CEST
constexpr std::int64_t april_10_end = 1775858399;  // Friday 23:59:59 CEST

// A Period includes its last second, so each piece must end one second before the next begins.
// Together the pieces cover the whole without gap or overlap, and the first and last are cut short
// by the period itself.
TEST(SplitPeriods, CutAtLocalMidnightAcrossSummerTime) {
    ZoneGuard zone(cet);
    const Period whole{march_15, april_10_end};
    using Periods = std::vector<std::pair<std::int64_t, std::int64_t>>;
    auto pieces = [&](PeriodUnit unit) {
        Periods out;
        for (const auto& p : split_periods(whole, unit)) out.emplace_back(p.since, p.until);
        return out;
    };
    EXPECT_EQ(pieces(PeriodUnit::month),
              (Periods{{march_15, april_1 - 1}, {april_1, april_10_end}}));
    // Weeks begin on Monday. The third piece holds 7 * 86400 - 3600 = 601200 seconds, so cutting
    // by a fixed number of seconds would miss the midnight of 30 March.
    EXPECT_EQ(pieces(PeriodUnit::week),
              (Periods{{march_15, march_16 - 1},  // the Sunday before the first Monday
                       {march_16, march_23 - 1},
                       {march_23, march_30 - 1},  // 7 days less the hour skipped
                       {march_30, april_6 - 1},
                       {april_6, april_10_end}}));
    auto days = split_periods(whole, PeriodUnit::day);
    // 17 days of March and 10 of April. The assertion stops the test before the indexing below
    // could run past the end; index 14 is 29 March.
    ASSERT_EQ(days.size(), 27u);
    EXPECT_EQ(days[14].since, march_29);
    EXPECT_EQ(days[14].length(), 23 * hour);
    EXPECT_EQ(days[15].since, march_30);
    EXPECT_EQ(days[15].length(), day);
    // A period inside one day is that one piece.
    EXPECT_EQ(split_periods(Period{march_29 + 5, march_29 + 9}, PeriodUnit::month).size(), 1u);
}

// Hours are passed on without a range check, which the case with damaged hours relies on. Days not
// listed stay non-business days, as the case with an empty list shows by its total of 0.
siteconfig::SiteConfig site_with(int start_hour, int start_minute, int end_hour, int end_minute,
                                 std::initializer_list<int> days) {
    siteconfig::SiteConfig site;
    site.set_peak_start(
        {static_cast<std::int16_t>(start_hour), static_cast<std::int16_t>(start_minute), 0});
    site.set_peak_end(
        {static_cast<std::int16_t>(end_hour), static_cast<std::int16_t>(end_minute), 0});
    for (int d : days) site.set_peak_day(d, 1);
    return site;
}

// The days' starts, next midnights and hours of the cache against local_midnight and
// local_time (mktime) asked just before, day by day forwards and then backwards: zones whose
// summer time changes at 02:00 or 03:00, at midnight itself (a day without its midnight, a
// midnight twice: Havana, Santiago, Beirut), by half an hour (Lord Howe), a day left out
// (Apia, 2011-12-30), and Berlin in 1916, whose summer time began at 23:00 and ended at 01:00.
TEST(LocalDayStarts, GiveWhatMktimeGivesDayByDay) {
    struct Case {
        const char* zone;
        int first_year, last_year;
    };
    for (const Case& c :
         {Case{"UTC", 2011, 2012}, Case{"Europe/Berlin", 1916, 1917},
          Case{"Europe/Berlin", 2011, 2012}, Case{"America/Havana", 2011, 2012},
          Case{"America/Santiago", 2011, 2012}, Case{"Asia/Beirut", 2011, 2012},
          Case{"Australia/Lord_Howe", 2011, 2012}, Case{"Pacific/Apia", 2011, 2012}}) {
        ZoneGuard zone(c.zone);
        std::vector<std::int64_t> middles;  // a time in the middle of each day
        for (int y = c.first_year; y <= c.last_year; ++y)
            for (int m = 1; m <= 12; ++m)
                for (int d = 1; d <= days_in_month(y, m); ++d) {
                    auto from = local_midnight(y, m, d), to = local_midnight(y, m, d + 1);
                    if (from && to && *to > *from) middles.push_back(*from + (*to - *from) / 2);
                }
        std::vector<std::int64_t> order = middles;
        order.insert(order.end(), middles.rbegin(), middles.rend());
        LocalDayStarts days;
        for (std::int64_t t : order) {
            const std::time_t tt = static_cast<std::time_t>(t);
            std::tm tm{};
            ASSERT_NE(localtime_r(&tt, &tm), nullptr);
            const int y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
            const std::int64_t start = local_midnight(y, m, d).value_or(t);
            ASSERT_EQ(days.start_of(t), start) << c.zone << " " << y << "-" << m << "-" << d;
            const auto next = local_midnight(y, m, d + 1);
            ASSERT_EQ(days.next_after(start), next && *next > start ? *next : start + 86400)
                << c.zone << " " << y << "-" << m << "-" << d;
            for (int h : {0, 1, 8, 17, 23, 24}) {
                const auto want = local_time(y, m, d, h, 0, 0);
                ASSERT_EQ(days.hour_of(start, h), want)
                    << c.zone << " " << y << "-" << m << "-" << d << " " << h << ":00";
            }
            ASSERT_EQ(days.date_of(start).tm_wday, tm.tm_wday) << c.zone;
        }
    }
}

TEST(BusinessSpans, ThePeakRuleOfTheCostAnalysisInLocalTime) {
    ZoneGuard zone(cet);
    const int mon = siteconfig::monday, tue = siteconfig::tuesday, wed = siteconfig::wednesday,
              thu = siteconfig::thursday, fri = siteconfig::friday, sun = siteconfig::sunday;
    const Period week{march_23, march_30 + 3 * day - 1};  // Monday 23 to Wednesday 1 April
    // Only the hours count: 8:30 to 17:15 is 08:00:00 to 17:59:59.
    auto office = business_spans(week, site_with(8, 30, 17, 15, {mon, tue, wed, thu, fri}));
    // A Span, unlike a Period, ends before its end value. The end hour 17 counts in full, so each
    // day runs from 8 to 18 hours after midnight, ten hours in all, and the minutes 30 and 15
    // change nothing.
    std::vector<Span> expected;
    for (std::int64_t d :
         {march_23, march_23 + day, march_23 + 2 * day, march_23 + 3 * day, march_23 + 4 * day})
        expected.push_back(Span{d + 8 * hour, d + 18 * hour});
    // Counted from march_30 and not on from march_23, because the skipped hour would shift these
    // three days by one hour.
    for (std::int64_t d : {march_30, march_30 + day, march_30 + 2 * day})
        expected.push_back(Span{d + 8 * hour, d + 18 * hour});  // local hours in summer time too
    EXPECT_EQ(office, expected);

    struct Case {
        siteconfig::SiteConfig site;
        std::int64_t seconds;
    };
    // Both the start and the end hour count, so 9 to 9 is one hour, and hours that run backwards
    // do not wrap past midnight. On the Sunday of the change 01:00 to 04:00 lasts 7200 seconds,
    // since the clock jumps from 02:00 to 03:00.
    const Case cases[] = {
        {site_with(22, 0, 6, 0, {mon, tue, wed, thu, fri}), 0},  // start after end: none
        {site_with(8, 0, 17, 0, {}), 0},                         // no business day
        {site_with(9, 0, 9, 0, {mon}), hour},                    // one hour
        {site_with(-3, 0, 40, 0, {mon}), day},                   // damaged hours: the whole day
        {site_with(1, 0, 3, 0, {sun}), 2 * hour},  // 01:00 to 04:00 on the 23-hour Sunday
    };
    // Monday to Sunday, so each weekday occurs once and a case with a single business day totals
    // just that day.
    const Period one_week{march_23, march_30 - 1};
    for (const auto& c : cases) {
        std::int64_t total = 0;
        for (const auto& s : business_spans(one_week, c.site)) total += s.end - s.start;
        EXPECT_EQ(total, c.seconds) << c.site.peak_start().hour << "-" << c.site.peak_end().hour;
    }
    // A period that starts inside the hours takes only their rest.
    auto cut = business_spans(Period{march_23 + 17 * hour, march_23 + day - 1},
                              site_with(8, 0, 17, 0, {mon}));
    // The period begins at 17:00 and the end hour runs to 18:00, which leaves one hour.
    EXPECT_EQ(cut, (std::vector<Span>{{march_23 + 17 * hour, march_23 + 18 * hour}}));
}

// The times are narrowed to the 32 bits of the entry's fields, so they must stay below 2147483648.
// With 0 seconds the restore time equals the ABEND time: the entry names its server but adds no
// downtime.
Entry outage(const std::string& server, std::int64_t at, std::int64_t seconds) {
    Entry e;
    e.server = server;
    e.abend_time = static_cast<std::int32_t>(at);
    e.restore_time = static_cast<std::int32_t>(at + seconds);
    return e;
}

// Gives each test a history and a site file of its own under the Central European zone. A test may
// call set_site() again before it runs the command, as the file is read from the same directory.
class AvailabilityOptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The directory must exist before set_site() writes into it. The FS2 entry lies on 15
        // March, before the week of the tests, and makes that server appear in the results with
        // full availability.
        fs::create_directory(site_dir);
        // In the week of Monday 23 March: Wednesday 17:30-18:30 (half in the peak hours),
        // Thursday 07:50-08:10 (half in), Friday 12:00-12:05 (all in), Saturday 10:00-11:00
        // (not a business day); FS2 has nothing.
        write_file(history,
                   history_bytes({outage("FS1", march_23 + 2 * day + 17 * hour + 1800, hour),
                                  outage("FS1", march_23 + 3 * day + 7 * hour + 3000, 1200),
                                  outage("FS2", march_15, 0),
                                  outage("FS1", march_23 + 4 * day + 12 * hour, 300),
                                  outage("FS1", march_23 + 5 * day + 10 * hour, hour)}));
        set_site(site_with(8, 0, 17, 0,
                           {siteconfig::monday, siteconfig::tuesday, siteconfig::wednesday,
                            siteconfig::thursday, siteconfig::friday}));
    }
    void set_site(const siteconfig::SiteConfig& site) {
        write_file(site_dir / "VIGILOR.CFG",
                   std::vector<std::uint8_t>(site.bytes.begin(), site.bytes.end()));
    }
    // The --now of 30 April lies after every outage and keeps the results independent of the
    // clock. The test's own options go last, behind the command they belong to.
    CliResult availability(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--history",      history.string(), "--now",
                                         "2026-04-30",     "availability",   "--site",
                                         site_dir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_cli(args);
    }
    // Declared first, so the zone is set before SetUp runs and is given back after the other
    // members are gone.
    ZoneGuard zone{cet};
    vigilor::testing::TempDir dir;
    fs::path history = dir / "ABEND.HST";
    fs::path site_dir = dir / "site";
};

TEST_F(AvailabilityOptionsTest, BusinessHoursSplitADowntimeAtTheirEdges) {
    const std::vector<std::string> week = {"--since",    "2026-03-23", "--until",
                                           "2026-03-29", "--format",   "json"};
    auto plain = availability(week);
    ASSERT_EQ(plain.status, 0) << plain.err;
    auto j = json::parse(plain.out);
    // The --until day counts in full, so the period is seven local days, one of them 23 hours
    // long: 601200 seconds.
    EXPECT_EQ(j["period_seconds"], 7 * day - hour);  // the week of the change
    EXPECT_EQ(j["servers"][0]["downtime_in_period_seconds"], 3600 + 1200 + 300 + 3600);

    // The same period with one option more, so a difference in the results comes from the business
    // hours alone.
    std::vector<std::string> business = week;
    business.push_back("--business-hours");
    auto r = availability(business);
    ASSERT_EQ(r.status, 0) << r.err;
    j = json::parse(r.out);
    EXPECT_EQ(j["business_hours"], true);
    // Five business days from 08:00 to 18:00 give 180000 seconds, the divisor of the availability
    // below in place of the 601200 of the whole week.
    EXPECT_EQ(j["business_hours_seconds"], 5 * 10 * hour);
    // 17:30-18:00 of the first, 08:00-08:10 of the second, all of the third, none of the fourth.
    EXPECT_EQ(j["servers"][0]["server"], "FS1");
    EXPECT_EQ(j["servers"][0]["downtime_in_period_seconds"], 1800 + 600 + 300);
    EXPECT_DOUBLE_EQ(j["servers"][0]["availability"].get<double>(), 1.0 - 2700.0 / 180000.0);
    EXPECT_EQ(j["servers"][0]["abends"], 4);  // every ABEND of the period still counts
    EXPECT_EQ(j["servers"][1]["availability"], 1.0);
}

// Within business hours the downtime availability is computed from and its mean over the
// counted ABENDs stand beside the whole day's, in every format; without the option nothing of
// them is written.
TEST_F(AvailabilityOptionsTest, TheBusinessHoursDowntimeAndMttrStandBesideTheWholeDays) {
    const std::vector<std::string> week = {"--since", "2026-03-23", "--until", "2026-03-29",
                                           "--business-hours"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = week;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // FS1: 1800 + 600 + 300 seconds within the hours over 4 ABENDs (8700 over the whole day).
    auto j = json::parse(availability(with({"--format", "json"})).out);
    const auto& fs1 = j["servers"][0];
    EXPECT_EQ(fs1["downtime_seconds"], 8700);
    EXPECT_EQ(fs1["business_downtime_seconds"], 2700);
    EXPECT_DOUBLE_EQ(fs1["mttr_seconds"].get<double>(), 2175.0);
    EXPECT_DOUBLE_EQ(fs1["business_mttr_seconds"].get<double>(), 675.0);
    EXPECT_TRUE(j["servers"][1]["business_mttr_seconds"].is_null());  // FS2: no ABEND
    EXPECT_DOUBLE_EQ(j["total"]["business_mttr_seconds"].get<double>(), 675.0);

    auto csv = read_csv(availability(with({"--format", "csv"})).out).value();
    ASSERT_EQ(csv.size(), 4u);
    const auto column = [&](const std::string& name) {
        auto at = std::find(csv[0].begin(), csv[0].end(), name);
        EXPECT_NE(at, csv[0].end()) << name;
        return static_cast<std::size_t>(at - csv[0].begin());
    };
    EXPECT_EQ(csv[1][column("business_downtime_seconds")], "2700");
    EXPECT_EQ(csv[1][column("business_mttr_seconds")], "675.0");
    EXPECT_EQ(csv[2][column("business_mttr_seconds")], "");

    auto text = availability(with({})).out;
    EXPECT_NE(text.find(" ABENDS    DOWNTIME  BH DOWNTIME  AVAILABILITY        MTTR     BH MTTR  "
                        "        MTBF  PER MONTH  SERVER\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("      4      2h 25m      45m 00s      98.5000%     36m 15s     11m 15s  "),
              std::string::npos)
        << text;
    // Per period too: Friday holds 300 seconds of them, the Saturday none.
    auto by_day = json::parse(availability(with({"--by", "day", "--format", "json"})).out);
    EXPECT_EQ(by_day["periods"][4]["servers"][0]["business_downtime_seconds"], 300);
    EXPECT_DOUBLE_EQ(by_day["periods"][4]["servers"][0]["business_mttr_seconds"].get<double>(),
                     300.0);
    EXPECT_DOUBLE_EQ(by_day["periods"][5]["servers"][0]["business_mttr_seconds"].get<double>(),
                     0.0);

    for (const char* format : {"text", "csv", "json"}) {
        auto plain = availability({"--since", "2026-03-23", "--format", format}).out;
        EXPECT_EQ(plain.find("business"), std::string::npos) << format;
        EXPECT_EQ(plain.find("BH "), std::string::npos) << format;
    }
}

TEST_F(AvailabilityOptionsTest, ATargetIsMetOrMissedAndAMissExitsThree) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> words;  // FS1, FS2, total, per period
    };
    // FS1 over the week: 1 - 8700 / 601200 = 98.55%; FS2 100%; the total 99.28%.
    const std::vector<std::string> week = {"--since",    "2026-03-23", "--until",
                                           "2026-03-29", "--format",   "csv"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = week;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const Case cases[] = {
        {with({"--slo", "98"}), 0, {"met", "met", "met"}},
        {with({"--slo", "99"}), 3, {"missed", "met", "met"}},
        {with({"--slo", "99.5"}), 3, {"missed", "met", "missed"}},
        {with({"--slo", "100"}), 3, {"missed", "met", "missed"}},
        // Within the business hours FS1 is 1 - 2700 / 180000 = 98.5% available.
        {with({"--slo", "98.5", "--business-hours"}), 0, {"met", "met", "met"}},
        {with({"--slo", "98.6", "--business-hours"}), 3, {"missed", "met", "met"}},
        {with({"--slo", "99.9", "--by", "day"}), 3, {}},
        {with({}), 0, {}},
    };
    for (const auto& c : cases) {
        auto r = availability(c.args);
        EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args) << r.err;
        if (c.words.empty()) continue;
        std::vector<std::string> got;
        std::istringstream lines(r.out);
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line.substr(line.rfind(',') + 1), "slo\r");
        while (std::getline(lines, line)) got.push_back(line.substr(line.rfind(',') + 1));
        std::vector<std::string> expected;
        for (const auto& w : c.words) expected.push_back(w + "\r");
        EXPECT_EQ(got, expected) << ::testing::PrintToString(c.args);
    }
    EXPECT_EQ(availability(with({"--by", "year"})).status, 2);
}

// A target is a plain decimal number above 0 and at most 100; anything else is a usage error
// that names the value, not a check that passes without a target.
TEST_F(AvailabilityOptionsTest, ATargetThatIsNoPercentIsAUsageError) {
    struct Case {
        const char* slo;
        const char* reason;
    };
    const Case cases[] = {
        {"nan", "is not a number"},   {"0x10", "is not a number"}, {"1e2", "is not a number"},
        {"inf", "is not a number"},   {"", "is not a number"},     {"-0", "is out of range"},
        {"9.9.9", "is not a number"}, {" 99", "is not a number"},  {"0", "is out of range"},
        {"0.0", "is out of range"},   {"-1", "is out of range"},   {"100.0001", "is out of range"},
        {"101", "is out of range"},
    };
    for (const auto& c : cases) {
        auto r = availability({"--slo", c.slo});
        EXPECT_EQ(r.status, 2) << c.slo << r.err;
        EXPECT_EQ(r.out, "") << c.slo;
        EXPECT_NE(r.err.find(std::string("--slo: \"") + c.slo + "\" " + c.reason),
                  std::string::npos)
            << r.err;
    }
    for (const char* slo : {"100", "0.001", ".5", "99.", "+99.9"})
        EXPECT_NE(availability({"--slo", slo}).status, 2) << slo;
}

TEST_F(AvailabilityOptionsTest, NoBusinessHoursAtAllIsNotApplicable) {
    set_site(site_with(22, 0, 6, 0, {siteconfig::monday}));  // read as "every entry non-peak"
    auto r = availability(
        {"--since", "2026-03-23", "--until", "2026-03-29", "--business-hours", "--slo", "99.9"});
    // A figure without a value has not met the target.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.out.find("business hours none"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("         n/a"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("missed"), std::string::npos) << r.out;
    auto j = json::parse(availability({"--since", "2026-03-23", "--until", "2026-03-29",
                                       "--business-hours", "--format", "json"})
                             .out);
    EXPECT_TRUE(j["servers"][0]["availability"].is_null());
    EXPECT_EQ(j["business_hours_seconds"], 0);

    fs::remove(site_dir / "VIGILOR.CFG");
    auto missing = availability({"--business-hours"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("VIGILOR.CFG"), std::string::npos) << missing.err;
}

// A site file whose business hours cannot be read is an error with the reason, not a site
// without business hours: a short file reads as zeros, which is "none".
TEST_F(AvailabilityOptionsTest, ASiteFileThatIsShortOrDamagedIsAnErrorUnderBusinessHours) {
    auto good = site_with(8, 0, 17, 0, {siteconfig::monday});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    auto with = [&](std::size_t offset, std::uint8_t value) {
        std::vector<std::uint8_t> b(good.bytes.begin(), good.bytes.end());
        b[offset] = value;
        return b;
    };
    const Case cases[] = {
        {"empty", {}, "short: 0 of 142 bytes"},
        {"short", std::vector<std::uint8_t>(good.bytes.begin(), good.bytes.begin() + 120),
         "short: 120 of 142 bytes"},
        {"peak start hour 25", with(siteconfig::peak_start_offset, 25),
         "damaged: the peak start 25:0:0"},
        {"peak end minute 75", with(siteconfig::peak_end_offset + 2, 75),
         "damaged: the peak end 17:75:0"},
        {"Tuesday byte 0xFF", with(siteconfig::peak_days_offset + siteconfig::tuesday, 0xff),
         "damaged: the peak-day byte of Tuesday is 255, not 0 or 1"},
    };
    for (const auto& c : cases) {
        write_file(site_dir / "VIGILOR.CFG", c.bytes);
        auto r = availability({"--business-hours"});
        EXPECT_EQ(r.status, 1) << c.what << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find("VIGILOR.CFG: " + std::string(c.reason)), std::string::npos)
            << c.what << ": " << r.err;
        // Without the option the site file is not read.
        EXPECT_EQ(availability({}).status, 0) << c.what;
    }
    // A usage error comes before the site file.
    EXPECT_EQ(availability({"--business-hours", "--since", "soon"}).status, 2);
}

TEST_F(AvailabilityOptionsTest, ByMonthAcrossTheChangeMatchesItsGoldenFiles) {
    for (const char* format : {"text", "csv", "json"}) {
        auto r = availability({"--since", "2026-03", "--until", "2026-04", "--by", "month", "--slo",
                               "99.7", "--format", format});
        // FS1 misses the target in March: 8700 seconds down out of 2674800 leave 99.67%, just
        // under 99.7. One missed period is enough for status 3, although April has no outage.
        EXPECT_EQ(r.status, 3) << r.err;
        expect_golden(r.out, std::string("availability_by_month.") + format);
    }
    auto j = json::parse(availability({"--since", "2026-03", "--until", "2026-04", "--by", "month",
                                       "--format", "json"})
                             .out);
    ASSERT_EQ(j["periods"].size(), 2u);
    EXPECT_EQ(j["by"], "month");
    // Each bound carries the offset valid at that moment, so the March piece begins at +01:00 and
    // ends at +02:00.
    EXPECT_EQ(j["periods"][0]["since"], "2026-03-01T00:00:00+01:00");
    EXPECT_EQ(j["periods"][0]["until"], "2026-03-31T23:59:59+02:00");
    EXPECT_EQ(j["periods"][0]["period_seconds"], 31 * day - hour);
    EXPECT_EQ(j["periods"][1]["since"], "2026-04-01T00:00:00+02:00");
    EXPECT_EQ(j["periods"][1]["servers"][0]["abends"], 0);  // FS1 has none in April
}

// Bounds outside the 32-bit range are taken as its ends (no ABEND lies outside it); periods of
// a unit are then cut to the ABENDs within the bounds instead of running through every empty
// day from 1901 to 2038.
TEST_F(AvailabilityOptionsTest, BoundsOutsideTheRangeAreItsEndsAndPeriodsKeepToTheAbends) {
    auto whole = availability(
        {"--since", "1900-01-01", "--until", "2100-01-01", "--slo", "99", "--format", "json"});
    EXPECT_EQ(whole.status, 0) << whole.err;
    auto j = json::parse(whole.out);
    EXPECT_EQ(j["since_seconds"], INT32_MIN);
    EXPECT_EQ(j["until_seconds"], INT32_MAX);
    EXPECT_EQ(j["period_seconds"], 1LL << 32);

    struct Case {
        std::vector<std::string> args;
        std::int64_t first_since, last_until;
        std::size_t periods;
        int abends;  // over all periods
    };
    const std::int64_t last_outage_end = march_23 + 5 * day + 11 * hour;
    const Case cases[] = {
        {{"--since", "1900-01-01", "--until", "2100-01-01", "--by", "day"},
         march_15,
         last_outage_end,
         14,
         5},
        {{"--since", "-10000000d", "--until", "9999-12-31", "--by", "week"},
         march_15,
         last_outage_end,
         3,
         5},
        // A bound within the range stays where it is.
        {{"--since", "2026-03-20", "--until", "9999-12-31", "--by", "day"},
         march_16 + 4 * day,
         last_outage_end,
         9,
         4},
        {{"--since", "1900-01", "--until", "2026-04-10", "--by", "month"},
         march_15,
         april_10_end,
         2,
         5},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--format", "json"});
        auto r = availability(args);
        ASSERT_EQ(r.status, 0) << ::testing::PrintToString(c.args) << r.err;
        auto periods = json::parse(r.out)["periods"];
        ASSERT_EQ(periods.size(), c.periods) << ::testing::PrintToString(c.args);
        EXPECT_EQ(periods.front()["since_seconds"], c.first_since);
        EXPECT_EQ(periods.back()["until_seconds"], c.last_until);
        int abends = 0;
        for (const auto& p : periods) abends += p["total"]["abends"].get<int>();
        EXPECT_EQ(abends, c.abends) << ::testing::PrintToString(c.args);
    }
}

// The periods are handed over one at a time as they are made, in order, and the walk stops
// when the reader says so: every day of the whole 32-bit range is reached without a list of
// them, and memory holds the entries alone.
// ABENDs before 1970 (negative times) count within business hours too, with and without a
// unit: the figures without a unit kept their ABENDs under the unit of time 0, which a period
// ending before 1970 never reached.
TEST(PeriodTally, AbendsBefore1970CountWithinBusinessHours) {
    ZoneGuard zone("UTC0");
    std::vector<ListedEntry> entries(3);
    const std::int32_t times[] = {-5 * 86400 + 3600, -2 * 86400 + 7200, -3600};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].entry.record.server_name = "FS1";
        entries[i].entry.record.abend_time = times[i];
        entries[i].entry.record.restore_time = times[i] + 600;
    }
    const auto always = site_with(
        0, 0, 23, 59,
        {siteconfig::sunday, siteconfig::monday, siteconfig::tuesday, siteconfig::wednesday,
         siteconfig::thursday, siteconfig::friday, siteconfig::saturday});
    const PeriodBounds before{-10 * 86400, -1, 0};
    for (const auto& unit : {std::optional<PeriodUnit>(), std::optional(PeriodUnit::day)}) {
        std::int64_t abends = 0, downtime = 0;
        availability_by_period(entries, {}, before, unit, &always,
                               [&](const AvailabilityReport& r) {
                                   abends += r.total.abends;
                                   downtime += r.total.downtime_in_period_seconds;
                                   return true;
                               });
        EXPECT_EQ(abends, 3) << (unit ? "by day" : "whole period");
        EXPECT_EQ(downtime, 3 * 600) << (unit ? "by day" : "whole period");
    }
}

TEST(AvailabilityByPeriod, PeriodsComeOneAtATimeAcrossTheWholeRange) {
    ZoneGuard zone("UTC0");
    std::vector<ListedEntry> entries(1);
    entries[0].entry.record.server_name = "FS1";
    entries[0].entry.record.abend_time = 86400 + 3600;
    entries[0].entry.record.restore_time = 2 * 86400 + 3600;  // into the next day
    const PeriodBounds range{earliest_abend_time, latest_abend_time, 0};
    std::int64_t days = 0, next_since = earliest_abend_time, abends = 0, downtime = 0;
    availability_by_period(entries, {}, range, PeriodUnit::day, nullptr,
                           [&](const AvailabilityReport& r) {
                               EXPECT_EQ(r.period->since, next_since);
                               next_since = r.period->until + 1;
                               abends += r.total.abends;
                               downtime += r.total.downtime_in_period_seconds;
                               ++days;
                               return true;
                           });
    EXPECT_EQ(days, 49712);  // 1901-12-13 to 2038-01-19
    EXPECT_EQ(next_since, latest_abend_time + 1);
    EXPECT_EQ(abends, 1);
    EXPECT_EQ(downtime, 86400);
    std::int64_t seen = 0;
    availability_by_period(entries, {}, range, PeriodUnit::month, nullptr,
                           [&](const AvailabilityReport&) { return ++seen < 3; });
    EXPECT_EQ(seen, 3);
}

// The walk keeps per server only its counts per unit and its merged outages. Each period's
// figures are those of a tally over every entry for that period alone (the plain tally, or
// within business hours the tally of that period without a unit): in zones whose summer
// time changes at 02:00, at midnight (so some days have no 00:00) and not at all, with
// outages that overlap, run across periods, come out of time order or have a restore time
// before their ABEND, over two files, with and without bounds, business hours and a unit.
TEST(PeriodTally, EachPeriodIsATallyOfEveryEntryForItAlone) {
    std::vector<ListedEntry> entries;
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int i = 0; i < 300; ++i) {
        ListedEntry l;
        l.file = next(2);
        l.entry.index = i;
        l.entry.record.server_name = std::string("FS") + static_cast<char>('1' + next(3));
        // Mostly in time order over ten weeks from 1 March, a few stepping back.
        std::int64_t at = march_15 - 14 * day + i * (70 * day / 300) + next(6 * hour);
        if (next(10) == 0) at -= next(20 * day);
        std::int64_t length = next(5) == 0 ? next(3 * day) : next(4 * hour);
        if (next(25) == 0) length = -static_cast<std::int64_t>(next(hour));
        l.entry.record.abend_time = static_cast<std::int32_t>(at);
        l.entry.record.restore_time = static_cast<std::int32_t>(at + length);
        entries.push_back(l);
    }
    const std::vector<std::string> files = {"a.hst", "b.hst"};
    const auto office = site_with(8, 0, 17, 0,
                                  {siteconfig::monday, siteconfig::tuesday, siteconfig::wednesday,
                                   siteconfig::thursday, siteconfig::friday, siteconfig::sunday});
    struct Bounds {
        const char* what;
        PeriodBounds bounds;
        // No period can be made (with a unit, or at all): one report says so, figures of the
        // whole bounds as without business hours.
        bool none_by_unit = false, none = false;
    };
    const Bounds bounds[] = {
        {"since and until", {march_16, april_10_end, april_10_end}},
        {"no bounds", {std::nullopt, std::nullopt, april_10_end + 20 * day}},
        {"until only, before some ABENDs", {std::nullopt, march_29 + 5 * hour, april_10_end}},
        {"cut bounds", {earliest_abend_time, latest_abend_time, april_10_end, true, true}},
        {"since after until", {april_6, march_16, april_10_end}, true, true},
        {"cut since, until before every ABEND",
         {earliest_abend_time, march_15 - 40 * day, april_10_end, true, false},
         true},
        {"since after every ABEND",
         {april_10_end + 30 * day, std::nullopt, april_10_end + 40 * day}},
    };
    const std::optional<PeriodUnit> units[] = {std::nullopt, PeriodUnit::day, PeriodUnit::week,
                                               PeriodUnit::month};
    for (const char* tz : {cet, "<-03>3<-02>,M10.1.0/0,M2.3.0/0", "UTC0"}) {
        ZoneGuard zone(tz);
        for (const auto& b : bounds)
            for (const auto& unit : units)
                for (const siteconfig::SiteConfig* site :
                     {static_cast<const siteconfig::SiteConfig*>(nullptr), &office}) {
                    const std::string what = std::string(tz) + ", " + b.what + ", unit " +
                                             std::to_string(unit ? static_cast<int>(*unit) : -1) +
                                             (site ? ", business hours" : "");
                    std::optional<std::int64_t> next_since;
                    std::size_t periods = 0;
                    availability_by_period(
                        entries, files, b.bounds, unit, site, [&](const AvailabilityReport& r) {
                            ++periods;
                            std::optional<AvailabilityReport> expected;
                            if (b.none || (unit && b.none_by_unit)) {
                                AvailabilityTally all(b.bounds.since, b.bounds.until, b.bounds.now);
                                for (const auto& l : entries) all.add(l.entry, files[l.file]);
                                expected = all.finish();
                            } else {
                                const Period& p = *r.period;
                                if (next_since) {
                                    EXPECT_EQ(p.since, *next_since) << what;
                                }
                                next_since = p.until + 1;
                                if (site) {
                                    // The period alone, within the business hours.
                                    availability_by_period(
                                        entries, files,
                                        PeriodBounds{p.since, p.until, b.bounds.now}, std::nullopt,
                                        site, [&](const AvailabilityReport& whole) {
                                            expected = whole;
                                            return true;
                                        });
                                } else {
                                    AvailabilityTally one(p.since, p.until, b.bounds.now);
                                    for (const auto& l : entries) one.add(l.entry, files[l.file]);
                                    expected = one.finish();
                                }
                            }
                            AvailabilityStyle style;
                            style.business_hours = site != nullptr;
                            EXPECT_EQ(format_availability(r, OutputFormat::json, style),
                                      format_availability(*expected, OutputFormat::json, style))
                                << what << ", period " << periods;
                            return true;
                        });
                    EXPECT_GE(periods, 1u) << what;
                    if (tz == cet && unit == PeriodUnit::day && b.bounds.since == march_16) {
                        EXPECT_EQ(periods, 26u) << what;
                    }
                }
    }
}

// The figures of the JSON output are written without the JSON library; they must read exactly
// as its dump of a double: the shortest digits that read back, its exponent form, null for a
// value that is not finite.
TEST(JsonNumber, WritesWhatTheLibraryWrites) {
    std::vector<double> values = {
        0.0,          -0.0,     1.0,      0.1,  1.0 / 3.0, 2.0 / 3.0,
        1e-4,         1e-5,     0.000123, 99.9, 2629746.0, 1e15,
        1e16,         1e17,     1.5e300,  -1.5, 5e-324,    1.7976931348623157e308,
        123456.5,     0.999999, 4.35e-7,  1e21, -1e-300,   9007199254740993.0,
        std::nan(""), HUGE_VAL, -HUGE_VAL};
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(std::bit_cast<double>(random()));
        values.push_back(1.0 - static_cast<double>(random() % 100000) / 8640000.0);  // availability
    }
    for (double value : values) {
        std::string got;
        append_json_number(got, value);
        ASSERT_EQ(got, nlohmann::ordered_json(value).dump()) << value;
    }
    std::string none;
    append_json_number(none, std::nullopt);
    EXPECT_EQ(none, "null");
}

// The JSON of the figures is laid out by hand as the library's dump(2) lays out the same
// members: one report and periods, with and without a period, servers, files, business hours,
// a target and costs; texts that need escaping.
TEST(AvailabilityJson, IsTheLibrarysDumpOfTheSameMembers) {
    using nlohmann::ordered_json;
    const auto number = [](const std::optional<double>& v) {
        return v ? ordered_json(*v) : ordered_json(nullptr);
    };
    const auto figures = [&](const AvailabilityFigures& f, bool with_server,
                             const AvailabilityStyle& style) {
        ordered_json j;
        if (with_server && !f.file.empty()) j["file"] = f.file;
        if (with_server) j["server"] = platform::cp437_to_utf8(f.server);
        j["abends"] = f.abends;
        j["downtime_seconds"] = f.downtime_seconds;
        j["downtime_in_period_seconds"] = f.downtime_in_period_seconds;
        j["availability"] = number(f.availability);
        j["mttr_seconds"] = number(f.mttr_seconds);
        if (style.business_hours) {
            j["business_downtime_seconds"] = f.downtime_in_period_seconds;
            j["business_mttr_seconds"] = number(f.business_mttr_seconds);
        }
        j["mtbf_seconds"] = number(f.mtbf_seconds);
        j["abends_per_month"] = number(f.abends_per_month);
        if (style.slo_percent) {
            auto met = meets_slo(f.availability, *style.slo_percent);
            j["slo"] = met ? ordered_json(*met ? "met" : "missed") : ordered_json(nullptr);
        }
        if (style.cost) {
            if (f.cost) {
                j["cost"]["actual"] = number(two_decimals(f.cost->actual()));
                j["cost"]["estimated"] = number(two_decimals(f.cost->estimated()));
                j["cost"]["savings"] = number(two_decimals(f.cost->savings()));
            } else {
                j["cost"] = nullptr;
            }
        }
        return j;
    };
    const auto report_json = [&](const AvailabilityReport& r, const AvailabilityStyle& style) {
        ordered_json j;
        if (r.period) {
            j["since"] = iso8601_local(r.period->since);
            j["since_seconds"] = r.period->since;
            j["until"] = iso8601_local(r.period->until);
            j["until_seconds"] = r.period->until;
            j["period_seconds"] = r.period->length();
        } else {
            j["since"] = j["since_seconds"] = j["until"] = j["until_seconds"] =
                j["period_seconds"] = nullptr;
        }
        if (style.business_hours)
            j["business_hours_seconds"] =
                r.counted_seconds ? ordered_json(*r.counted_seconds) : ordered_json(nullptr);
        j["servers"] = ordered_json::array();
        for (const auto& f : r.servers) j["servers"].push_back(figures(f, true, style));
        j["total"] = figures(r.total, false, style);
        j["total"]["server_count"] = r.servers.size();
        return j;
    };
    const auto targets = [](ordered_json& j, const AvailabilityStyle& style) {
        if (style.slo_percent) j["slo_percent"] = *style.slo_percent;
        if (style.business_hours) j["business_hours"] = true;
    };
    ZoneGuard zone(cet);
    AvailabilityFigures fs1;
    fs1.server = "FS\"1\\";
    fs1.file = "a \"b\"\\c\td.hst";
    fs1.abends = 3;
    fs1.downtime_seconds = 7200;
    fs1.downtime_in_period_seconds = 3600;
    fs1.availability = 1.0 - 3600.0 / 86400.0;
    fs1.mttr_seconds = 2400.0;
    fs1.mtbf_seconds = 1.0 / 3.0;
    fs1.abends_per_month = 91.3;
    fs1.business_mttr_seconds = 1200.0;
    fs1.cost = reports::DowntimeCost{};
    AvailabilityFigures fs2;
    fs2.server = "\x80\x9A SERVER";
    fs2.file = "b.hst";
    AvailabilityReport two_servers{Period{1773270000, 1773356399}, 28800, {fs1, fs2}, fs1};
    two_servers.total.server = "";
    two_servers.total.file = "";
    const AvailabilityReport& two = two_servers;
    const AvailabilityReport none{std::nullopt, std::nullopt, {fs2}, fs2};
    const AvailabilityReport empty{Period{1773270000, 1773270000}, std::nullopt, {}, {}};
    AvailabilityStyle plain, business, target, costed, all;
    business.business_hours = true;
    target.slo_percent = 99.9;
    costed.cost = true;
    all.business_hours = true;
    all.slo_percent = 95.0;
    for (const AvailabilityStyle* style : {&plain, &business, &target, &costed, &all})
        for (const AvailabilityReport* r : {&two, &none, &empty}) {
            ordered_json one = report_json(*r, *style);
            targets(one, *style);
            EXPECT_EQ(format_availability(*r, OutputFormat::json, *style), one.dump(2) + "\n");
        }
    for (const AvailabilityStyle* style : {&plain, &business, &all}) {
        ordered_json periods;
        periods["by"] = "day";
        targets(periods, *style);
        periods["periods"] = ordered_json::array();
        EXPECT_EQ(format_availability_periods({}, "day", OutputFormat::json, *style),
                  periods.dump(2) + "\n");
        for (const AvailabilityReport* r : {&two, &none, &empty})
            periods["periods"].push_back(report_json(*r, *style));
        EXPECT_EQ(
            format_availability_periods({two, none, empty}, "day", OutputFormat::json, *style),
            periods.dump(2) + "\n");
    }
}

// A history file's name that is not UTF-8 (a host path may hold any byte) stands in the JSON
// as its bytes, as list writes it, instead of ending the run as the JSON library's dump did.
TEST(AvailabilityJson, AFileNameThatIsNotUtf8IsWrittenAsItsBytes) {
    AvailabilityFigures f;
    f.server = "FS1";
    f.file = "bad\xff\x80.hst";
    const AvailabilityReport r{Period{0, 86399}, std::nullopt, {f}, {}};
    for (const std::string& out : {format_availability(r, OutputFormat::json, {}),
                                   format_availability_periods({r}, "day", OutputFormat::json, {})})
        EXPECT_NE(out.find("\"file\": \"bad\xff\x80.hst\",\n"), std::string::npos) << out;
}

TEST(FormatSpan, TheTwoLargestUnitsToTheSecond) {
    // The seconds are rounded first, so 59.6 becomes a full minute, but what lies below the second
    // unit is dropped: 5h 2m 59s stays 5h 02m. The second unit has two digits, days are the
    // largest unit, and negative or NaN input gives 0s.
    const std::pair<double, const char*> cases[] = {
        {0, "0s"},
        {59.4, "59s"},
        {59.6, "1m 00s"},
        {61, "1m 01s"},
        {3599, "59m 59s"},
        {3600, "1h 00m"},
        {5 * 3600 + 2 * 60 + 59, "5h 02m"},
        {86399, "23h 59m"},
        {86400, "1d 00h"},
        {3 * 86400 + 4 * 3600 + 3599, "3d 04h"},
        {4000.0 * 86400, "4000d 00h"},
        {-5, "0s"},
        {std::nan(""), "0s"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(format_span(seconds), text) << seconds;
}

// The figures of the rows are written without printf; they must read exactly as its "%.*f".
TEST(AppendFixed, WritesWhatPrintfWrites) {
    const double values[] = {0.0,       -0.0,      100.0,        99.99995,     0.5,
                             1.5,       2.5,       0.125,        0.0625,       1.00005,
                             0.9999995, -0.25,     -1234.56789,  1e-7,         123456789.123456,
                             9.2e18,    1e300,     -1e300,       4.9e-324,     0.15,
                             2.675,     1.0 / 3.0, 99.999949999, std::nan(""), HUGE_VAL,
                             -HUGE_VAL};
    for (double value : values)
        for (int decimals : {0, 1, 4, 6}) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            std::string got = "x";
            append_fixed(got, value, decimals);
            EXPECT_EQ(got, std::string("x") + expected) << value << " with " << decimals;
        }
}

// The same over values of every magnitude the figures take and the ties between two digits
// (odd multiples of a power of two, which printf rounds to the even digit), with 0 to 9
// decimals, against printf.
TEST(AppendFixed, WritesWhatPrintfWritesAcrossMagnitudes) {
    std::mt19937_64 random(22);
    std::vector<double> values;
    for (int i = 0; i < 4000; ++i) {
        const double unit = std::ldexp(1.0, static_cast<int>(random() % 100) - 60);
        values.push_back(static_cast<double>(random() % 1000000) * unit);
        values.push_back(-static_cast<double>(random() % 1000) / 1024.0);
        values.push_back(std::bit_cast<double>(random() >> 2));  // any double below 2
    }
    for (double tie : {0.5, 0.25, 0.125, 0.375, 2.5, 1e15 + 0.5, 4503599627370495.5})
        values.push_back(tie);
    values.push_back(9007199254740991.0);
    values.push_back(9007199254740992.0);
    for (double value : values)
        for (int decimals = 0; decimals <= 9; ++decimals) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            std::string got;
            append_fixed(got, value, decimals);
            ASSERT_EQ(got, expected) << value << " with " << decimals;
        }
}

}  // namespace
}  // namespace vigilor::cli
