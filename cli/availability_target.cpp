#include "cli/availability_target.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vigilor::cli {

std::optional<bool> meets_slo(const std::optional<double>& availability, double slo_percent) {
    if (!availability) return std::nullopt;
    // A target of 99.9 is met by 0.999 however the two were rounded on the way.
    return *availability * 100.0 >= slo_percent - 1e-9;
}

const char* slo_word(const std::optional<double>& availability, double slo_percent) {
    auto met = meets_slo(availability, slo_percent);
    if (!met) return nullptr;
    return *met ? "met" : "missed";
}

std::optional<double> parse_slo_percent(std::string_view text, std::string& reason) {
    std::size_t i = 0, digits = 0, points = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == '.')
            ++points;
        else
            break;
    }
    if (i != text.size() || digits == 0 || points > 1) {
        reason = "not a number";
        return std::nullopt;
    }
    // The text is plain decimal, so strtod reads it whole and cannot meet a hex, an exponent or
    // a word; the copy ends it with a NUL.
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), nullptr);
    if (!(value > 0.0 && value <= 100.0)) {
        reason = "out of range (0, 100]";
        return std::nullopt;
    }
    return value;
}

bool misses_target(const AvailabilityReport& report, double slo_percent) {
    const auto misses = [&](const AvailabilityFigures& f) {
        return meets_slo(f.availability, slo_percent) != true;
    };
    return misses(report.total) ||
           std::any_of(report.servers.begin(), report.servers.end(), misses);
}

}  // namespace vigilor::cli
