// Availability figures of the ABEND history over a period, per server and in total.
//
// - The period runs from `since` to `until`, both inclusive (a period of one day is 86400
//   seconds); by default from the first ABEND of the file to now.
// - An ABEND counts when its ABEND time lies in the period. Its downtime is restore time minus
//   ABEND time (32-bit, as the reports take it); a restore time before the ABEND counts as no
//   downtime, since a damaged record must not make a server more than available.
// - Availability = 1 - downtime within the period / length of the period. Downtime within the
//   period is the part of every outage of the server (an ABEND before `since` that lasted into
//   the period included) that overlaps the period, overlapping outages once.
// - MTTR = mean downtime of the counted ABENDs. MTBF = mean time between consecutive counted
//   ABENDs of one server, in time order (so it needs two). ABENDs per month over the period,
//   a month being a mean Gregorian month of 30.436875 days.
// - The total counts every server of the file: its availability is the servers' mean (their
//   downtime within the period over servers x period), its MTBF the mean over all consecutive
//   pairs of each server's ABENDs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/history_scan.h"
#include "cli/site_costs.h"
#include "reports/cost_analysis.h"

namespace vigilor::cli {

constexpr double seconds_per_month = 30.436875 * 86400;

struct Period {
    std::int64_t since = 0;
    std::int64_t until = 0;  // inclusive
    std::int64_t length() const { return until - since + 1; }
};

// A stretch of seconds [start, end).
struct Span {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool operator==(const Span&) const = default;
};

struct AvailabilityFigures {
    std::string file;    // the server's history file when several are read; else empty
    std::string server;  // CP437, as the file holds it; empty for the total
    std::int64_t abends = 0;
    std::int64_t downtime_seconds = 0;  // of the counted ABENDs
    std::int64_t downtime_in_period_seconds = 0;
    // Nothing where the figure has no value: an empty period, no ABEND, fewer than two.
    std::optional<double> availability;
    std::optional<double> mttr_seconds;
    std::optional<double> mtbf_seconds;
    std::optional<double> abends_per_month;
    // Within business hours only: the downtime within the period counted in them (the
    // downtime availability is computed from) over the counted ABENDs; nothing without one.
    std::optional<double> business_mttr_seconds;
    // With the site's costs: what the counted ABENDs cost, as the report prices them.
    std::optional<reports::DowntimeCost> cost;
};

struct AvailabilityReport {
    // Nothing when neither bound was given and the file holds no ABEND to start from, or the
    // first ABEND lies after `until`.
    std::optional<Period> period;
    // With business hours only: the seconds of the period that they cover, the length that
    // availability is counted over (0 when the site has no business hours at all).
    std::optional<std::int64_t> counted_seconds;
    std::vector<AvailabilityFigures> servers;  // by file, then server name
    AvailabilityFigures total;
};

// The outages of one server as a union of stretches [start, end). Outages come in time order in
// a server's history, so most are merged into the last one or appended; one out of order is
// appended too, and the list is sorted and merged again whenever it has doubled since it last
// was.
class OutageUnion {
  public:
    void add(Span o);
    std::int64_t covered_seconds();
    // The part of the union within `spans` (in time order, not overlapping).
    std::int64_t seconds_within(const std::vector<Span>& spans);
    // The part of the union within `window`, and within `spans` too when given (in time order,
    // not overlapping, inside the window). Windows asked for in time order, not overlapping,
    // pass `from` on: it skips the stretches that ended before the window before.
    std::int64_t seconds_within(Span window, const std::vector<Span>* spans, std::size_t& from);
    // How many stretches the union holds after merging.
    std::size_t size() {
        merge();
        return list_.size();
    }

  private:
    void merge();
    std::vector<Span> list_;
    std::size_t merged_size_ = 0;
    bool sorted_ = true;
};

// What one server's figures are made of: its counted ABENDs (their number, the first and last
// of them and their downtime) and its downtime within what is counted of the period.
struct ServerCounts {
    std::string file, server;
    std::int64_t abends = 0, first_abend = 0, last_abend = 0, downtime = 0;
    std::int64_t downtime_in_period = 0;
    const reports::ReportTotals* priced = nullptr;  // with costs: of the counted ABENDs
};

// The report of `period` (nothing: none) from the servers' counts; `counted_seconds` the
// business hours within it, when only they count. With `costs` every figure is priced.
AvailabilityReport availability_report(const std::optional<Period>& period,
                                       std::optional<std::int64_t> counted_seconds,
                                       const std::vector<ServerCounts>& servers,
                                       const SiteCosts* costs = nullptr);

// The figures gathered while the history is walked: per server only its counts, its first and
// last counted ABEND and its outages (16 bytes each, merged as they come), never a record.
class AvailabilityTally {
  public:
    // With `counted` (stretches in time order, not overlapping, within the period), only the
    // seconds of the period that they cover count for availability: its length is theirs, and
    // of every outage only the part within them is downtime.
    AvailabilityTally(std::optional<std::int64_t> since, std::optional<std::int64_t> until,
                      std::int64_t now, const std::vector<Span>* counted = nullptr);
    ~AvailabilityTally();
    AvailabilityTally(const AvailabilityTally&) = delete;
    AvailabilityTally& operator=(const AvailabilityTally&) = delete;

    // `file` names the entry's history file when several are read: a server is one server of
    // one file.
    void add(const HistoryEntry& entry, const std::string& file = {});
    // A server of the file that has figures even when none of its entries is added.
    void add_server(const std::string& name, const std::string& file = {});
    // Prices the counted ABENDs of every server and of the total with `costs` (kept by
    // reference): each figure then has its cost.
    void price(const SiteCosts& costs) { costs_ = &costs; }
    AvailabilityReport finish();

  private:
    struct Servers;
    std::optional<std::int64_t> since_;
    std::int64_t end_;
    std::optional<std::int64_t> first_abend_;
    const std::vector<Span>* counted_;
    const SiteCosts* costs_ = nullptr;
    std::unique_ptr<Servers> servers_;
};

AvailabilityReport compute_availability(const std::vector<HistoryEntry>& entries,
                                        std::optional<std::int64_t> since,
                                        std::optional<std::int64_t> until, std::int64_t now);

}  // namespace vigilor::cli
