#include "platform/local_time.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

namespace vigilor::platform {
namespace {

TEST(LocalTime, FormatsInTheTimeZoneWithEnglishNames) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 2 March 1994 20:05:03 UTC.
    EXPECT_EQ(format_local_time(762638703, "%a %b %d, %Y  %I:%M:%S %p"),
              "Wed Mar 02, 1994  08:05:03 PM");
    ::setenv("TZ", "EST5EDT", 1);
    ::tzset();
    // In early March EST5EDT is still on standard time, five hours behind UTC, so 20:05 becomes
    // 15:05.
    EXPECT_EQ(format_local_time(762638703, "%H:%M"), "15:05");
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

TEST(LocalTime, NegativeAndExtremeTimesAreFormatted) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(format_local_time(-1, "%Y-%m-%d %H:%M:%S"), "1969-12-31 23:59:59");
    EXPECT_EQ(format_local_time(INT32_MIN, "%Y"), "1901");
    EXPECT_EQ(format_local_time(INT32_MAX, "%Y"), "2038");
}

// The day cache against localtime_r, time by time: zones with summer time in either
// hemisphere, a half-hour change (Lord Howe), offsets of hours and minutes, and times taken in
// and out of order so that the cache moves both ways across the changes of offset.
TEST(LocalTime, DaysCacheGivesWhatLocaltimeGives) {
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                             "Asia/Kolkata", "America/St_Johns", "America/Havana"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        LocalDays days;
        std::vector<std::int64_t> times;
        // 1995 and 1996 every 599 s (not a divisor of an hour), and the clock's extremes.
        for (std::int64_t t = 788918400; t < 851990400; t += 599) times.push_back(t);
        for (std::int64_t t :
             {std::int64_t{INT32_MIN}, std::int64_t{-1}, std::int64_t{0}, std::int64_t{INT32_MAX}})
            times.push_back(t);
        // Every second of the two hours around each change of offset in those years, forwards
        // around one change and backwards around the next.
        auto offset = [](std::int64_t t) {
            std::tm tm{};
            const auto tt = static_cast<std::time_t>(t);
            localtime_r(&tt, &tm);
            return tm.tm_gmtoff;
        };
        const std::size_t swept = times.size();
        bool forwards = true;
        for (std::size_t i = 1; i < swept; ++i) {
            std::int64_t lo = times[i - 1], hi = times[i];
            if (offset(lo) == offset(hi)) continue;
            while (hi - lo > 1) {
                const std::int64_t mid = lo + (hi - lo) / 2;
                (offset(mid) == offset(lo) ? lo : hi) = mid;
            }
            for (std::int64_t d = -3600; d < 3600; ++d) times.push_back(forwards ? hi + d : hi - d);
            forwards = !forwards;
        }
        EXPECT_TRUE(std::string_view(zone) == "UTC" || std::string_view(zone) == "Asia/Kolkata" ||
                    times.size() >= swept + 4 * 7200)
            << zone << ": no change of offset found";
        // And some of them again in the opposite order.
        for (std::size_t i = 0; i < swept; i += 97) times.push_back(times[swept - i - 1]);
        std::size_t wrong = 0;
        for (std::int64_t t : times) {
            std::tm want{};
            const auto tt = static_cast<std::time_t>(t);
            ASSERT_NE(localtime_r(&tt, &want), nullptr);
            const std::tm got = days.at(t);
            const bool same = got.tm_year == want.tm_year && got.tm_mon == want.tm_mon &&
                              got.tm_mday == want.tm_mday && got.tm_hour == want.tm_hour &&
                              got.tm_min == want.tm_min && got.tm_sec == want.tm_sec &&
                              got.tm_wday == want.tm_wday && got.tm_yday == want.tm_yday &&
                              got.tm_isdst == want.tm_isdst && got.tm_gmtoff == want.tm_gmtoff;
            if (!same && ++wrong <= 3) ADD_FAILURE() << zone << ": time " << t;
        }
        EXPECT_EQ(wrong, 0u) << zone;
    }
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

}  // namespace
}  // namespace vigilor::platform
