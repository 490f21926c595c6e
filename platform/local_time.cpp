/*
 * Converts between calendar times and local dates, in both directions. Formatting goes through
 * local_tm and then format_tm, while local_midnight is local_time with a zero clock.
 */
#include "platform/local_time.h"

#include <locale.h>

#include <array>
#include <cstring>

namespace vigilor::platform {

std::tm local_tm(std::int32_t calendar_time) {
    std::tm tm{};
    std::time_t t = calendar_time;
    if (!localtime_r(&t, &tm)) {
        tm = std::tm{};
        tm.tm_year = 70;
        // The zeroed struct has day 0, and tm_mday counts from 1.
        tm.tm_mday = 1;
    }
    return tm;
}

std::string format_tm(const std::tm& tm, const char* format) {
    // The dates of the console are English whatever the terminal's locale.
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::array<char, 512> buf{};
    // A text that does not fit in the 512 bytes with its terminator makes n 0, so the caller gets
    // an empty string.
    std::size_t n = strftime_l(buf.data(), buf.size(), format, &tm, c_locale);
    return std::string(buf.data(), n);
}

std::string format_local_time(std::int32_t calendar_time, const char* format) {
    return format_tm(local_tm(calendar_time), format);
}

std::int32_t now32() {
    return static_cast<std::int32_t>(std::time(nullptr));
}

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month runs from 1 to 12, as it indexes the table with month - 1: 2024 is a leap year, so
// month 2 gives 29, while 1900 gives days[1], 28.
int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

std::optional<std::int64_t> local_time(int year, int month, int day, int hour, int minute,
                                       int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;  // the zone rules decide, as they do for the times shown
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && tm.tm_year != 69) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

std::optional<std::int64_t> local_midnight(int year, int month, int day) {
    return local_time(year, month, day, 0, 0, 0);
}

}  // namespace vigilor::platform
