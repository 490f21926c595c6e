// The periods of `availability --by` and the business hours of `--business-hours`, both in
// local time (TZ), so that a month, week or day starts at the zone's own midnight and a day of a
// summer-time change is 23 or 25 hours long.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/availability.h"
#include "cli/list_query.h"
#include "siteconfig/site_config.h"

namespace vigilor::cli {

enum class PeriodUnit { month, week, day };

std::optional<PeriodUnit> period_unit_of(std::string_view name);

// `whole` cut at every local midnight that starts a month, an ISO week (Monday) or a day; the
// first and last pieces are clipped to `whole`.
std::vector<Period> split_periods(const Period& whole, PeriodUnit unit);

// The peak business hours of the site within `whole`, by the cost analysis's rule: a second is
// peak when its local hour lies from the hour of the peak start to the hour of the peak end,
// both included (minutes are not looked at), on a day whose peak-days byte is 1. So on a peak
// day with peak start 8:30 and end 17:15 the span is 08:00:00 to 17:59:59 local time. Empty when
// the start hour is after the end hour or no day is a peak day.
std::vector<Span> business_spans(const Period& whole, const siteconfig::SiteConfig& site);

// The figures of `entries` for each period of `unit` within the period of the options (from
// `since`, or the first ABEND, to `until` or `now`), or for that whole period without a unit;
// counted within the business hours of `site` when it is given. Every server of the entries
// has figures in every period. Each entry is added only to the periods its outage touches.
// `files` names the history file of each entry's `file` when several are read (empty for one).
std::vector<AvailabilityReport> availability_by_period(
    const std::vector<ListedEntry>& entries, const std::vector<std::string>& files,
    std::optional<std::int64_t> since, std::optional<std::int64_t> until, std::int64_t now,
    std::optional<PeriodUnit> unit, const siteconfig::SiteConfig* site);

}  // namespace vigilor::cli
