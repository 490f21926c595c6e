// Dates of the command line: the YYYY-MM-DD[THH:MM[:SS]] form read in local time (TZ), and
// calendar times written in ISO 8601 with their UTC offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vigilor::cli {

// Which second a date without a time of day stands for: its first (for --since) or its last
// (for --until, so that the whole day is inside an inclusive period).
enum class DayEdge { start, end };

// The calendar time of a local date, or nothing when the text is not of the form or names no
// real day or time (2026-02-30, 24:00). Times outside the 32-bit range of the history file are
// still given, so a period may reach past 2038.
std::optional<std::int64_t> parse_local_date(std::string_view text, DayEdge edge);

// 2026-12-23T04:21:39+00:00, in local time.
std::string iso8601_local(std::int64_t calendar_time);

}  // namespace vigilor::cli
