// The downtime cost analysis: every reported ABEND falls inside or outside the peak business
// hours; the downtime of each class is priced with the cost categories and set against the
// downtime the expected response times would have caused.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "costs/cost_file.h"
#include "history/history_record.h"
#include "platform/result.h"
#include "reports/page_model.h"
#include "siteconfig/site_config.h"

namespace vigilor::reports {

constexpr std::string_view overview_title = "Downtime Cost Analysis Overview";
constexpr std::string_view cost_file_message =
    "Cannot Open Cost Code File. Please Configure First.";

// The report totals of one run. 32-bit as the files' times are; every sum wraps, never
// overflows.
struct ReportTotals {
    std::int32_t reported_count = 0;
    std::int32_t total_downtime = 0;
    std::int32_t first_abend_time = 0;  // 0: none yet
    std::int32_t last_abend_time = 0;
    std::int32_t peak_count = 0;
    std::int32_t peak_downtime = 0;
    std::int32_t nonpeak_count = 0;
    std::int32_t nonpeak_downtime = 0;
};

enum class CostClass { peak, nonpeak };

// Only the hours of the peak start and end count, and a business day is a peak-days byte of 1.
bool is_peak_entry(std::int32_t abend_time, const siteconfig::SiteConfig& site);
void add_to_report_totals(ReportTotals& totals, const history::AbendRecord& record,
                          const siteconfig::SiteConfig& site);
// The same with the local times already converted (`abend_local`: of the abend time).
bool is_peak_time(const std::tm& abend_local, const siteconfig::SiteConfig& site);
void add_to_report_totals(ReportTotals& totals, const history::AbendRecord& record,
                          const siteconfig::SiteConfig& site, const std::tm& abend_local);
// The same from what a record's totals are made of: its abend time and downtime.
void add_to_report_totals(ReportTotals& totals, std::int32_t abend_time, std::int32_t downtime,
                          const siteconfig::SiteConfig& site, const std::tm& abend_local);

// `last_record` is the record the pass read last; `now` the current calendar time.
void write_cost_overview(ReportPage& page, const ReportTotals& totals,
                         const history::AbendRecord& last_record, std::int32_t now);

// The estimated downtime without Vigilor, in the 32-bit arithmetic of the totals.
std::int32_t estimated_downtime(CostClass cost_class, const ReportTotals& totals,
                                const siteconfig::SiteConfig& site);

// What one class of a set of entries cost: its downtime D and estimated downtime E (seconds,
// 32-bit), and both priced with the class's rate sum (each category's hourly cost / 3600 in
// single precision, added in file order in single precision) in double precision.
struct ClassCost {
    std::int32_t count = 0;
    std::int32_t downtime = 0;
    std::int32_t estimated_downtime = 0;
    float rate_sum = 0.0f;
    double actual = 0.0;     // D x rate sum
    double estimated = 0.0;  // E x rate sum
    double savings() const { return estimated - actual; }
};

// The amount a money line prints for `amount`: rounded to cents as "%.2f" rounds it, as the
// double nearest that text (so "%.2f" of it prints the same text). Not finite: as it is.
double money_line_amount(double amount);

// The cost of a set of entries: exactly the figures the report's cost sections print for them
// when they are the reported entries. Each whole is what the report prints for the two
// classes, added: a class's actual and estimated cost as its money lines print them, its savings
// as its savings line prints them (estimated minus actual, then rounded), and nothing of a class
// the report has no section for (no entries). So a whole agrees to the cent with adding up the
// report's figures (while the amounts stay below ten trillion).
struct DowntimeCost {
    DowntimeCost() = default;
    DowntimeCost(const ClassCost& peak_cost, const ClassCost& nonpeak_cost);

    ClassCost peak;
    ClassCost nonpeak;
    double actual() const { return actual_; }
    double estimated() const { return estimated_; }
    double savings() const { return savings_; }

  private:
    double actual_ = 0.0;
    double estimated_ = 0.0;
    double savings_ = 0.0;
};

ClassCost class_cost(CostClass cost_class, const ReportTotals& totals,
                     const siteconfig::SiteConfig& site,
                     std::span<const costs::CostCategory> categories);
DowntimeCost downtime_cost(const ReportTotals& totals, const siteconfig::SiteConfig& site,
                           std::span<const costs::CostCategory> categories);

// An amount as the reports write money outside their money lines: "$" and two decimals, the
// sign after the "$" ("$-64.17"), as the savings line shows it. plain_amount leaves the "$" out
// (the number of a CSV or JSON field).
std::string money_text(double amount);
std::string plain_amount(double amount);

// Adds the totals of another set of entries (32-bit, wrapping, as entry by entry would): the
// cost of two sets together is the cost of their added totals. `from` follows `into` in pass
// order: the first time is from `into` when it has entries, the last from `from`.
void add_report_totals(ReportTotals& into, const ReportTotals& from);

// The categories as loaded (their load's failure when the file could not be opened). On that
// failure the section stops after its estimate and returns false: the run ends there.
using CostCategories = platform::Result<std::vector<costs::CostCategory>>;
bool write_cost_section(ReportPage& page, CostClass cost_class, const ReportTotals& totals,
                        const siteconfig::SiteConfig& site, const CostCategories& categories);

}  // namespace vigilor::reports
