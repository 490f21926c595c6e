#include "cli/availability.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace vigilor::cli {
namespace {

struct Outage {
    std::int64_t start = 0;
    std::int64_t end = 0;  // exclusive
};

struct ServerTally {
    std::vector<std::int64_t> abend_times;  // of the counted ABENDs
    std::int64_t downtime = 0;
    std::vector<Outage> outages;  // every outage of the server, clipped to the period
};

std::int64_t downtime_of(const HistoryEntry& e) {
    return std::max<std::int64_t>(history::downtime(e.record), 0);
}

std::int64_t covered_seconds(std::vector<Outage> outages) {
    std::sort(outages.begin(), outages.end(),
              [](const Outage& a, const Outage& b) { return a.start < b.start; });
    std::int64_t total = 0, reach = std::numeric_limits<std::int64_t>::min();
    for (const auto& o : outages) {
        std::int64_t from = std::max(o.start, reach);
        if (o.end > from) total += o.end - from;
        reach = std::max(reach, o.end);
    }
    return total;
}

// Sum of the gaps between consecutive ABENDs and their number.
std::pair<std::int64_t, std::int64_t> gaps_of(std::vector<std::int64_t> times) {
    if (times.size() < 2) return {0, 0};
    std::sort(times.begin(), times.end());
    return {times.back() - times.front(), static_cast<std::int64_t>(times.size()) - 1};
}

void set_means(AvailabilityFigures& f, const std::optional<Period>& period, std::int64_t gap_sum,
               std::int64_t gap_count) {
    if (f.abends > 0)
        f.mttr_seconds = static_cast<double>(f.downtime_seconds) / static_cast<double>(f.abends);
    if (gap_count > 0)
        f.mtbf_seconds = static_cast<double>(gap_sum) / static_cast<double>(gap_count);
    if (period)
        f.abends_per_month = static_cast<double>(f.abends) /
                             (static_cast<double>(period->length()) / seconds_per_month);
}

}  // namespace

AvailabilityReport compute_availability(const std::vector<HistoryEntry>& entries,
                                        std::optional<std::int64_t> since,
                                        std::optional<std::int64_t> until, std::int64_t now) {
    AvailabilityReport report;
    std::int64_t end = until.value_or(now);
    std::optional<std::int64_t> start = since;
    if (!start && !entries.empty()) {
        start = std::min_element(entries.begin(), entries.end(),
                                 [](const HistoryEntry& a, const HistoryEntry& b) {
                                     return a.record.abend_time < b.record.abend_time;
                                 })
                    ->record.abend_time;
    }
    if (start && *start <= end) report.period = Period{*start, end};

    std::map<std::string, ServerTally> tallies;
    for (const auto& e : entries) {
        ServerTally& t = tallies[e.record.server_name];
        if (!report.period) continue;
        const Period& p = *report.period;
        std::int64_t at = e.record.abend_time;
        if (at >= p.since && at <= p.until) {
            t.abend_times.push_back(at);
            t.downtime += downtime_of(e);
        }
        Outage o{std::max(at, p.since), std::min(at + downtime_of(e), p.until + 1)};
        if (o.end > o.start) t.outages.push_back(o);
    }

    std::int64_t gap_sum = 0, gap_count = 0, servers_downtime = 0;
    for (auto& [name, t] : tallies) {
        AvailabilityFigures f;
        f.server = name;
        f.abends = static_cast<std::int64_t>(t.abend_times.size());
        f.downtime_seconds = t.downtime;
        f.downtime_in_period_seconds = covered_seconds(std::move(t.outages));
        if (report.period)
            f.availability = 1.0 - static_cast<double>(f.downtime_in_period_seconds) /
                                       static_cast<double>(report.period->length());
        auto [sum, count] = gaps_of(t.abend_times);
        set_means(f, report.period, sum, count);
        gap_sum += sum;
        gap_count += count;
        servers_downtime += f.downtime_in_period_seconds;
        report.total.abends += f.abends;
        report.total.downtime_seconds += f.downtime_seconds;
        report.servers.push_back(std::move(f));
    }
    AvailabilityFigures& total = report.total;
    total.downtime_in_period_seconds = servers_downtime;
    if (report.period && !report.servers.empty())
        total.availability = 1.0 - static_cast<double>(servers_downtime) /
                                       (static_cast<double>(report.period->length()) *
                                        static_cast<double>(report.servers.size()));
    set_means(total, report.period, gap_sum, gap_count);
    return report;
}

}  // namespace vigilor::cli
