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

// Local time with the zone looked up once per local day: a walk over many entries converts each
// time with a few additions and divisions instead of a localtime_r. The offset in force at a
// time is cached together with the local day it falls on, and only when the zone gives the
// same offset (and summer-time flag) at that day's first and last second; a day on which the
// offset changes is converted time by time, so a change of summer time is never missed. The
// cache is of one zone: a reader made before TZ changes keeps the old zone's days.
class LocalDays {
  public:
    // The broken-down local time of `calendar_time`, as local_tm gives it (tm_wday, tm_yday,
    // tm_isdst, tm_gmtoff and tm_zone included).
    std::tm at(std::int64_t calendar_time);
    // Whether `calendar_time` falls in the local day of the last time asked for (at() then
    // gives it from that day, its zone unchanged all day).
    bool in_last_day(std::int64_t calendar_time) const {
        return valid_ && calendar_time >= start_ && calendar_time < end_;
    }

  private:
    // Caches the local day holding `calendar_time` when it starts at a midnight of `offset` and
    // the zone gives that offset at its first and last second.
    bool take_day_at_offset(std::int64_t calendar_time, long offset);
    std::int64_t start_ = 0, end_ = 0;  // the cached local day, [start_, end_)
    std::tm day_{};                     // the local time of start_
    bool valid_ = false;
    bool seen_ = false;  // a day was cached once: day_ holds the last one's offset
};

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
