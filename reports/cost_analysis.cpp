/*
 * Turns logged abends into downtime totals and prices them for the report. Each entry is added to
 * a ReportTotals, where its local time puts it in the peak or the non-peak class; class_cost then
 * multiplies a class's real and estimated downtime by the summed per-second rates of the cost
 * categories. The write functions lay the results out through a Section on the shared ReportPage,
 * while downtime_cost gives the same figures for both classes together, rounded to the cents the
 * report prints. Totals gathered separately can be joined with add_report_totals, in time order.
 */
#include "reports/cost_analysis.h"

#include <cmath>
#include <cstdlib>

#include "platform/bytes.h"
#include "platform/local_time.h"
#include "reports/date_text.h"
#include "reports/duration_text.h"

namespace vigilor::reports {

using platform::wrap_add32;
using platform::wrap_mul32;

namespace {

// The texts follow the order in which write_cost_section prints them: t1 and t2 head the two
// durations, t3 and t4 the actual costs, t5 to t8 the estimate, the deduction and the savings. The
// tables below are filled by position, so a text moved here must move in both.
struct ClassTexts {
    std::string_view title, t1, t2, t3, t4, t5, t6, t7, t8;
};

constexpr ClassTexts peak_texts{
    "Peak Downtime Cost Analysis",
    "Total Peak Downtime With Vigilor",
    "Estimated Peak Downtime Without Vigilor",
    "Peak Downtime Cost Detail - Actual",
    "Actual Cost Of Peak Downtime",
    "Peak Downtime Cost Detail - Estimated",
    "Estimated Peak Downtime Cost, without Vigilor",
    "Less Actual Downtime Cost With Vigilor",
    "Estimated Peak Downtime Savings",
};

constexpr ClassTexts nonpeak_texts{
    "Non-Peak Downtime Cost Analysis",
    "Total Non-Peak Downtime With Vigilor",
    "Estimated Non-Peak Downtime Without Vigilor",
    "Non-Peak Downtime Cost Detail",
    "Actual Cost Of Non-Peak Downtime",
    "Non-Peak Downtime Cost Detail - Estimated",
    "Estimated Non-Peak Downtime Cost, without Vigilor",
    "Less Actual Downtime Cost With Vigilor",
    "Estimated Non-Peak Downtime Savings",
};

constexpr std::string_view equals_rule =
    "=============================================================================\r\n";

// The text comes with its length because a string_view need not end in a null byte. The width of
// 60 pads a shorter text but does not cut a longer one, which pushes the amount to the right.
std::string money_line(std::string_view text, double amount) {
    return format_text(" %-60.*s   $%12.2f\r\n", static_cast<int>(text.size()), text.data(),
                       amount);
}

// One space fewer than in money_line makes room for the minus sign, so the dollar signs and the
// amounts of both kinds of line stay in the same columns.
std::string deduction_line(std::string_view text, double amount) {
    return format_text(" %-60.*s  -$%12.2f\r\n", static_cast<int>(text.size()), text.data(),
                       amount);
}

std::string sum_rule() {
    return format_text(" %-60s  ==============\r\n", "");
}

float hourly_cost(const costs::CostCategory& category, CostClass cost_class) {
    return cost_class == CostClass::peak ? category.peak_hour_cost() : category.nonpeak_hour_cost();
}

// Single precision, as the costs are stored.
float per_second_rate(const costs::CostCategory& category, CostClass cost_class) {
    return hourly_cost(category, cost_class) / 3600.0f;
}

}  // namespace

// The class depends on the local hour and weekday, so the result follows the time zone that
// local_tm applies.
bool is_peak_entry(std::int32_t abend_time, const siteconfig::SiteConfig& site) {
    return is_peak_time(platform::local_tm(abend_time), site);
}

// Both hours are inclusive and minutes are not looked at: with a start hour of 8 and an end hour
// of 17, 17:59 is still peak. A weekday outside the week counts as non-peak, and is turned away
// before it reaches counts_as_peak_day.
bool is_peak_time(const std::tm& tm, const siteconfig::SiteConfig& site) {
    int weekday = tm.tm_wday;
    if (weekday < 0 || weekday >= siteconfig::days_per_week) return false;
    return tm.tm_hour >= site.peak_start().hour && tm.tm_hour <= site.peak_end().hour &&
           site.counts_as_peak_day(weekday);
}

// The overloads form a chain, each working out one thing the next one needs. A caller that already
// has the local time or the downtime enters further down and saves the conversion.
void add_to_report_totals(ReportTotals& totals, const history::AbendRecord& record,
                          const siteconfig::SiteConfig& site) {
    add_to_report_totals(totals, record, site, platform::local_tm(record.abend_time));
}

void add_to_report_totals(ReportTotals& totals, const history::AbendRecord& record,
                          const siteconfig::SiteConfig& site, const std::tm& abend_local) {
    add_to_report_totals(totals, record.abend_time, history::downtime(record), site, abend_local);
}

// Entries must come in time order: the first and last times are those of the first and last calls,
// not the smallest and largest seen. Every entry goes to exactly one class, so the two class
// counts add up to reported_count.
void add_to_report_totals(ReportTotals& totals, std::int32_t abend_time, std::int32_t downtime,
                          const siteconfig::SiteConfig& site, const std::tm& abend_local) {
    totals.reported_count = wrap_add32(totals.reported_count, 1);
    // Zero stands for "no time yet", so only the first entry with a time other than zero sets it.
    if (totals.first_abend_time == 0) totals.first_abend_time = abend_time;
    totals.last_abend_time = abend_time;
    totals.total_downtime = wrap_add32(totals.total_downtime, downtime);
    if (is_peak_time(abend_local, site)) {
        totals.peak_count = wrap_add32(totals.peak_count, 1);
        totals.peak_downtime = wrap_add32(totals.peak_downtime, downtime);
    } else {
        totals.nonpeak_count = wrap_add32(totals.nonpeak_count, 1);
        totals.nonpeak_downtime = wrap_add32(totals.nonpeak_downtime, downtime);
    }
}

void write_cost_overview(ReportPage& page, const ReportTotals& totals,
                         const history::AbendRecord& last_record, std::int32_t now) {
    Section section(page, overview_title);
    page.state().page_number = 1;
    section.start();
    section.line(format_text(" File Server                            : %s\r\n",
                             last_record.server_name.c_str()));
    section.line(format_text(" Total Abends Logged                    : %ld\r\n",
                             static_cast<long>(totals.reported_count)));
    section.line(format_text(" ABENDS During Peak Business Hours      : %ld\r\n",
                             static_cast<long>(totals.peak_count)));
    section.line(format_text(" ABENDS During Non-Peak Business Hours  : %ld\r\n",
                             static_cast<long>(totals.nonpeak_count)));
    section.line("\r\n\r\n", 2);
    section.centred("First ABEND Occurred");
    section.centred(long_date_text_unedited(totals.first_abend_time));
    section.line("\r\n");
    section.centred("Last ABEND Occurred");
    section.centred(long_date_text_unedited(totals.last_abend_time));
    section.line("\r\n");
    section.centred("Total Downtime Recorded Since " + calendar_text(totals.first_abend_time));
    section.centred(format_duration(totals.total_downtime));
    section.line("\r\n");
    section.centred("Uptime Since Last Incident On " + day_text(last_record.abend_time));
    // Uptime runs from the last entry added to the totals up to the caller's now, while the date
    // above it is taken from last_record; the caller has to pass the record that was added last.
    print_centred(page, format_duration(platform::wrap_sub32(now, totals.last_abend_time)), true);
    section.eject();
}

// Every abend is assumed to last as long as the response time of its class, on-site minutes for
// peak and off-site hours for non-peak. Three peak abends at 30 minutes give 3 * 30 * 60 = 5400
// seconds; two non-peak ones at 4 hours give 2 * 4 * 3600 = 28800.
std::int32_t estimated_downtime(CostClass cost_class, const ReportTotals& totals,
                                const siteconfig::SiteConfig& site) {
    if (cost_class == CostClass::peak)
        return wrap_mul32(wrap_mul32(totals.peak_count, site.onsite_response_minutes()), 60);
    return wrap_mul32(wrap_mul32(totals.nonpeak_count, site.offsite_response_hours()), 3600);
}

ClassCost class_cost(CostClass cost_class, const ReportTotals& totals,
                     const siteconfig::SiteConfig& site,
                     std::span<const costs::CostCategory> categories) {
    ClassCost cost;
    const bool peak = cost_class == CostClass::peak;
    cost.count = peak ? totals.peak_count : totals.nonpeak_count;
    cost.downtime = peak ? totals.peak_downtime : totals.nonpeak_downtime;
    cost.estimated_downtime = estimated_downtime(cost_class, totals, site);
    // The rates are summed first and the downtime multiplied once. The total can therefore differ
    // by a little from the sum of the category lines, which are each rounded when printed.
    for (const costs::CostCategory& category : categories)
        cost.rate_sum = cost.rate_sum + per_second_rate(category, cost_class);
    cost.actual = static_cast<double>(cost.downtime) * cost.rate_sum;
    cost.estimated = static_cast<double>(cost.estimated_downtime) * cost.rate_sum;
    return cost;
}

// Gives the number that "%.2f" would show, without going through text for ordinary amounts.
// Infinities and NaN pass through unchanged.
double money_line_amount(double amount) {
    if (!std::isfinite(amount)) return amount;
    // "%.2f" rounds the exact value of the double to the nearest cent, an exact half to the even
    // cent. Below a trillion the product's rounding can move the nearest cent by one at most,
    // and fma tells exactly on which side of each half-cent the amount lies.
    if (std::fabs(amount) < 1e12) {
        // A first guess only, since the product is itself rounded. The double nearest 0.015 lies
        // just under it, yet times 100 it gives 1.5 and a guess of 2; below then comes out
        // negative and cents drops to 1, the 0.01 that "%.2f" prints. For 0.125, an exact half,
        // the guess 12 is even and stays.
        double cents = std::nearbyint(amount * 100.0);
        const auto even = [](double c) { return std::fmod(c, 2.0) == 0.0; };
        const double above = std::fma(amount, 100.0, -(cents + 0.5));
        if (above > 0.0 || (above == 0.0 && !even(cents)))
            cents += 1.0;
        else {
            const double below = std::fma(amount, 100.0, -(cents - 0.5));
            if (below < 0.0 || (below == 0.0 && !even(cents))) cents -= 1.0;
        }
        return cents / 100.0;
    }
    // From a trillion on, the text itself is made and read back, so the result still agrees with
    // plain_amount.
    return std::strtod(plain_amount(amount).c_str(), nullptr);
}

namespace {

// What the report prints of one figure for both classes, added.
double printed_whole(const ClassCost& peak, const ClassCost& nonpeak,
                     double (*figure)(const ClassCost&)) {
    // Each class is rounded before adding, so the whole matches the printed lines: two amounts of
    // 0.125 print as 0.12 each and give 0.24, not 0.25. A class without entries adds nothing.
    double sum = 0.0;
    for (const ClassCost* c : {&peak, &nonpeak})
        if (c->count != 0) sum += money_line_amount(figure(*c));
    // Two amounts of whole cents: rounding the sum again takes off what adding them in binary
    // put beside the cent.
    return money_line_amount(sum);
}

}  // namespace

// The three figures are computed from the members peak and nonpeak, so these must be declared
// before them in the class. Savings are rounded from each class's own savings, not taken as the
// difference of the two other wholes.
DowntimeCost::DowntimeCost(const ClassCost& peak_cost, const ClassCost& nonpeak_cost)
    : peak(peak_cost),
      nonpeak(nonpeak_cost),
      actual_(printed_whole(peak, nonpeak, [](const ClassCost& c) { return c.actual; })),
      estimated_(printed_whole(peak, nonpeak, [](const ClassCost& c) { return c.estimated; })),
      savings_(printed_whole(peak, nonpeak, [](const ClassCost& c) { return c.savings(); })) {}

DowntimeCost downtime_cost(const ReportTotals& totals, const siteconfig::SiteConfig& site,
                           std::span<const costs::CostCategory> categories) {
    return {class_cost(CostClass::peak, totals, site, categories),
            class_cost(CostClass::nonpeak, totals, site, categories)};
}

// The sign follows the dollar: -5 gives "$-5.00".
std::string money_text(double amount) {
    return "$" + plain_amount(amount);
}

std::string plain_amount(double amount) {
    return format_text("%.2f", amount);
}

// The entries of from must be later than those of into, as its last time replaces the one held. An
// empty from is left out at once, or its unset last time would overwrite a real one.
void add_report_totals(ReportTotals& into, const ReportTotals& from) {
    if (from.reported_count == 0) return;
    if (into.reported_count == 0) into.first_abend_time = from.first_abend_time;
    into.last_abend_time = from.last_abend_time;
    into.reported_count = wrap_add32(into.reported_count, from.reported_count);
    into.total_downtime = wrap_add32(into.total_downtime, from.total_downtime);
    into.peak_count = wrap_add32(into.peak_count, from.peak_count);
    into.peak_downtime = wrap_add32(into.peak_downtime, from.peak_downtime);
    into.nonpeak_count = wrap_add32(into.nonpeak_count, from.nonpeak_count);
    into.nonpeak_downtime = wrap_add32(into.nonpeak_downtime, from.nonpeak_downtime);
}

// Prints one class's section. Without usable categories it stops after the two durations, which
// need no rates, and returns false so that the caller knows the money part was not written.
bool write_cost_section(ReportPage& page, CostClass cost_class, const ReportTotals& totals,
                        const siteconfig::SiteConfig& site, const CostCategories& categories) {
    const ClassTexts& t = cost_class == CostClass::peak ? peak_texts : nonpeak_texts;
    // An empty span stands in for categories that could not be loaded; the count and both
    // downtimes come out the same.
    const ClassCost cost =
        class_cost(cost_class, totals, site,
                   categories.ok() ? std::span<const costs::CostCategory>(categories.value)
                                   : std::span<const costs::CostCategory>());

    Section section(page, t.title);
    page.state().page_number = 1;
    section.start();
    section.centred(t.t1);
    section.centred(format_duration(cost.downtime));
    section.line("\r\n");
    section.centred(t.t2);
    section.centred(format_duration(cost.estimated_downtime));
    if (!categories.ok()) return false;

    section.line("\r\n");
    section.centred(t.t3);
    section.line(equals_rule);
    for (const costs::CostCategory& category : categories.value)
        section.line(money_line(category.description(), static_cast<double>(cost.downtime) *
                                                            per_second_rate(category, cost_class)));
    section.line(sum_rule());
    section.line(money_line(t.t4, cost.actual));
    section.line("\r\n");
    section.centred(t.t5);
    section.line(equals_rule);
    for (const costs::CostCategory& category : categories.value)
        section.line(money_line(
            category.description(),
            static_cast<double>(cost.estimated_downtime) * per_second_rate(category, cost_class)));
    section.line(sum_rule());
    section.line(money_line(t.t6, cost.estimated));
    // The actual cost appears again as a deduction, so that the estimate above it less this line
    // leads to the savings below the rule.
    section.line(deduction_line(t.t7, cost.actual));
    section.line(sum_rule());
    page.write(money_line(t.t8, cost.savings()));
    section.eject();
    return true;
}

}  // namespace vigilor::reports
