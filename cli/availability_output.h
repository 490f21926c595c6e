// The figures of `vigilor-report availability` as text, CSV or JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/availability.h"
#include "cli/list_output.h"

namespace vigilor::cli {

struct AvailabilityStyle {
    // The target in percent: every figure then says whether it met it.
    std::optional<double> slo_percent;
    // Counted within the business hours only: say so, and "n/a" where there are none.
    bool business_hours = false;
};

// Whether an availability meets a target in percent; nothing without a value.
std::optional<bool> meets_slo(const std::optional<double>& availability, double slo_percent);

// "3d 04h", "5h 02m", "12m 05s", "45s": the durations of the text output, to the second.
std::string format_span(double seconds);

// JSON lines are not a format of this command; they read as JSON.
std::string format_availability(const AvailabilityReport& report, OutputFormat format,
                                const AvailabilityStyle& style = {});

// One block per period (--by): text blocks one after the other, CSV records under one
// heading, a JSON object holding the unit and the array of periods.
std::string format_availability_periods(const std::vector<AvailabilityReport>& periods,
                                        const char* unit, OutputFormat format,
                                        const AvailabilityStyle& style);

}  // namespace vigilor::cli
