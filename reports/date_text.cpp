/*
 * Turns calendar times into the date texts of the reports by converting them to local time, then
 * either assembling the pieces in a DateText or passing a format string to the platform functions.
 * long_date and short_stamp take a time already broken down, so a caller holding one can skip the
 * conversion that the string functions make first.
 */
#include "reports/date_text.h"

#include "platform/local_time.h"
#include "reports/report_sink.h"

namespace vigilor::reports {

namespace {

// Indexed by tm_wday, where 0 is Sunday; the month table below is indexed by tm_mon, where 0 is
// January.
constexpr std::string_view weekday_names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
constexpr std::string_view month_names[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};

// strftime's "?" for a field out of its range; local times never have one.
std::string_view weekday_name(const std::tm& tm) {
    return tm.tm_wday >= 0 && tm.tm_wday < 7 ? weekday_names[tm.tm_wday] : "?";
}
std::string_view month_name(const std::tm& tm) {
    return tm.tm_mon >= 0 && tm.tm_mon < 12 ? month_names[tm.tm_mon] : "?";
}
// The first three letters are the C locale's short weekday name. The "?" of an invalid day is
// shorter and passes through whole.
std::string_view abbreviated(std::string_view name) {
    return name.substr(0, 3);
}

void append_year(DateText& text, const std::tm& tm) {
    // tm_year counts from 1900, so 94 gives 1994; widening comes first so that the sum cannot
    // overflow an int.
    text.append_number(static_cast<std::int64_t>(tm.tm_year) + 1900);
}

// The hour is a parameter because long_date passes it on a 12-hour clock and short_stamp on a
// 24-hour one.
void append_clock(DateText& text, int hour, const std::tm& tm) {
    text.append_two_digits(hour);
    text.append(':');
    text.append_two_digits(tm.tm_min);
    text.append(':');
    text.append_two_digits(tm.tm_sec);
}

std::string_view am_pm(const std::tm& tm, bool lower_case) {
    if (tm.tm_hour >= 12) return lower_case ? "pm" : "PM";
    return lower_case ? "am" : "AM";
}

}  // namespace

DateText long_date(const std::tm& tm, bool edited) {
    DateText text;
    text.append(weekday_name(tm));
    text.append("  ");
    text.append(month_name(tm));
    text.append(' ');
    text.append_two_digits(tm.tm_mday);
    text.append(", ");
    append_year(text, tm);
    text.append("  ");
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    // The names before the clock vary in length, so the hour's position is noted here for the edit
    // below, which turns "09:05:00" into " 9:05:00" without changing the width.
    const std::size_t hour_at = text.size();
    append_clock(text, hour12, tm);
    if (edited && text[hour_at] == '0') text[hour_at] = ' ';
    text.append(' ');
    text.append(am_pm(tm, edited));
    return text;
}

DateText short_stamp(const std::tm& tm) {
    DateText text;
    text.append(abbreviated(weekday_name(tm)));
    text.append(' ');
    text.append(month_name(tm));
    text.append(' ');
    text.append_two_digits(tm.tm_mday);
    text.append(' ');
    append_year(text, tm);
    text.append("  ");
    append_clock(text, tm.tm_hour, tm);
    text.append(am_pm(tm, false));
    return text;
}

std::string long_date_text(std::int32_t calendar_time) {
    return long_date(platform::local_tm(calendar_time), true).str();
}

std::string long_date_text_unedited(std::int32_t calendar_time) {
    return long_date(platform::local_tm(calendar_time), false).str();
}

std::string short_stamp_text(std::int32_t calendar_time) {
    return short_stamp(platform::local_tm(calendar_time)).str();
}

std::string calendar_text(std::int32_t calendar_time) {
    return platform::format_local_time(calendar_time, "%a %b %d %H:%M:%S %Y");
}

std::string day_text(std::int32_t calendar_time) {
    std::tm tm = platform::local_tm(calendar_time);
    // The day goes through format_text because strftime's %d would pad it to "01".
    return platform::format_tm(tm, "%a %b ") + format_text("%d", tm.tm_mday) +
           platform::format_tm(tm, ", %Y");
}

}  // namespace vigilor::reports
