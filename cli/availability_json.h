// The JSON of `vigilor-report availability`: one report's object, or the object of the periods
// written one period at a time. Laid out by hand as the JSON library's dump(2) lays it out.
#pragma once

#include <cstddef>
#include <string>

#include "cli/availability.h"
#include "cli/availability_output.h"
#include "platform/local_time.h"

namespace vigilor::cli {

// The one report's object, its targets' members last, and a newline.
std::string availability_json(const AvailabilityReport& report, const AvailabilityStyle& style);

// The periods' object up to the opening of its array of periods: the unit and the targets.
std::string availability_json_head(const char* unit, const AvailabilityStyle& style);
// A period's object appended to `out` as it stands in that array, after a comma but the first.
void append_availability_json_period(std::string& out, const AvailabilityReport& report,
                                     const AvailabilityStyle& style, platform::LocalDays& days,
                                     bool first);
// The end of the periods' object after `count` periods.
const char* availability_json_tail(std::size_t count);

}  // namespace vigilor::cli
