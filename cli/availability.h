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

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// The counted ABENDs of a server (of one period unit, or of the whole period): their number,
// the first and last of them and their downtime.
struct AbendCounts {
    std::int64_t abends = 0, first_abend = 0, last_abend = 0, downtime = 0;
    void add(std::int64_t at, std::int64_t downtime_seconds) {
        first_abend = abends ? std::min(first_abend, at) : at;
        last_abend = abends ? std::max(last_abend, at) : at;
        ++abends;
        downtime += downtime_seconds;
    }
    void add(const AbendCounts& other) {
        if (!other.abends) return;
        first_abend = abends ? std::min(first_abend, other.first_abend) : other.first_abend;
        last_abend = abends ? std::max(last_abend, other.last_abend) : other.last_abend;
        abends += other.abends;
        downtime += other.downtime;
    }
};

// The rules both tallies count an entry by: its downtime is restore minus ABEND time, none
// when the restore time lies before the ABEND (a damaged record must not make a server more
// than available); it counts when its ABEND time lies within [since, end]; its outage is
// [ABEND time, ABEND time + downtime) cut to the same bounds, when anything of it is left.
std::int64_t counted_downtime(const HistoryEntry& entry);
// The server name of an entry: from the record's bytes while the walk gives it (the walk then
// need not decode it), else the decoded one.
inline std::string_view server_name_of(const HistoryEntry& entry) {
    const history::RecordBytes* bytes = entry.bytes.get();
    return bytes ? bytes->server_name() : std::string_view(entry.record.server_name);
}
inline bool counts_within(std::int64_t at, std::optional<std::int64_t> since, std::int64_t end) {
    return (!since || at >= *since) && at <= end;
}
inline std::optional<Span> outage_within(std::int64_t at, std::int64_t downtime,
                                         std::optional<std::int64_t> since, std::int64_t end) {
    const Span o{since ? std::max(at, *since) : at, std::min(at + downtime, end + 1)};
    return o.end > o.start ? std::optional<Span>(o) : std::nullopt;
}

// The servers of a tally by file and name, in that order: the server of each entry is looked up
// with the last entry's kept at hand (a history's entries come mostly from one server), and a
// name is copied only when its server is first seen.
template <typename Track>
class ServerTable {
  public:
    using Key = std::pair<std::string, std::string>;  // file, server name
    Track& of(const std::string& file, std::string_view name) {
        if (!last_ || last_key_->second != name || last_key_->first != file) {
            const std::pair<std::string_view, std::string_view> key{file, name};
            auto found = tracks_.find(key);
            if (found == tracks_.end())
                found = tracks_.try_emplace(Key{file, std::string(name)}).first;
            last_key_ = &found->first;
            last_ = &found->second;
        }
        return *last_;
    }
    // The order of the keys, whether held as strings or as views of them.
    struct Order {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return std::pair<std::string_view, std::string_view>(a.first, a.second) <
                   std::pair<std::string_view, std::string_view>(b.first, b.second);
        }
    };
    std::map<Key, Track, Order>& tracks() { return tracks_; }

  private:
    std::map<Key, Track, Order> tracks_;
    const Key* last_key_ = nullptr;
    Track* last_ = nullptr;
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
// (Within business hours and by period: PeriodTally, cli/periods.h.)
class AvailabilityTally {
  public:
    AvailabilityTally(std::optional<std::int64_t> since, std::optional<std::int64_t> until,
                      std::int64_t now);
    ~AvailabilityTally();
    AvailabilityTally(const AvailabilityTally&) = delete;
    AvailabilityTally& operator=(const AvailabilityTally&) = delete;

    // `file` names the entry's history file when several are read: a server is one server of
    // one file.
    void add(const HistoryEntry& entry, const std::string& file = {});
    // Prices the counted ABENDs of every server and of the total with `costs` (kept by
    // reference): each figure then has its cost.
    void price(const SiteCosts& costs) { costs_ = &costs; }
    AvailabilityReport finish();

  private:
    struct Servers;
    std::optional<std::int64_t> since_;
    std::int64_t end_;
    std::optional<std::int64_t> first_abend_;
    const SiteCosts* costs_ = nullptr;
    std::unique_ptr<Servers> servers_;
};

AvailabilityReport compute_availability(const std::vector<HistoryEntry>& entries,
                                        std::optional<std::int64_t> since,
                                        std::optional<std::int64_t> until, std::int64_t now);

}  // namespace vigilor::cli
