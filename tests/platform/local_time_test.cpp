/*
 * Pins down format_local_time for one fixed moment in two time zones, and for times before 1970
 * and at both ends of the 32-bit range.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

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

}  // namespace
}  // namespace vigilor::platform
