/*
 * Checks the date readers, the clamp to the history's time range and the ISO writer against tables
 * of texts and the seconds they stand for. Results depend on the local time zone, so a ZoneGuard
 * with a POSIX zone rule is set up before the first call of a test. parse_local_date takes a whole
 * date with an optional time; parse_date_option also takes words, spans, months and a blank in
 * place of the T. It counts from a clock handed in, so the day the tests run on does not matter.
 * The last test feeds the writer's text back to the reader.
 */
#include "cli/calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/cli/zone_guard.h"

namespace vigilor::cli {
namespace {

using testing::ZoneGuard;

// An empty expected means that the text must be refused. The edge matters where the text leaves a
// part out: it picks the first or the last second of the day or minute named.
struct DateCase {
    const char* text;
    DayEdge edge;
    std::optional<std::int64_t> expected;
};

// The minute 04:21 starts at 1797999660 and its end edge adds 59, giving 1797999719; 04:21:39
// names a single second, so its end edge adds nothing. -1 is a real time, one second before 1970,
// which is why a refusal is an empty optional and not a number.
TEST(ParseLocalDate, FormsAndLimitsInUtc) {
    ZoneGuard zone("UTC0");
    const DateCase cases[] = {
        {"2026-12-23", DayEdge::start, 1797984000},
        {"2026-12-23", DayEdge::end, 1797984000 + 86399},
        {"2026-12-23T04:21", DayEdge::start, 1797999660},
        {"2026-12-23T04:21", DayEdge::end, 1797999719},
        {"2026-12-23T04:21:39", DayEdge::end, 1797999699},
        {"1970-01-01", DayEdge::start, 0},
        {"1969-12-31T23:59:59", DayEdge::start, -1},
        {"2024-02-29", DayEdge::start, 1709164800},
        {"2040-01-01", DayEdge::start, 2208988800},  // past 2038: the period may reach there
        {"2026-02-29", DayEdge::start, std::nullopt},
        {"2026-04-31", DayEdge::start, std::nullopt},
        {"2026-13-01", DayEdge::start, std::nullopt},
        {"2026-00-10", DayEdge::start, std::nullopt},
        {"2026-12-23T24:00", DayEdge::start, std::nullopt},
        {"2026-12-23T12:60", DayEdge::start, std::nullopt},
        {"2026-12-23T12:00:60", DayEdge::start, std::nullopt},
        {"2026-12-23 12:00", DayEdge::start, std::nullopt},
        {"2026-12-3", DayEdge::start, std::nullopt},
        {"26-12-23", DayEdge::start, std::nullopt},
        {"2026-12-23T", DayEdge::start, std::nullopt},
        {"2026-12-23T1:00", DayEdge::start, std::nullopt},
        {"+026-12-23", DayEdge::start, std::nullopt},
        {"", DayEdge::start, std::nullopt},
        {"yesterday", DayEdge::start, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_local_date(c.text, c.edge), c.expected) << c.text;
}

// A POSIX rule counts hours west of UTC as positive, so EST5 is five hours behind: the December
// time adds 5 hours to reach UTC and the July one, in summer time, adds 4.
TEST(ParseLocalDate, ReadsTheLocalTimeOfTheZone) {
    ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(parse_local_date("2026-12-23T04:21:39", DayEdge::start), 1797999699 + 5 * 3600);
    EXPECT_EQ(parse_local_date("2026-07-01T00:00", DayEdge::start), 1782864000 + 4 * 3600);
}

struct OptionCase {
    const char* text;
    DayEdge edge;
    std::optional<std::int64_t> expected;
};

// The run's clock of these cases: Wednesday 2026-12-23 04:21:39 UTC.
constexpr std::int64_t clock_now = 1797999699;
// Midnight before clock_now: 1797999699 - 1797984000 = 15699 seconds, which is 4:21:39.
constexpr std::int64_t today_utc = 1797984000;

// Spans take up to nine digits here and ten are refused. Words and units are matched in lower case
// with nothing before or after them, and exactly one blank may stand for the T. A month's end edge
// is its last second: 1798761599 - 1796083200 + 1 is 31 whole days.
TEST(ParseDateOption, WordsSpansMonthsAndTheBlankFormInUtc) {
    ZoneGuard zone("UTC0");
    const OptionCase cases[] = {
        {"now", DayEdge::start, clock_now},
        {"now", DayEdge::end, clock_now},
        {"today", DayEdge::start, today_utc},
        {"today", DayEdge::end, today_utc + 86399},
        {"yesterday", DayEdge::start, today_utc - 86400},
        {"yesterday", DayEdge::end, today_utc - 1},
        {"-7d", DayEdge::start, clock_now - 7 * 86400},
        {"-7d", DayEdge::end, clock_now - 7 * 86400},  // a span is a second, not a day
        {"-12h", DayEdge::start, clock_now - 12 * 3600},
        {"-30min", DayEdge::end, clock_now - 1800},
        {"-0d", DayEdge::start, clock_now},
        {"-999999999min", DayEdge::start, clock_now - 999999999LL * 60},
        {"2026-12", DayEdge::start, 1796083200},
        {"2026-12", DayEdge::end, 1798761599},
        {"2024-02", DayEdge::end, 1709251199},  // a leap February
        {"2024-02", DayEdge::start, 1706745600},
        {"2026-12-23 04:21", DayEdge::start, 1797999660},
        {"2026-12-23 04:21", DayEdge::end, 1797999719},
        {"2026-12-23 04:21:39", DayEdge::start, clock_now},
        {"2026-12-23", DayEdge::end, today_utc + 86399},  // the older forms still read so
        {"2026-12-23T04:21:39", DayEdge::start, clock_now},
        {"-7", DayEdge::start, std::nullopt},
        {"-d", DayEdge::start, std::nullopt},
        {"-7m", DayEdge::start, std::nullopt},
        {"-7D", DayEdge::start, std::nullopt},
        {"-7days", DayEdge::start, std::nullopt},
        {"7d", DayEdge::start, std::nullopt},
        {"--7d", DayEdge::start, std::nullopt},
        {"-1234567890d", DayEdge::start, std::nullopt},
        {"- 7d", DayEdge::start, std::nullopt},
        {"2026-1", DayEdge::start, std::nullopt},
        {"2026-00", DayEdge::start, std::nullopt},
        {"2026-13", DayEdge::end, std::nullopt},
        {"2026/12", DayEdge::start, std::nullopt},
        {"Today", DayEdge::start, std::nullopt},
        {"now ", DayEdge::start, std::nullopt},
        {"tomorrow", DayEdge::start, std::nullopt},
        {"2026-12-23 ", DayEdge::start, std::nullopt},
        {"2026-12-23  04:21", DayEdge::start, std::nullopt},
        {"2026-12-23\t04:21", DayEdge::start, std::nullopt},
        {"2026-12-23 24:00", DayEdge::start, std::nullopt},
        {"", DayEdge::start, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_date_option(c.text, c.edge, clock_now), c.expected)
            << c.text << (c.edge == DayEdge::end ? " (end)" : " (start)");
}

// A text of a form whose value cannot be computed is out of range, not "not a date"; a value
// that can be computed is given, however far outside the history's range (the options take it
// as the range's end).
TEST(ParseDateOption, AnUncomputableValueIsOutOfRangeAndAFarOneIsGiven) {
    ZoneGuard zone("UTC0");
    struct Case {
        const char* text;
        // Tells the two kinds of empty result apart; a case with a value expects none.
        DateFault fault;
        std::optional<std::int64_t> expected;
    };
    // The form is judged before the size: eleven digits with the unknown unit x are not a date,
    // while the same digits with d are out of range.
    const Case cases[] = {
        {"-99999999999d", DateFault::out_of_range, std::nullopt},
        {"-1234567890min", DateFault::out_of_range, std::nullopt},
        {"-99999999999x", DateFault::not_a_date, std::nullopt},
        {"-10000000d", DateFault::none, clock_now - 10000000LL * 86400},
        {"1900-01-01", DateFault::none, -2208988800},
        // Years before 1900 are dates too, taken as the first ABEND time where the options are
        // read.
        {"1899-12-31", DateFault::none, -2209075200},
        {"1800-01", DateFault::none, -5364662400},
        {"0001-01-01T00:00", DateFault::none, -62135596800},
        {"1899-02-29", DateFault::not_a_date, std::nullopt},
        {"9999-12-31", DateFault::none, 253402214400},
        {"9999-13-31", DateFault::not_a_date, std::nullopt},
    };
    for (const auto& c : cases) {
        // Declared afresh for each case, so that the fault of one row cannot be mistaken for that
        // of the next.
        DateFault fault = DateFault::none;
        EXPECT_EQ(parse_date_option(c.text, DayEdge::start, clock_now, &fault), c.expected)
            << c.text;
        EXPECT_EQ(fault, c.fault) << c.text;
    }
    // The parser hands on far values untouched, and this separate step brings them into 32 bits:
    // -2208988800 is below INT32_MIN and becomes it, while a time that fits comes back unchanged.
    EXPECT_EQ(clamp_to_abend_times(-2208988800), INT32_MIN);
    EXPECT_EQ(clamp_to_abend_times(-62135596800), INT32_MIN);
    EXPECT_EQ(clamp_to_abend_times(253402214400), INT32_MAX);
    EXPECT_EQ(clamp_to_abend_times(clock_now), clock_now);
}

// In a zone with summer time the local days of a change are 23 and 25 hours long; today,
// yesterday and a month end where the zone's own midnight falls.
TEST(ParseDateOption, LocalDaysAcrossASummerTimeChange) {
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        const char* text;
        std::int64_t now;
        DayEdge edge;
        std::int64_t expected;
    };
    // Only 11 hours after that day's midnight at 1774738800, since the clock skips an hour in the
    // night. Code that took 12 hours off noon, or added 86400 to find the end of the day, would
    // miss these figures.
    const std::int64_t march_29_noon = 1774778400;  // 12:00 CEST, the day of the change
    const Case cases[] = {
        {"today", march_29_noon, DayEdge::start, 1774738800},  // 00:00 CET
        {"today", march_29_noon, DayEdge::end, 1774821599},    // 23 hours later, less a second
        {"yesterday", march_29_noon + 86400, DayEdge::start, 1774738800},
        {"yesterday", march_29_noon + 86400, DayEdge::end, 1774821599},
        {"today", 1792929600, DayEdge::start, 1792929600 - 14 * 3600},    // 25 Oct, 00:00 CEST
        {"today", 1792929600, DayEdge::end, 1792929600 + 11 * 3600 - 1},  // 25 hours later
        {"-1d", march_29_noon, DayEdge::start, march_29_noon - 86400},    // 24 hours, not a day
        {"2026-10", 0, DayEdge::start, 1790805600},                       // 00:00 CEST on 1 October
        {"2026-10", 0, DayEdge::end, 1793487599},  // 23:59:59 CET on 31 October
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_date_option(c.text, c.edge, c.now), c.expected) << c.text << " " << c.now;
}

// The sign of the written offset is the reverse of the one in the zone rule: IST-5:30 lies east of
// UTC and gives +05:30. The quarter-hour zone shows that the minutes are written too.
TEST(Iso8601Local, WritesTheOffsetOfTheZone) {
    struct Case {
        const char* tz;
        std::int64_t time;
        const char* expected;
    };
    const Case cases[] = {
        {"UTC0", 1797999699, "2026-12-23T04:21:39+00:00"},
        {"UTC0", 0, "1970-01-01T00:00:00+00:00"},
        {"UTC0", -1, "1969-12-31T23:59:59+00:00"},
        {"EST5EDT,M3.2.0,M11.1.0", 1797999699, "2026-12-22T23:21:39-05:00"},
        {"EST5EDT,M3.2.0,M11.1.0", 1782878400, "2026-07-01T00:00:00-04:00"},
        {"IST-5:30", 1797999699, "2026-12-23T09:51:39+05:30"},
        {"NPT-5:45", 0, "1970-01-01T05:45:00+05:45"},
    };
    for (const auto& c : cases) {
        // Built inside the loop, so that each case has its own zone and the guard of the case
        // before is already gone.
        ZoneGuard zone(c.tz);
        EXPECT_EQ(iso8601_local(c.time), c.expected) << c.tz << " " << c.time;
    }
}

// The first 19 characters are the date and time without the offset. The reader takes them as local
// time, so the same zone must hold for both directions. None of the chosen times falls in the hour
// that autumn repeats, where the local text alone would fit two seconds.
TEST(Iso8601Local, ParsesBackToTheSameSecond) {
    ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
    for (std::int64_t t : {0LL, 1797999699LL, 1782878400LL, 2147483647LL}) {
        std::string iso = iso8601_local(t);
        EXPECT_EQ(parse_local_date(iso.substr(0, 19), DayEdge::start), t) << iso;
    }
}

}  // namespace
}  // namespace vigilor::cli
