// The figures of `vigilor-report availability` as text, CSV or JSON.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/availability.h"
#include "cli/list_output.h"

namespace vigilor::cli {

struct AvailabilityStyle {
    // The target in percent: every figure then says whether it met it.
    std::optional<double> slo_percent;
    // Counted within the business hours only: say so, and "n/a" where there are none.
    bool business_hours = false;
    // Priced with the site's costs: actual, estimated without the monitor and savings.
    bool cost = false;
};

// Whether an availability meets a target in percent; nothing without a value.
std::optional<bool> meets_slo(const std::optional<double>& availability, double slo_percent);
// Whether a figure of the report (a server's or the total) missed the target or has no value:
// a check that cannot be made is no pass.
bool misses_target(const AvailabilityReport& report, double slo_percent);

// The target of --slo: a decimal number (digits with at most one point, no exponent, no hex, no
// words) in (0, 100]. Nothing, with `reason` "not a number" or "out of range (0, 100]", else.
std::optional<double> parse_slo_percent(std::string_view text, std::string& reason);

// "3d 04h", "5h 02m", "12m 05s", "45s": the durations of the text output, to the second.
std::string format_span(double seconds);
// `value` as printf's "%.*f" writes it, appended to `out`.
void append_fixed(std::string& out, double value, int decimals);

// JSON lines are not a format of this command; they read as JSON.
std::string format_availability(const AvailabilityReport& report, OutputFormat format,
                                const AvailabilityStyle& style = {});

// One block per period (--by): text blocks one after the other, CSV records under one
// heading, a JSON object holding the unit and the array of periods.
std::string format_availability_periods(const std::vector<AvailabilityReport>& periods,
                                        const char* unit, OutputFormat format,
                                        const AvailabilityStyle& style);

// The same bytes written to a stream as the periods come, so that none is kept: `period` for
// each in turn, then `end`. Every figure's verdict on the target is gathered on the way.
class AvailabilityPeriodWriter {
  public:
    AvailabilityPeriodWriter(std::ostream& out, const char* unit, OutputFormat format,
                             const AvailabilityStyle& style)
        : out_(out), unit_(unit), format_(format), style_(style) {}
    void period(const AvailabilityReport& report);
    void end();
    // With a target: whether a figure of a period written so far missed it or had no value.
    bool missed() const { return missed_; }

  private:
    void begin(const AvailabilityReport* first);
    std::ostream& out_;
    const char* unit_;
    OutputFormat format_;
    const AvailabilityStyle& style_;
    std::size_t count_ = 0;
    bool missed_ = false;
    std::string row_;           // a period's rows, written at once
    platform::LocalDays days_;  // the periods' dates
};

}  // namespace vigilor::cli
