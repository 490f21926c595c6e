// Local time of the console's 32-bit calendar times: localtime_r (TZ) and strftime in the C locale
// (English names), whatever the terminal's locale.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace vigilor::platform {

// Broken-down local time of a calendar time (seconds since 1970 UTC). A value the host cannot
// convert gives the zeroed struct tm of 1970-01-01.
std::tm local_tm(std::int32_t calendar_time);

// strftime in the C locale over the local time of `calendar_time`.
std::string format_local_time(std::int32_t calendar_time, const char* format);
std::string format_tm(const std::tm& tm, const char* format);

// The current calendar time, as the console's clocks give it (32 bits, as the files hold).
std::int32_t now32();

// The Gregorian calendar's month lengths.
bool is_leap_year(int year);
int days_in_month(int year, int month);

// The calendar time of a local date and time (TZ); fields outside their range carry over (day 0
// is the last of the month before, hour 24 the next midnight). Nothing when the zone rules give
// none.
std::optional<std::int64_t> local_time(int year, int month, int day, int hour, int minute,
                                       int second);
std::optional<std::int64_t> local_midnight(int year, int month, int day);

}  // namespace vigilor::platform
