// One pager as the pager list holds it, and its texts: the day string ("0111110" for Monday to
// Friday), the day letters shown in the list and the list row itself.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time_of_day.h"

namespace vigilor::paging {

struct PagerEntry {
    std::string pager_name;     // "Name"
    std::string switch_number;  // "Switch": the alphanumeric paging switch
    std::string pager_number;   // "Number": the pager's number or PIN
    std::string on_call_from;   // "On", "%02d:%02d"
    std::string on_call_to;     // "Off", "%02d:%02d"
    std::string on_call_days;   // "days", the day string
    bool operator==(const PagerEntry&) const = default;
};

// Sunday first, as the day string counts.
inline constexpr std::array<std::string_view, 7> weekday_names = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The position of a weekday name (compared ignoring case), or -1.
int weekday_index(std::string_view name);

// True when the day string holds "1" at `day`; a shorter string is off for the missing days.
bool on_call(std::string_view day_string, int day);

// "0000000" with "1" at each named day; names that are no weekday are left out.
std::string day_string_from_names(const std::vector<std::string>& names);
// The names of the days on call, in week order from Sunday.
std::vector<std::string> day_names(std::string_view day_string);

// Seven characters: "S", "M", "T", "W", "T", "F", "S" at the days on call, blanks elsewhere.
std::string day_letters(std::string_view day_string);

// "%-25s %-10s %-7s %-5s %-5s": name, number, day letters, from, to; nothing is cut.
std::string pager_row(const PagerEntry& entry);

// "%02d:%02d" of the hour and minute; the seconds are not kept.
std::string on_call_text(platform::TimeOfDay time);
// The hour is the number at the start of the text, the minute the number from its fourth
// character (0 when the text is shorter); seconds 0.
platform::TimeOfDay on_call_time(std::string_view text);

}  // namespace vigilor::paging
