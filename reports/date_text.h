// The date texts of the reports, all from the local time of a 32-bit calendar time in the C
// locale (English names).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "reports/short_text.h"

namespace vigilor::reports {

// "%A  %B %d, %Y  %I:%M:%S %p" with the hour's leading zero blanked and am/pm in lower case.
std::string long_date_text(std::int32_t calendar_time);
// The same form, unedited (leading zero and "AM"/"PM" kept).
std::string long_date_text_unedited(std::int32_t calendar_time);
// "%a %B %d %Y  %H:%M:%S%p": the form of the report date stamp.
std::string short_stamp_text(std::int32_t calendar_time);
// The C library's calendar-time text without its line end: "Thu Dec 01 14:05:09 1994".
std::string calendar_text(std::int32_t calendar_time);
// "Thu Dec 1, 1994": the day of the month without a leading zero.
std::string day_text(std::int32_t calendar_time);

// The forms above from a broken-down local time, written without strftime: a report prints
// three dates for every ABEND. The names are those of the C locale.
using DateText = ShortText<64>;
DateText long_date(const std::tm& tm, bool edited);
DateText short_stamp(const std::tm& tm);

}  // namespace vigilor::reports
