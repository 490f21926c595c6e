// The periods of `availability --by` and the business hours of `--business-hours`, both in
// local time (TZ), so that a month, week or day starts at the zone's own midnight and a day of a
// summer-time change is 23 or 25 hours long.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/availability.h"
#include "cli/list_query.h"
#include "siteconfig/site_config.h"

namespace vigilor::cli {

enum class PeriodUnit { month, week, day };

std::optional<PeriodUnit> period_unit_of(std::string_view name);

// Local midnights and hours as local_midnight and local_time give them, with the zone asked
// only at each local day's first and last second: a day whose offset is the same at both ends,
// as are the days before and after it, starts 86400 seconds after the day before and holds its
// hours at steps of 3600 seconds. Any other day (a change of summer time, a zone's new rule)
// is asked of mktime as before. Walks in time order ask the zone twice a local day.
class LocalDayStarts {
  public:
    // The local midnight that starts the day holding `t`.
    std::int64_t start_of(std::int64_t t);
    // The local midnight after the day that starts at `start` (a value start_of gave); a zone
    // rule that gives no later one steps a day on.
    std::int64_t next_after(std::int64_t start);
    // The local time of `hour` (0 to 24, 24 the next midnight) on the day that starts at `start`,
    // or nothing when the zone rules give none.
    std::optional<std::int64_t> hour_of(std::int64_t start, int hour);
    // The local date and weekday of `start`.
    const std::tm& date_of(std::int64_t start);

  private:
    struct Day {
        std::int64_t start = 0;
        std::tm first{};       // the local time of `start`
        bool regular = false;  // `start` is a midnight, and the offset is the same at 23:59:59
    };
    const Day& day_at(std::int64_t start);
    // Regular, as are the days before and after it, at one offset.
    bool even(std::int64_t start);
    std::array<Day, 4> days_{};
    std::size_t count_ = 0, next_ = 0;
    std::optional<std::int64_t> last_regular_;  // the start of the last regular day met
};

// `whole` cut at every local midnight that starts a month, an ISO week (Monday) or a day; the
// first and last pieces are clipped to `whole`. One piece at a time, so no list of them is made;
// without a unit the one piece is `whole`.
class PeriodCutter {
  public:
    PeriodCutter(const Period& whole, std::optional<PeriodUnit> unit);
    // The next piece, or nothing after the last.
    std::optional<Period> next();

  private:
    Period whole_;
    std::optional<PeriodUnit> unit_;
    LocalDayStarts days_;
    std::int64_t start_, cut_;
    bool done_ = false;
};

// Every piece of PeriodCutter in a list (for a short period).
std::vector<Period> split_periods(const Period& whole, PeriodUnit unit);

// The peak business hours of the site within `whole`, by the cost analysis's rule: a second is
// peak when its local hour lies from the hour of the peak start to the hour of the peak end,
// both included (minutes are not looked at), on a day whose peak-days byte is 1. So on a peak
// day with peak start 8:30 and end 17:15 the span is 08:00:00 to 17:59:59 local time. Empty when
// the start hour is after the end hour or no day is a peak day.
std::vector<Span> business_spans(const Period& whole, const siteconfig::SiteConfig& site);
// The same into `spans`, with the days of `days`.
void business_spans(const Period& whole, const siteconfig::SiteConfig& site, LocalDayStarts& days,
                    std::vector<Span>& spans);

// Why the business hours of a VIGILOR.CFG cannot be counted (siteconfig/site_config.h).
using siteconfig::business_hours_fault;

// The bounds of the options: `since` (or the first ABEND) to `until` (or `now`). A bound that
// lay outside the 32-bit range and was taken as its end is `cut`: periods of a unit then start
// at the first and end with the last outage of the ABENDs within the bounds, instead of running
// through every empty day back to 1901 or on to 2038.
struct PeriodBounds {
    std::optional<std::int64_t> since, until;
    std::int64_t now = 0;
    bool since_cut = false, until_cut = false;
};

// Called with the figures of each period in turn; false stops the walk (a failed write).
using PeriodVisitor = std::function<bool(const AvailabilityReport&)>;

// The figures of availability for each period of `unit` within the bounds, or for the whole
// period without a unit, counted within the business hours of `site` when it is given, gathered
// while the history is walked: per server only its counts per period (its counted ABENDs, the
// first and last of them and their downtime) and its outages, merged as they come, never a
// record. Every server seen has figures in every period. The periods are then made and handed
// to `visit` one at a time and never kept, so memory grows with the servers' outages and the
// periods holding ABENDs, not with the length of the period.
class PeriodTally {
  public:
    PeriodTally(const PeriodBounds& bounds, std::optional<PeriodUnit> unit,
                const siteconfig::SiteConfig* site);
    ~PeriodTally();
    PeriodTally(const PeriodTally&) = delete;
    PeriodTally& operator=(const PeriodTally&) = delete;

    // `file` names the entry's history file when several are read.
    void add(const HistoryEntry& entry, const std::string& file = {});
    // Each period's figures in turn, until `visit` returns false.
    void finish(const PeriodVisitor& visit);

  private:
    struct Servers;
    PeriodBounds bounds_;
    std::optional<PeriodUnit> unit_;
    const siteconfig::SiteConfig* site_;
    std::int64_t end_;
    std::optional<std::int64_t> first_abend_;    // of every entry
    std::optional<std::int64_t> first_counted_;  // of the ABENDs within the bounds
    std::optional<std::int64_t> last_outage_;    // of their outages, cut at the end
    std::int64_t unit_from_ = 1, unit_to_ = 0;   // the unit of the last entry: [from, to)
    LocalDayStarts days_;
    std::unique_ptr<Servers> servers_;
};

// The same for entries in a list (`files` names the history file of each entry's `file` when
// several are read; empty for one).
void availability_by_period(const std::vector<ListedEntry>& entries,
                            const std::vector<std::string>& files, const PeriodBounds& bounds,
                            std::optional<PeriodUnit> unit, const siteconfig::SiteConfig* site,
                            const PeriodVisitor& visit);

}  // namespace vigilor::cli
