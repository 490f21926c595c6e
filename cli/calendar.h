// Dates of the command line, read in local time (TZ): the YYYY-MM-DD[THH:MM[:SS]] form (a blank
// may stand for the T), a whole month YYYY-MM, the words today, yesterday and now, and spans back
// from the run's clock (-7d, -12h, -30min); and calendar times written in ISO 8601 with their
// UTC offset.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace vigilor::cli {

// Which second a date without a time of day stands for: its first (for --since) or its last
// (for --until, so that the whole day is inside an inclusive period).
enum class DayEdge { start, end };

// The calendar time of a local date, or nothing when the text is not of the form or names no
// real day or time (2026-02-30, 24:00). Times outside the 32-bit range of the history file are
// still given, so a period may reach past 2038.
std::optional<std::int64_t> parse_local_date(std::string_view text, DayEdge edge);

// Every form above. A day or a month without a time stands for its first or last second as
// `edge` says; "now" and the spans count from `now`, "today" and "yesterday" are the local days
// of `now`. Nothing when the text is none of the forms.
std::optional<std::int64_t> parse_date_option(std::string_view text, DayEdge edge,
                                              std::int64_t now);

// The local calendar of platform/local_time.h, as the date options use it.
using platform::days_in_month;
using platform::local_midnight;
using platform::local_time;

// The forms a date option takes, for the one-line message of a date that is none of them.
extern const char* const date_forms;

// 2026-12-23T04:21:39+00:00, in local time.
std::string iso8601_local(std::int64_t calendar_time);
// The same into a buffer of the caller's (a listing writes two a row).
using Iso8601Buffer = std::array<char, 48>;
std::string_view iso8601_local(std::int64_t calendar_time, Iso8601Buffer& buf);

}  // namespace vigilor::cli
