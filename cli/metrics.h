// `vigilor-report metrics`: the ABEND history in the Prometheus text exposition format 0.0.4,
// for node_exporter's textfile collector or any scraper.
//
// Per server (label `server`, and `file` when several histories are read):
// - vigilor_abends_total, vigilor_downtime_seconds_total: counters over the whole history;
// - vigilor_last_abend_timestamp_seconds: gauge, the latest ABEND time of the server;
// - vigilor_availability_ratio, vigilor_mttr_seconds, vigilor_mtbf_seconds: gauges over the
//   window from `since` to `now`, as `availability` computes them. A gauge without a value in
//   the window (MTTR without an ABEND, MTBF with fewer than two) has no sample: a scraper then
//   sees the series as absent rather than as a made-up number;
// - vigilor_abend_signatures, vigilor_abend_repeats: gauges over the same window, the distinct
//   fault signatures (history/fault_signature.h) of the server's ABENDs and the ABENDs whose
//   signature the server had before within it. Nothing per signature: label values made of
//   free text would grow a time-series database without bound;
// - vigilor_downtime_cost_total: counter, the actual cost of the recorded ABENDs as the report
//   prices them, in the currency of the cost categories; only when the tally is priced.
// And once, without labels: vigilor_metrics_window_seconds, the length of that window (both
// ends included, the length availability divides by), so that a dashboard reads them rightly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/availability.h"
#include "cli/history_scan.h"
#include "cli/site_costs.h"

namespace vigilor::cli {

// The figures of one history file, gathered while it is walked (nothing of a record is kept):
// the name its samples carry when there are several files, the whole-history counters per
// server, and the window's availability tally.
class MetricsTally {
  public:
    MetricsTally(std::string file, std::int64_t since, std::int64_t now);
    ~MetricsTally();
    MetricsTally(const MetricsTally&) = delete;
    MetricsTally& operator=(const MetricsTally&) = delete;
    MetricsTally(MetricsTally&&) noexcept;

    void add(const HistoryEntry& entry);
    // Prices every recorded ABEND with `costs` (kept by reference) for the cost counter.
    void price(const SiteCosts& costs) { costs_ = &costs; }

  private:
    friend std::string format_metrics(std::vector<MetricsTally>& tallies);
    struct Counters;
    std::string file_;
    std::int64_t since_, now_;
    const SiteCosts* costs_ = nullptr;
    std::unique_ptr<Counters> counters_;
    std::unique_ptr<AvailabilityTally> window_;
};

// The exposition of every tally; a `file` label only when there is more than one.
std::string format_metrics(std::vector<MetricsTally>& tallies);

// A label value as the format writes it between quotes: backslash, double quote and line feed
// escaped as \\, \" and \n. The text is UTF-8 already.
std::string escape_label_value(std::string_view text);

}  // namespace vigilor::cli
