/*
 * Cuts a stretch of local time into calendar pieces and counts server outages in each. A timestamp
 * is taken apart into local calendar fields, the day or month is moved, and the fields are turned
 * back into a timestamp, so the cuts follow the zone's clock changes. The last function joins the
 * pieces: it settles the whole period, cuts it, clips the business hours to each piece and hands
 * the entries to one tally per piece. Periods include their last second while spans stop before
 * their end, hence the + 1 where one becomes the other.
 */
#include "cli/periods.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <set>
#include <string>

#include "cli/calendar.h"
#include "history/history_record.h"

namespace vigilor::cli {
namespace {

// A time that localtime_r cannot convert gives an all-zero tm, so the callers read day 0 of
// January 1900, a Sunday.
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
    // tm_wday counts from Sunday as 0: Monday goes back (1 + 6) % 7 = 0 days, Sunday (0 + 6) % 7 =
    // 6. Wednesday the 2nd gives day 0, which is passed to local_midnight as it is.
    if (unit == PeriodUnit::week) day -= (tm.tm_wday + 6) % 7;  // back to Monday
    return local_midnight(tm.tm_year + 1900, tm.tm_mon + 1, day).value_or(t);
}

// Steps the calendar fields instead of adding seconds, so a day of 23 or 25 hours still ends at
// midnight. Fields are not carried here: December gives month 13, and the 30th plus a week gives
// day 37.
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

std::vector<Period> split_periods(const Period& whole, PeriodUnit unit) {
    std::vector<Period> periods;
    std::int64_t start = whole.since;
    // The cuts are counted from the unit's own start, but the first piece begins at `since`. By
    // month, 10 January to 5 March gives 10 to 31 January, February, and 1 to 5 March; a `since`
    // after `until` gives no piece.
    std::int64_t cut = unit_start(whole.since, unit);
    while (start <= whole.until) {
        cut = next_unit_start(cut, unit);
        std::int64_t last = std::min(cut - 1, whole.until);
        periods.push_back(Period{start, last});
        start = last + 1;
    }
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
            // The span ends where the hour after the last one begins: 18:00 for an end hour of 17,
            // and hour 24 for 23.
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

std::vector<AvailabilityReport> availability_by_period(
    const std::vector<ListedEntry>& entries, const std::vector<std::string>& files,
    std::optional<std::int64_t> since, std::optional<std::int64_t> until, std::int64_t now,
    std::optional<PeriodUnit> unit, const siteconfig::SiteConfig* site) {
    std::optional<std::int64_t> start = since;
    auto file_of = [&](const ListedEntry& l) {
        return l.file < files.size() ? files[l.file] : std::string();
    };
    // Without `since` the period opens at the earliest ABEND; with no entries either, `start`
    // stays empty.
    for (const auto& l : entries)
        if (!since)
            start = std::min<std::int64_t>(start.value_or(l.entry.record.abend_time),
                                           l.entry.record.abend_time);
    const std::int64_t end = until.value_or(now);
    std::vector<AvailabilityReport> reports;
    if (!start || *start > end) {
        // No period at all: the figures say so as the whole-period figures do.
        AvailabilityTally none(since, until, now);
        for (const auto& l : entries) none.add(l.entry, file_of(l));
        reports.push_back(none.finish());
        return reports;
    }
    const Period whole{*start, end};
    const std::vector<Period> periods = unit ? split_periods(whole, *unit) : std::vector{whole};
    const std::vector<Span> hours = site ? business_spans(whole, *site) : std::vector<Span>{};
    // Sized once, before the tallies are made: each is given a pointer to its element here, and
    // growing the vector would move the elements.
    std::vector<std::vector<Span>> hours_of(periods.size());
    std::vector<std::unique_ptr<AvailabilityTally>> tallies;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const Period& p = periods[i];
        for (const auto& h : hours) {
            Span clipped{std::max(h.start, p.since), std::min(h.end, p.until + 1)};
            if (clipped.end > clipped.start) hours_of[i].push_back(clipped);
        }
        tallies.push_back(std::make_unique<AvailabilityTally>(p.since, p.until, now,
                                                              site ? &hours_of[i] : nullptr));
    }
    std::set<std::pair<std::string, std::string>> servers;  // file, server
    for (const auto& l : entries) {
        const HistoryEntry& e = l.entry;
        servers.insert({file_of(l), e.record.server_name});
        const std::int64_t at = e.record.abend_time;
        // A negative downtime counts as none. By day, an ABEND at 23:00 with two hours of downtime
        // lasts to 01:00 and goes to both days' tallies.
        const std::int64_t last = at + std::max<std::int64_t>(history::downtime(e.record), 0);
        // The first period that ends at or after the ABEND, then on while they start by the
        // end of its outage.
        auto first = std::lower_bound(periods.begin(), periods.end(), at,
                                      [](const Period& p, std::int64_t t) { return p.until < t; });
        for (auto p = first; p != periods.end() && p->since <= last; ++p)
            tallies[static_cast<std::size_t>(p - periods.begin())]->add(e, file_of(l));
    }
    for (auto& tally : tallies) {
        for (const auto& [file, name] : servers) tally->add_server(name, file);
        reports.push_back(tally->finish());
    }
    return reports;
}

}  // namespace vigilor::cli
