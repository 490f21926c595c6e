// The figures of `vigilor-report availability` as text, CSV or JSON.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/availability.h"
#include "cli/availability_target.h"
#include "cli/figure_text.h"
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
struct AvailabilityTextRoom;

class AvailabilityPeriodWriter {
  public:
    AvailabilityPeriodWriter(std::ostream& out, const char* unit, OutputFormat format,
                             const AvailabilityStyle& style);
    ~AvailabilityPeriodWriter();
    AvailabilityPeriodWriter(const AvailabilityPeriodWriter&) = delete;
    AvailabilityPeriodWriter& operator=(const AvailabilityPeriodWriter&) = delete;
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
    std::unique_ptr<AvailabilityTextRoom> text_;
};

}  // namespace vigilor::cli
