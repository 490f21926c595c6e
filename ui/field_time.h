// The time-of-day field's clock: hour and minute shown and typed in the 12- or 24-hour form and
// with the separator of the host's LC_TIME settings, read through a locale object of its own so
// that every other date text of the console stays in the C locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/time_of_day.h"

namespace vigilor::ui {

struct ClockFormat {
    bool twelve_hour = false;
    char separator = ':';
    bool operator==(const ClockFormat&) const = default;
};

// The clock of a strftime time format (the locale's T_FMT): 12-hour when it shows the hour as
// %I, %l or %r; the separator is the first punctuation after the hour. "%H:%M:%S" (the C
// locale) gives 24-hour with ':'.
ClockFormat clock_format_from_time_format(std::string_view t_fmt);

// The clock of the LC_TIME settings of the environment (LC_ALL, LC_TIME, LANG); the C locale's
// when they name no installed locale.
ClockFormat host_clock_format();

// "16:39" or "04:39 PM".
std::string format_time_of_day(platform::TimeOfDay time, const ClockFormat& clock);

// A typed time: hour and minute with a separator (':', '.' or the clock's), or three or four
// digits without one, optionally followed by A or P (AM, PM). Without A or P the hour is taken
// on the 24-hour clock. The second is `second`, carried over from the old value.
std::optional<platform::TimeOfDay> parse_time_of_day(std::string_view text,
                                                     const ClockFormat& clock, std::int16_t second);

// Whether a typed character may stand in a time field (upper-cased A, P, M on a 12-hour clock).
bool time_char_allowed(char ch, const ClockFormat& clock);

std::string time_range_message(const ClockFormat& clock);

}  // namespace vigilor::ui
