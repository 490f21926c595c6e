#include "cli/periods.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/calendar.h"
#include "cli/list_query.h"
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

bool is_midnight(const std::tm& tm) {
    return tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0;
}

}  // namespace

const LocalDayStarts::Day& LocalDayStarts::day_at(std::int64_t start) {
    for (std::size_t i = 0; i < count_; ++i)
        if (days_[i].start == start) return days_[i];
    Day& d = days_[next_];
    next_ = (next_ + 1) % days_.size();
    count_ = std::min(count_ + 1, days_.size());
    d.start = start;
    const auto at = static_cast<std::time_t>(start), end = static_cast<std::time_t>(start + 86399);
    std::tm last{};
    const bool known = localtime_r(&at, &d.first) != nullptr;
    if (!known) d.first = std::tm{};
    d.regular = known && localtime_r(&end, &last) && is_midnight(d.first) &&
                d.first.tm_gmtoff == last.tm_gmtoff && d.first.tm_isdst == last.tm_isdst;
    if (d.regular) last_regular_ = start;
    return d;
}

bool LocalDayStarts::even(std::int64_t start) {
    const auto offset = day_at(start).first.tm_gmtoff;
    for (std::int64_t other : {start - 86400, start + 86400}) {
        const Day& d = day_at(other);
        if (!d.regular || d.first.tm_gmtoff != offset) return false;
    }
    return day_at(start).regular;
}

std::int64_t LocalDayStarts::start_of(std::int64_t t) {
    // The day of the last regular day's offset that holds `t`: in a walk in time order the same
    // day or the next one.
    if (last_regular_) {
        const std::int64_t from = *last_regular_;
        const std::int64_t days = (t >= from ? t - from : t - from - 86399) / 86400;
        const std::int64_t start = from + days * 86400;
        if (even(start)) return start;
    }
    const std::int64_t start = unit_start(t, PeriodUnit::day);
    day_at(start);
    return start;
}

std::int64_t LocalDayStarts::next_after(std::int64_t start) {
    if (even(start)) return start + 86400;
    const std::int64_t next = next_unit_start(start, PeriodUnit::day);
    day_at(next);
    return next;
}

std::optional<std::int64_t> LocalDayStarts::hour_of(std::int64_t start, int hour) {
    if (even(start)) return start + std::int64_t{hour} * 3600;
    const std::tm& tm = date_of(start);
    return local_time(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, hour, 0, 0);
}

const std::tm& LocalDayStarts::date_of(std::int64_t start) {
    return day_at(start).first;
}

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
      cut_(!unit                      ? whole.since
           : *unit == PeriodUnit::day ? days_.start_of(whole.since)
                                      : unit_start(whole.since, *unit)),
      done_(whole.since > whole.until) {}

std::optional<Period> PeriodCutter::next() {
    while (!done_) {
        Period p{start_, whole_.until};
        if (unit_) {
            // The cuts only grow (a zone rule that gives no later midnight steps a day on), so a
            // cut at or before the start is passed by.
            cut_ =
                *unit_ == PeriodUnit::day ? days_.next_after(cut_) : next_unit_start(cut_, *unit_);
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
    LocalDayStarts days;
    std::vector<Span> spans;
    business_spans(whole, site, days, spans);
    return spans;
}

void business_spans(const Period& whole, const siteconfig::SiteConfig& site, LocalDayStarts& days,
                    std::vector<Span>& spans) {
    spans.clear();
    int first_hour = std::max<int>(site.peak_start().hour, 0);
    int last_hour = std::min<int>(site.peak_end().hour, 23);
    if (first_hour > last_hour) return;
    std::int64_t day = days.start_of(whole.since);
    while (day <= whole.until) {
        const int weekday = days.date_of(day).tm_wday;
        std::int64_t next = days.next_after(day);
        if (site.counts_as_peak_day(weekday)) {
            auto from = days.hour_of(day, first_hour);
            auto to = days.hour_of(day, last_hour + 1);
            if (from && to) {
                Span s{std::max(*from, whole.since), std::min(*to, whole.until + 1)};
                if (s.end > s.start) spans.push_back(s);
            }
        }
        day = next;
    }
}

namespace {

// A server's counted ABENDs per unit (all of them in one without a unit) and its outages.
struct ServerTrack {
    std::map<std::int64_t, AbendCounts> units;  // by the start of their unit
    AbendCounts* last = nullptr;                // the one the last entry went to
    std::int64_t last_unit = 0;
    OutageUnion outages;  // cut to the bounds
};

}  // namespace

struct PeriodTally::Servers {
    ServerTable<ServerTrack> table;
};

PeriodTally::PeriodTally(const PeriodBounds& bounds, std::optional<PeriodUnit> unit,
                         const siteconfig::SiteConfig* site)
    : bounds_(bounds),
      unit_(unit),
      site_(site),
      end_(bounds.until.value_or(bounds.now)),
      servers_(std::make_unique<Servers>()) {}

PeriodTally::~PeriodTally() = default;

void PeriodTally::add(const HistoryEntry& e, const std::string& file) {
    ServerTrack& t = servers_->table.of(file, server_name_of(e));
    const std::int64_t at = e.record.abend_time;
    const std::int64_t downtime = counted_downtime(e);
    first_abend_ = std::min(first_abend_.value_or(at), at);
    if (counts_within(at, bounds_.since, end_)) {
        first_counted_ = std::min(first_counted_.value_or(at), at);
        last_outage_ = std::max(last_outage_.value_or(at), std::min(at + downtime, end_));
        std::int64_t unit = 0;
        if (unit_) {
            // Entries come in time order mostly: the unit of the last one is kept.
            if (at < unit_from_ || at >= unit_to_) {
                if (*unit_ == PeriodUnit::day) {
                    unit_from_ = days_.start_of(at);
                    unit_to_ = days_.next_after(unit_from_);
                } else {
                    unit_from_ = unit_start(at, *unit_);
                    unit_to_ = next_unit_start(unit_from_, *unit_);
                }
            }
            unit = unit_from_;
        }
        if (!t.last || t.last_unit != unit) t.last = &t.units[unit], t.last_unit = unit;
        t.last->add(at, downtime);
    }
    if (const auto o = outage_within(at, downtime, bounds_.since, end_)) t.outages.add(*o);
}

void PeriodTally::finish(const PeriodVisitor& visit) {
    auto& tracks = servers_->table.tracks();
    // The start and end of the periods: the bounds, or the ABENDs within them where a bound was
    // cut (or not given).
    std::optional<std::int64_t> since = bounds_.since;
    if (!since) since = first_abend_;  // the first ABEND of the file, wherever it lies
    std::int64_t until = end_;
    bool none = false;
    if (unit_ && bounds_.since_cut) since = first_counted_;
    if (unit_ && bounds_.until_cut) {
        if (last_outage_)
            until = *last_outage_;
        else
            none = true;
    }
    if (!since || *since > until) none = true;
    std::vector<ServerCounts> servers;
    servers.reserve(tracks.size());
    for (const auto& [key, t] : tracks) servers.push_back(ServerCounts{key.first, key.second});
    if (none) {
        // No period at all: the figures say so as the whole-period figures do. No ABEND lies
        // within the bounds then, so only outages from before them reach in.
        std::optional<Period> period;
        const std::optional<std::int64_t> start = bounds_.since ? bounds_.since : first_abend_;
        if (start && *start <= end_) period = Period{*start, end_};
        std::size_t i = 0;
        for (auto& [key, t] : tracks)
            servers[i++].downtime_in_period = period ? t.outages.covered_seconds() : 0;
        visit(availability_report(period, std::nullopt, servers));
        return;
    }
    struct Cursor {
        std::map<std::int64_t, AbendCounts>::const_iterator unit, end;
        std::size_t outage = 0;
    };
    std::vector<Cursor> cursors;
    cursors.reserve(tracks.size());
    for (const auto& [key, t] : tracks) cursors.push_back({t.units.begin(), t.units.end()});
    PeriodCutter cutter(Period{*since, until}, unit_);
    std::vector<Span> hours;
    while (const auto period = cutter.next()) {
        const Period& p = *period;
        if (site_) business_spans(p, *site_, days_, hours);
        std::optional<std::int64_t> counted;
        if (site_) {
            counted = 0;
            for (const auto& h : hours) *counted += h.end - h.start;
        }
        std::size_t i = 0;
        for (auto& [key, t] : tracks) {
            ServerCounts& c = servers[i];
            Cursor& at = cursors[i++];
            // A unit belongs to the period holding its start (the first period holds the units
            // that start before it); without a unit the one period holds them all.
            AbendCounts n;
            for (; at.unit != at.end && (!unit_ || at.unit->first <= p.until); ++at.unit)
                n.add(at.unit->second);
            c.abends = n.abends, c.first_abend = n.first_abend, c.last_abend = n.last_abend;
            c.downtime = n.downtime;
            c.downtime_in_period = t.outages.seconds_within(Span{p.since, p.until + 1},
                                                            site_ ? &hours : nullptr, at.outage);
        }
        if (!visit(availability_report(p, counted, servers))) return;
    }
}

void availability_by_period(const std::vector<ListedEntry>& entries,
                            const std::vector<std::string>& files, const PeriodBounds& bounds,
                            std::optional<PeriodUnit> unit, const siteconfig::SiteConfig* site,
                            const PeriodVisitor& visit) {
    PeriodTally tally(bounds, unit, site);
    for (const auto& l : entries)
        tally.add(l.entry, l.file < files.size() ? files[l.file] : std::string());
    tally.finish(visit);
}

}  // namespace vigilor::cli
