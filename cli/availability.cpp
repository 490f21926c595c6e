/*
 * Computes availability, MTTR and MTBF from ABEND entries without keeping the entries.
 * AvailabilityTally::add files each entry under its server as counts and an outage clipped to the
 * period; finish() fixes the period, turns the tallies into ServerCounts and hands them to
 * availability_report, which does the arithmetic for the servers and the total. OutageUnion makes
 * seconds covered by several outages count once. For complete costs, price() has to come before
 * the first add().
 */
#include "cli/availability.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace vigilor::cli {

void OutageUnion::add(Span o) {
    // While sorted_ holds, the stretches are in order and neither overlap nor touch, so one that
    // starts no earlier than the last can meet only the last. After [10, 20), adding [15, 30)
    // gives [10, 30), and [40, 50) is appended; [5, 8) then clears sorted_ and waits for merge().
    if (sorted_ && !list_.empty() && o.start >= list_.back().start) {
        if (o.start <= list_.back().end) {
            list_.back().end = std::max(list_.back().end, o.end);
            return;
        }
    } else if (!list_.empty()) {
        sorted_ = false;
    }
    list_.push_back(o);
    // With 10 stretches left by the last merge, the next comes at 36, so sorting stays rare.
    if (!sorted_ && list_.size() >= 2 * merged_size_ + 16) merge();
}

std::int64_t OutageUnion::covered_seconds() {
    merge();
    std::int64_t total = 0;
    for (const auto& o : list_) total += o.end - o.start;
    return total;
}

std::int64_t OutageUnion::seconds_within(Span window, const std::vector<Span>* spans,
                                         std::size_t& from) {
    // from is an index into the merged list, so no outage may be added between calls that pass it
    // on. It moves past stretches that ended by the window's start but not past one that goes on:
    // [90, 120) gives 10 seconds to the window [0, 100) and 20 to [100, 200).
    merge();
    while (from < list_.size() && list_[from].end <= window.start) ++from;
    std::int64_t total = 0;
    std::size_t j = 0;
    for (std::size_t i = from; i < list_.size() && list_[i].start < window.end; ++i) {
        const Span o{std::max(list_[i].start, window.start), std::min(list_[i].end, window.end)};
        if (!spans) {
            total += o.end - o.start;
            continue;
        }
        while (j < spans->size() && (*spans)[j].end <= o.start) ++j;
        // k starts anew from j because one span can reach into several outages; j itself only
        // moves forward, since the outages come in order.
        for (std::size_t k = j; k < spans->size() && (*spans)[k].start < o.end; ++k)
            total += std::min(o.end, (*spans)[k].end) - std::max(o.start, (*spans)[k].start);
    }
    return total;
}

void OutageUnion::merge() {
    if (!sorted_) {
        std::sort(list_.begin(), list_.end(),
                  [](const Span& a, const Span& b) { return a.start < b.start; });
        // Merges in place: kept is the last finished stretch and stays below i, so no unread
        // element is overwritten. Sorted [5, 8), [10, 30), [25, 40) end as [5, 8), [10, 40).
        std::size_t kept = 0;
        for (std::size_t i = 1; i < list_.size(); ++i) {
            if (list_[i].start <= list_[kept].end)
                list_[kept].end = std::max(list_[kept].end, list_[i].end);
            else
                list_[++kept] = list_[i];
        }
        list_.resize(list_.empty() ? 0 : kept + 1);
        sorted_ = true;
    }
    merged_size_ = list_.size();
}

static_assert(sizeof(Span) == 16);

namespace {

struct ServerTally {
    AbendCounts counted;
    OutageUnion outages;           // every outage of the server, clipped to the period
    reports::ReportTotals priced;  // of the counted ABENDs, when they are priced
};

// The counts of f must be filled in first. A mean with nothing to divide by stays empty, but a
// period without ABENDs still has 0 ABENDs per month. Two ABENDs in 604800 seconds, about 0.23 of
// a mean month, give about 8.7.
void set_means(AvailabilityFigures& f, const std::optional<Period>& period, std::int64_t gap_sum,
               std::int64_t gap_count, bool business) {
    if (f.abends > 0)
        f.mttr_seconds = static_cast<double>(f.downtime_seconds) / static_cast<double>(f.abends);
    if (business && f.abends > 0)
        f.business_mttr_seconds =
            static_cast<double>(f.downtime_in_period_seconds) / static_cast<double>(f.abends);
    if (gap_count > 0)
        f.mtbf_seconds = static_cast<double>(gap_sum) / static_cast<double>(gap_count);
    if (period)
        f.abends_per_month = static_cast<double>(f.abends) /
                             (static_cast<double>(period->length()) / seconds_per_month);
}

}  // namespace

std::int64_t counted_downtime(const HistoryEntry& e) {
    return std::max<std::int64_t>(history::downtime(e.record), 0);
}

struct AvailabilityTally::Servers {
    ServerTable<ServerTally> table;
};

AvailabilityTally::AvailabilityTally(std::optional<std::int64_t> since,
                                     std::optional<std::int64_t> until, std::int64_t now)
    : since_(since), end_(until.value_or(now)), servers_(std::make_unique<Servers>()) {}

// Defined here because deleting Servers needs the complete type, which the header only declares.
AvailabilityTally::~AvailabilityTally() = default;

// Without --since the period starts at the first ABEND of the file, which only the end of the
// walk knows; every ABEND lies at or after it, so each is counted as if the period were known,
// and everything is dropped at the end when the period turns out to be empty.
void AvailabilityTally::add(const HistoryEntry& e, const std::string& file) {
    // Looked up before anything is ruled out, so a server without a counted ABEND still appears in
    // the report and in the total's mean.
    ServerTally& t = servers_->table.of(file, server_name_of(e));
    const std::int64_t at = e.record.abend_time;
    if (!since_) first_abend_ = std::min(first_abend_.value_or(at), at);
    if (since_ && *since_ > end_) return;
    const std::int64_t downtime = counted_downtime(e);
    if (counts_within(at, since_, end_)) {
        t.counted.add(at, downtime);
        if (costs_) reports::add_to_report_totals(t.priced, e.record, costs_->site);
    }
    // An ABEND before the period is not counted but can still leave an outage in it: with since
    // 1000, one at 900 lasting 300 seconds adds [1000, 1200).
    if (const auto o = outage_within(at, downtime, since_, end_)) t.outages.add(*o);
}

AvailabilityReport AvailabilityTally::finish() {
    std::optional<Period> period;
    std::optional<std::int64_t> start = since_ ? since_ : first_abend_;
    if (start && *start <= end_) period = Period{*start, end_};
    std::vector<ServerCounts> servers;
    servers.reserve(servers_->table.tracks().size());
    for (auto& [key, t] : servers_->table.tracks()) {
        const AbendCounts& n = t.counted;
        ServerCounts c{key.first, key.second, n.abends, n.first_abend, n.last_abend, n.downtime};
        if (period) c.downtime_in_period = t.outages.covered_seconds();
        if (costs_) c.priced = &t.priced;
        servers.push_back(std::move(c));
    }
    return availability_report(period, std::nullopt, servers, costs_);
}

AvailabilityReport availability_report(const std::optional<Period>& period,
                                       std::optional<std::int64_t> counted_seconds,
                                       const std::vector<ServerCounts>& servers,
                                       const SiteCosts* costs) {
    AvailabilityReport report;
    report.period = period;
    report.counted_seconds = counted_seconds;
    std::optional<std::int64_t> counted_length;
    if (period) counted_length = counted_seconds ? *counted_seconds : period->length();
    const bool business = counted_seconds.has_value();

    std::int64_t gap_sum = 0, gap_count = 0, servers_downtime = 0;
    reports::ReportTotals priced;  // of every server together
    report.servers.reserve(servers.size());
    for (const ServerCounts& c : servers) {
        AvailabilityFigures f;
        f.file = c.file;
        f.server = c.server;
        std::int64_t sum = 0, count = 0;
        if (period) {
            f.abends = c.abends;
            f.downtime_seconds = c.downtime;
            f.downtime_in_period_seconds = c.downtime_in_period;
            if (*counted_length > 0)
                f.availability = 1.0 - static_cast<double>(f.downtime_in_period_seconds) /
                                           static_cast<double>(*counted_length);
            // The gaps between consecutive ABENDs add up to last minus first, so the times between
            // need not be kept: ABENDs at 0, 1000 and 7200 give 7200 over 2 gaps.
            if (c.abends >= 2) sum = c.last_abend - c.first_abend, count = c.abends - 1;
            if (costs && c.priced) {
                f.cost = reports::downtime_cost(*c.priced, costs->site, costs->categories);
                reports::add_report_totals(priced, *c.priced);
            }
        }
        set_means(f, period, sum, count, business);
        // Sums and numbers of gaps are gathered, not the servers' means, so a server with more
        // pairs weighs more in the total.
        gap_sum += sum;
        gap_count += count;
        servers_downtime += f.downtime_in_period_seconds;
        report.total.abends += f.abends;
        report.total.downtime_seconds += f.downtime_seconds;
        report.servers.push_back(std::move(f));
    }
    AvailabilityFigures& total = report.total;
    total.downtime_in_period_seconds = servers_downtime;
    // For one day and two servers, one of them down for 864 seconds, this is 1 - 864 / (86400 x 2)
    // = 0.995. Business hours of length 0 leave it empty.
    if (period && !report.servers.empty() && *counted_length > 0)
        total.availability = 1.0 - static_cast<double>(servers_downtime) /
                                       (static_cast<double>(*counted_length) *
                                        static_cast<double>(report.servers.size()));
    set_means(total, period, gap_sum, gap_count, business);
    if (costs && period)
        total.cost = reports::downtime_cost(priced, costs->site, costs->categories);
    return report;
}

AvailabilityReport compute_availability(const std::vector<HistoryEntry>& entries,
                                        std::optional<std::int64_t> since,
                                        std::optional<std::int64_t> until, std::int64_t now) {
    // The entries are added without a file name, so servers are told apart by name alone.
    AvailabilityTally tally(since, until, now);
    for (const auto& e : entries) tally.add(e);
    return tally.finish();
}

}  // namespace vigilor::cli
