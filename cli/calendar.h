// Dates of the command line, read in local time (TZ): the YYYY-MM-DD[THH:MM[:SS]] form (a blank
// may stand for the T), a whole month YYYY-MM, the words today, yesterday and now, and spans back
// from the run's clock (-7d, -12h, -30min); and calendar times written in ISO 8601 with their
// UTC offset.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace vigilor::cli {

// Which second a date without a time of day stands for: its first (for --since) or its last
// (for --until, so that the whole day is inside an inclusive period).
enum class DayEdge { start, end };

// Why a date option gave no time: a text in none of the forms, or one of a form whose value
// cannot be computed (a span of more than nine digits, a day the zone rules give no time for).
enum class DateFault { none, not_a_date, out_of_range };

// The calendar time of a local date, or nothing when the text is not of the form or names no
// real day or time (2026-02-30, 24:00). Times outside the 32-bit range of the history file are
// still given here; the options take them as the range's ends (`clamp_to_abend_times`).
std::optional<std::int64_t> parse_local_date(std::string_view text, DayEdge edge,
                                             DateFault* fault = nullptr);

// Every form above. A day or a month without a time stands for its first or last second as
// `edge` says; "now" and the spans count from `now`, "today" and "yesterday" are the local days
// of `now`. Nothing when the text is none of the forms, or its value cannot be computed;
// `fault` says which.
std::optional<std::int64_t> parse_date_option(std::string_view text, DayEdge edge, std::int64_t now,
                                              DateFault* fault = nullptr);

// The range a 32-bit ABEND time can hold, 1901-12-13T20:45:52Z to 2038-01-19T03:14:07Z. No
// ABEND lies outside it, so a bound outside it is taken as its end: a period then holds at
// most 136 years, whatever a script asks for.
constexpr std::int64_t earliest_abend_time = INT32_MIN;
constexpr std::int64_t latest_abend_time = INT32_MAX;
constexpr std::int64_t clamp_to_abend_times(std::int64_t t) {
    return t < earliest_abend_time ? earliest_abend_time
                                   : (t > latest_abend_time ? latest_abend_time : t);
}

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
// The same through a cache of local days, for a writer of many dates.
std::string_view iso8601_local(std::int64_t calendar_time, Iso8601Buffer& buf,
                               platform::LocalDays& days);

}  // namespace vigilor::cli
