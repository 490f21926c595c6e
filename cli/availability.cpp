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

// The outages of one server as a union of intervals. Outages come in time order in a server's
// history, so most are merged into the last one or appended; one out of order is appended too,
// and the list is sorted and merged again whenever it has doubled since it last was.
class OutageUnion {
  public:
    void add(Outage o) {
        if (sorted_ && !list_.empty() && o.start >= list_.back().start) {
            if (o.start <= list_.back().end) {
                list_.back().end = std::max(list_.back().end, o.end);
                return;
            }
        } else if (!list_.empty()) {
            sorted_ = false;
        }
        list_.push_back(o);
        if (!sorted_ && list_.size() >= 2 * merged_size_ + 16) merge();
    }
    std::int64_t covered_seconds() {
        merge();
        std::int64_t total = 0;
        for (const auto& o : list_) total += o.end - o.start;
        return total;
    }
    // The part of the union within `spans` (in time order, not overlapping).
    std::int64_t seconds_within(const std::vector<Span>& spans) {
        merge();
        std::int64_t total = 0;
        std::size_t j = 0;
        for (const auto& o : list_) {
            while (j < spans.size() && spans[j].end <= o.start) ++j;
            for (std::size_t k = j; k < spans.size() && spans[k].start < o.end; ++k)
                total += std::min(o.end, spans[k].end) - std::max(o.start, spans[k].start);
        }
        return total;
    }

  private:
    void merge() {
        if (!sorted_) {
            std::sort(list_.begin(), list_.end(),
                      [](const Outage& a, const Outage& b) { return a.start < b.start; });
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
    std::vector<Outage> list_;
    std::size_t merged_size_ = 0;
    bool sorted_ = true;
};
static_assert(sizeof(Outage) == 16);

struct ServerTally {
    std::int64_t abends = 0;  // counted
    std::int64_t first_abend = 0, last_abend = 0;
    std::int64_t downtime = 0;
    OutageUnion outages;           // every outage of the server, clipped to the period
    reports::ReportTotals priced;  // of the counted ABENDs, when they are priced
};

std::int64_t downtime_of(const HistoryEntry& e) {
    return std::max<std::int64_t>(history::downtime(e.record), 0);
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

struct AvailabilityTally::Servers {
    std::map<std::pair<std::string, std::string>, ServerTally> tallies;  // by file, server
};

AvailabilityTally::AvailabilityTally(std::optional<std::int64_t> since,
                                     std::optional<std::int64_t> until, std::int64_t now,
                                     const std::vector<Span>* counted)
    : since_(since),
      end_(until.value_or(now)),
      counted_(counted),
      servers_(std::make_unique<Servers>()) {}

AvailabilityTally::~AvailabilityTally() = default;

// Without --since the period starts at the first ABEND of the file, which only the end of the
// walk knows; every ABEND lies at or after it, so each is counted as if the period were known,
// and everything is dropped at the end when the period turns out to be empty.
void AvailabilityTally::add(const HistoryEntry& e, const std::string& file) {
    ServerTally& t = servers_->tallies[{file, e.record.server_name}];
    std::int64_t at = e.record.abend_time;
    if (!since_) first_abend_ = std::min(first_abend_.value_or(at), at);
    std::int64_t since = since_ ? *since_ : at;
    if (since > end_) return;
    if (at >= since && at <= end_) {
        t.first_abend = t.abends ? std::min(t.first_abend, at) : at;
        t.last_abend = t.abends ? std::max(t.last_abend, at) : at;
        ++t.abends;
        t.downtime += downtime_of(e);
        if (costs_) reports::add_to_report_totals(t.priced, e.record, costs_->site);
    }
    Outage o{std::max(at, since), std::min(at + downtime_of(e), end_ + 1)};
    if (o.end > o.start) t.outages.add(o);
}

void AvailabilityTally::add_server(const std::string& name, const std::string& file) {
    servers_->tallies[{file, name}];
}

AvailabilityReport AvailabilityTally::finish() {
    AvailabilityReport report;
    std::optional<std::int64_t> start = since_ ? since_ : first_abend_;
    if (start && *start <= end_) report.period = Period{*start, end_};
    // The length availability is counted over: the period, or the business hours within it.
    std::optional<std::int64_t> counted_length;
    if (report.period) counted_length = report.period->length();
    if (counted_ && report.period) {
        std::int64_t covered = 0;
        for (const auto& s : *counted_)
            covered += std::max<std::int64_t>(
                0, std::min(s.end, end_ + 1) - std::max(s.start, report.period->since));
        report.counted_seconds = covered;
        counted_length = covered;
    }

    std::int64_t gap_sum = 0, gap_count = 0, servers_downtime = 0;
    reports::ReportTotals priced;  // of every server together
    for (auto& [key, t] : servers_->tallies) {
        AvailabilityFigures f;
        f.file = key.first;
        f.server = key.second;
        std::int64_t sum = 0, count = 0;
        if (report.period) {
            f.abends = t.abends;
            f.downtime_seconds = t.downtime;
            f.downtime_in_period_seconds =
                counted_ ? t.outages.seconds_within(*counted_) : t.outages.covered_seconds();
            if (*counted_length > 0)
                f.availability = 1.0 - static_cast<double>(f.downtime_in_period_seconds) /
                                           static_cast<double>(*counted_length);
            if (t.abends >= 2) sum = t.last_abend - t.first_abend, count = t.abends - 1;
            if (costs_) {
                f.cost = reports::downtime_cost(t.priced, costs_->site, costs_->categories);
                reports::add_report_totals(priced, t.priced);
            }
        }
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
    if (report.period && !report.servers.empty() && *counted_length > 0)
        total.availability = 1.0 - static_cast<double>(servers_downtime) /
                                       (static_cast<double>(*counted_length) *
                                        static_cast<double>(report.servers.size()));
    set_means(total, report.period, gap_sum, gap_count);
    if (costs_ && report.period)
        total.cost = reports::downtime_cost(priced, costs_->site, costs_->categories);
    return report;
}

AvailabilityReport compute_availability(const std::vector<HistoryEntry>& entries,
                                        std::optional<std::int64_t> since,
                                        std::optional<std::int64_t> until, std::int64_t now) {
    AvailabilityTally tally(since, until, now);
    for (const auto& e : entries) tally.add(e);
    return tally.finish();
}

}  // namespace vigilor::cli
