#include "cli/calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace vigilor::cli {
namespace {

// Runs a test in a time zone given as a POSIX rule (no zone database needed).
class ZoneGuard {
  public:
    explicit ZoneGuard(const char* tz) {
        const char* old = std::getenv("TZ");
        if (old) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ZoneGuard() {
        if (old_.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", old_.c_str(), 1);
        ::tzset();
    }

  private:
    std::string old_;
};

struct DateCase {
    const char* text;
    DayEdge edge;
    std::optional<std::int64_t> expected;
};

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

TEST(ParseLocalDate, ReadsTheLocalTimeOfTheZone) {
    ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(parse_local_date("2026-12-23T04:21:39", DayEdge::start), 1797999699 + 5 * 3600);
    EXPECT_EQ(parse_local_date("2026-07-01T00:00", DayEdge::start), 1782864000 + 4 * 3600);
}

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
        ZoneGuard zone(c.tz);
        EXPECT_EQ(iso8601_local(c.time), c.expected) << c.tz << " " << c.time;
    }
}

TEST(Iso8601Local, ParsesBackToTheSameSecond) {
    ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
    for (std::int64_t t : {0LL, 1797999699LL, 1782878400LL, 2147483647LL}) {
        std::string iso = iso8601_local(t);
        EXPECT_EQ(parse_local_date(iso.substr(0, 19), DayEdge::start), t) << iso;
    }
}

}  // namespace
}  // namespace vigilor::cli
