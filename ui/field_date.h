// The date field of the forms: a calendar date typed and shown as YYYY-MM-DD (the form the
// command line's --since and --until take), or empty for no date. A date that names no real
// day, or lies outside the years the history file's times reach, is refused with the kit's
// range message when the edit ends.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vigilor::ui {

struct CalendarDate {
    int year = 1970, month = 1, day = 1;
    auto operator<=>(const CalendarDate&) const = default;
};

// The days the field takes: those of the 32-bit calendar times from 1970 on.
constexpr CalendarDate first_field_date{1970, 1, 1};
constexpr CalendarDate last_field_date{2038, 1, 19};

// "YYYY-MM-DD", blanks around it allowed; nothing when it is not of that form or names no day
// between first_field_date and last_field_date.
std::optional<CalendarDate> parse_date(std::string_view text);
std::string format_date(const CalendarDate& date);

// Digits and '-' are typed into a date.
bool date_char_allowed(char ch);
constexpr int date_max_chars = 10;

// "Enter A Date From 1970-01-01 To 2038-01-19"
std::string date_range_message(const CalendarDate& first = first_field_date,
                               const CalendarDate& last = last_field_date);

// The first and the last second of the day in local time (TZ), as calendar times; a day that
// daylight saving time shortens or lengthens is taken as the zone rules make it.
std::int64_t local_day_start(const CalendarDate& date);
std::int64_t local_day_end(const CalendarDate& date);

}  // namespace vigilor::ui
