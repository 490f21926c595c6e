// The two duration texts of the reports: days, hours, minutes and seconds of a signed 32-bit
// count of seconds. A remainder of exactly 60 seconds reads as one more minute with no seconds
// part, so no text is ever empty (60 seconds read "1 Minutes ").
#pragma once

#include <cstdint>
#include <string>

#include "reports/report_sink.h"

namespace vigilor::reports {

// Ends "Seconds.".
void print_duration(Sink& out, std::int32_t seconds);
// Ends "Seconds " (a space in place of the full stop).
std::string format_duration(std::int32_t seconds);

}  // namespace vigilor::reports
