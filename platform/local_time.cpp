#include "platform/local_time.h"

#include <locale.h>

#include <array>
#include <cstring>

namespace vigilor::platform {

namespace {

// What a time the host cannot convert gives: 1970-01-01 00:00:00.
std::tm epoch_tm() {
    std::tm tm{};
    tm.tm_year = 70;
    tm.tm_mday = 1;
    return tm;
}

bool same_zone(const std::tm& a, const std::tm& b) {
    return a.tm_gmtoff == b.tm_gmtoff && a.tm_isdst == b.tm_isdst;
}

bool local_of(std::int64_t t, std::tm& tm) {
    const auto tt = static_cast<std::time_t>(t);
    return localtime_r(&tt, &tm) != nullptr;
}

}  // namespace

std::tm local_tm(std::int32_t calendar_time) {
    std::tm tm{};
    if (!local_of(calendar_time, tm)) tm = epoch_tm();
    return tm;
}

bool LocalDays::take_day_at_offset(std::int64_t calendar_time, long offset) {
    const std::int64_t local = calendar_time + offset;
    const std::int64_t day = (local >= 0 ? local : local - 86399) / 86400;
    const std::int64_t start = day * 86400 - offset;
    std::tm first{}, last{};
    if (!local_of(start, first) || !local_of(start + 86399, last) || first.tm_gmtoff != offset ||
        !same_zone(first, last) || first.tm_hour != 0 || first.tm_min != 0 || first.tm_sec != 0)
        return false;
    start_ = start;
    end_ = start + 86400;
    day_ = first;
    valid_ = true;
    return true;
}

std::tm LocalDays::at(std::int64_t calendar_time) {
    // A time of another day: first the day that holds it at the offset of the day before (the
    // next day of a walk in time order), with the zone asked at its two ends only.
    if ((!valid_ || calendar_time < start_ || calendar_time >= end_) &&
        !(seen_ && take_day_at_offset(calendar_time, day_.tm_gmtoff))) {
        std::tm tm{};
        if (!local_of(calendar_time, tm)) {
            valid_ = false;
            return epoch_tm();
        }
        const std::int64_t start = calendar_time - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
        std::tm first{}, last{};
        // A leap second (tm_sec 60) or a zone change inside the day: this time alone.
        if (tm.tm_sec > 59 || !local_of(start, first) || !local_of(start + 86399, last) ||
            !same_zone(first, tm) || !same_zone(last, tm) || first.tm_hour != 0 ||
            first.tm_min != 0 || first.tm_sec != 0) {
            valid_ = false;
            return tm;
        }
        start_ = start;
        end_ = start + 86400;
        day_ = first;
        valid_ = true;
        seen_ = true;
    }
    std::tm tm = day_;
    const std::int64_t into = calendar_time - start_;  // 0 to 86399
    tm.tm_hour = static_cast<int>(into / 3600);
    tm.tm_min = static_cast<int>(into / 60 % 60);
    tm.tm_sec = static_cast<int>(into % 60);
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
