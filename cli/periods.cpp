#include "cli/periods.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/calendar.h"
#include "cli/list_query.h"
#include "history/history_record.h"

namespace vigilor::cli {
namespace {

std::tm local_of(std::int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!localtime_r(&tt, &tm)) tm = std::tm{};
    return tm;
}

// The local midnight that starts the unit holding `t`, and the one after it.
std::int64_t unit_start(std::int64_t t, PeriodUnit unit) {
    std::tm tm = local_of(t);
    int day = tm.tm_mday;
    if (unit == PeriodUnit::month) day = 1;
    if (unit == PeriodUnit::week) day -= (tm.tm_wday + 6) % 7;  // back to Monday
    return local_midnight(tm.tm_year + 1900, tm.tm_mon + 1, day).value_or(t);
}

std::int64_t next_unit_start(std::int64_t start, PeriodUnit unit) {
    std::tm tm = local_of(start);
    int year = tm.tm_year + 1900, month = tm.tm_mon + 1, day = tm.tm_mday;
    if (unit == PeriodUnit::month) ++month, day = 1;
    if (unit == PeriodUnit::week) day += 7;
    if (unit == PeriodUnit::day) day += 1;
    auto next = local_midnight(year, month, day);
    // A zone rule that gives no later midnight would stop the cutting: step a day on instead.
    return next && *next > start ? *next : start + 86400;
}

}  // namespace

std::optional<PeriodUnit> period_unit_of(std::string_view name) {
    if (name == "month") return PeriodUnit::month;
    if (name == "week") return PeriodUnit::week;
    if (name == "day") return PeriodUnit::day;
    return std::nullopt;
}

PeriodCutter::PeriodCutter(const Period& whole, std::optional<PeriodUnit> unit)
    : whole_(whole),
      unit_(unit),
      start_(whole.since),
      cut_(unit ? unit_start(whole.since, *unit) : whole.since),
      done_(whole.since > whole.until) {}

std::optional<Period> PeriodCutter::next() {
    while (!done_) {
        Period p{start_, whole_.until};
        if (unit_) {
            // The cuts only grow (a zone rule that gives no later midnight steps a day on), so a
            // cut at or before the start is passed by.
            cut_ = next_unit_start(cut_, *unit_);
            if (cut_ - 1 < start_) continue;
            p.until = std::min(cut_ - 1, whole_.until);
        }
        done_ = p.until == whole_.until;
        start_ = p.until + 1;
        return p;
    }
    return std::nullopt;
}

std::vector<Period> split_periods(const Period& whole, PeriodUnit unit) {
    std::vector<Period> periods;
    PeriodCutter cutter(whole, unit);
    while (auto p = cutter.next()) periods.push_back(*p);
    return periods;
}

std::vector<Span> business_spans(const Period& whole, const siteconfig::SiteConfig& site) {
    std::vector<Span> spans;
    int first_hour = std::max<int>(site.peak_start().hour, 0);
    int last_hour = std::min<int>(site.peak_end().hour, 23);
    if (first_hour > last_hour) return spans;
    std::int64_t day = unit_start(whole.since, PeriodUnit::day);
    while (day <= whole.until) {
        std::tm tm = local_of(day);
        std::int64_t next = next_unit_start(day, PeriodUnit::day);
        if (site.counts_as_peak_day(tm.tm_wday)) {
            int y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
            auto from = local_time(y, m, d, first_hour, 0, 0);
            auto to = local_time(y, m, d, last_hour + 1, 0, 0);
            if (from && to) {
                Span s{std::max(*from, whole.since), std::min(*to, whole.until + 1)};
                if (s.end > s.start) spans.push_back(s);
            }
        }
        day = next;
    }
    return spans;
}

std::string business_hours_fault(const siteconfig::SiteConfig& site, std::size_t length) {
    if (length < siteconfig::site_config_size)
        return "short: " + std::to_string(length) + " of " +
               std::to_string(siteconfig::site_config_size) + " bytes";
    auto valid = [](platform::TimeOfDay t) {
        return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
               t.second <= 59;
    };
    auto text = [](platform::TimeOfDay t) {
        return std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
               std::to_string(t.second);
    };
    if (!valid(site.peak_start())) return "damaged: the peak start " + text(site.peak_start());
    if (!valid(site.peak_end())) return "damaged: the peak end " + text(site.peak_end());
    static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    for (int day = 0; day < siteconfig::days_per_week; ++day)
        if (std::uint8_t flag = site.peak_day_flag(day); flag > 1)
            return std::string("damaged: the peak-day byte of ") +
                   names[static_cast<std::size_t>(day)] + " is " + std::to_string(flag) +
                   ", not 0 or 1";
    return {};
}

namespace {

std::int64_t outage_end(const HistoryEntry& e) {
    return e.record.abend_time + std::max<std::int64_t>(history::downtime(e.record), 0);
}

// The start and end of the periods: the bounds, or the ABENDs within them where a bound was
// cut (or not given). Nothing when there is no period.
std::optional<Period> whole_period(const std::vector<ListedEntry>& entries, const PeriodBounds& b,
                                   bool by_unit) {
    const std::int64_t end = b.until.value_or(b.now);
    std::optional<std::int64_t> first, last;
    for (const auto& l : entries) {
        const std::int64_t at = l.entry.record.abend_time;
        if (b.since && at < *b.since) continue;
        if (at > end) continue;
        first = std::min(first.value_or(at), at);
        last = std::max(last.value_or(at), std::min(outage_end(l.entry), end));
    }
    std::optional<std::int64_t> since = b.since;
    if (!since) {
        // Without --since the period starts at the first ABEND of the file, wherever it lies.
        for (const auto& l : entries)
            since = std::min<std::int64_t>(since.value_or(l.entry.record.abend_time),
                                           l.entry.record.abend_time);
    }
    std::int64_t until = end;
    if (by_unit && b.since_cut) since = first;
    if (by_unit && b.until_cut) {
        if (!last) return std::nullopt;
        until = *last;
    }
    if (!since || *since > until) return std::nullopt;
    return Period{*since, until};
}

}  // namespace

void availability_by_period(std::vector<ListedEntry>& entries,
                            const std::vector<std::string>& files, const PeriodBounds& bounds,
                            std::optional<PeriodUnit> unit, const siteconfig::SiteConfig* site,
                            const PeriodVisitor& visit) {
    auto file_of = [&](const ListedEntry& l) {
        return l.file < files.size() ? files[l.file] : std::string();
    };
    const auto whole = whole_period(entries, bounds, unit.has_value());
    if (!whole) {
        // No period at all: the figures say so as the whole-period figures do.
        AvailabilityTally none(bounds.since, bounds.until, bounds.now);
        for (const auto& l : entries) none.add(l.entry, file_of(l));
        visit(none.finish());
        return;
    }
    std::set<std::pair<std::string, std::string>> servers;  // file, server
    for (const auto& l : entries) servers.insert({file_of(l), l.entry.record.server_name});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ListedEntry& a, const ListedEntry& b) {
                         return a.entry.record.abend_time < b.entry.record.abend_time;
                     });
    // The entries whose outage may still touch the coming periods: taken in ABEND time order as
    // the periods reach them, dropped once their outage has ended before a period starts.
    std::vector<const ListedEntry*> active;
    std::size_t next = 0;
    PeriodCutter cutter(*whole, unit);
    while (const auto period = cutter.next()) {
        const Period& p = *period;
        while (next < entries.size() && entries[next].entry.record.abend_time <= p.until)
            active.push_back(&entries[next++]);
        std::erase_if(active, [&](const ListedEntry* l) { return outage_end(l->entry) < p.since; });
        const std::vector<Span> hours = site ? business_spans(p, *site) : std::vector<Span>{};
        AvailabilityTally tally(p.since, p.until, bounds.now, site ? &hours : nullptr);
        for (const ListedEntry* l : active) tally.add(l->entry, file_of(*l));
        for (const auto& [file, name] : servers) tally.add_server(name, file);
        if (!visit(tally.finish())) return;
    }
}

}  // namespace vigilor::cli
