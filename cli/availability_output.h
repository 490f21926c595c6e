// The figures of `vigilor-report availability` as text, CSV or JSON.
#pragma once

#include <string>

#include "cli/availability.h"
#include "cli/list_output.h"

namespace vigilor::cli {

// JSON lines are not a format of this command; they read as JSON.
std::string format_availability(const AvailabilityReport& report, OutputFormat format);

}  // namespace vigilor::cli
