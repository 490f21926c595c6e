// The target of `vigilor-report availability --slo`: how it is read and what meets it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/availability.h"

namespace vigilor::cli {

// Whether an availability meets a target in percent; nothing without a value.
std::optional<bool> meets_slo(const std::optional<double>& availability, double slo_percent);
// The verdict as every format of the command writes it: "met", "missed", or null without a value.
const char* slo_word(const std::optional<double>& availability, double slo_percent);
// Whether a figure of the report (a server's or the total) missed the target or has no value:
// a check that cannot be made is no pass.
bool misses_target(const AvailabilityReport& report, double slo_percent);

// The target of --slo: a decimal number (digits with at most one point, no exponent, no hex, no
// words) in (0, 100]. Nothing, with `reason` "not a number" or "out of range (0, 100]", else.
std::optional<double> parse_slo_percent(std::string_view text, std::string& reason);

}  // namespace vigilor::cli
