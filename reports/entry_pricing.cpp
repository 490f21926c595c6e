/*
 * Prices sets of history entries with the report's own cost rule. SitePricing first sums the
 * entries into totals per set and turns only the finished totals into money, because the cost
 * functions take totals. It owns the site settings and categories it was built with, so pricing
 * opens no file; site_entry_pricing loads both and returns null when that fails.
 */
#include "reports/entry_pricing.h"

#include "platform/local_time.h"
#include "reports/cost_analysis.h"

namespace vigilor::reports {
namespace {

class SitePricing final : public history::EntryPricing {
  public:
    explicit SitePricing(SiteCosts costs) : costs_(std::move(costs)) {}

    std::vector<double> actual_costs(std::span<const history::EntryDowntime> entries,
                                     std::span<const std::uint32_t> set_of,
                                     std::size_t sets) const override {
        std::vector<ReportTotals> totals(sets);
        ReportTotals all;
        // Entries in file order mostly fall on the day of the one before: the zone is looked up
        // once a day.
        platform::LocalDays days;
        // Stops at the shorter span: an entry without a set number is not even in the overall
        // total.
        for (std::size_t i = 0; i < entries.size() && i < set_of.size(); ++i) {
            const history::EntryDowntime& e = entries[i];
            const std::tm local = days.at(e.abend_time);
            add_to_report_totals(all, e.abend_time, e.downtime, costs_.site, local);
            // A set number of `sets` or more means no set: with sets = 2 and set_of = {0, 2, 1},
            // the second entry adds to `all` alone.
            if (set_of[i] < sets)
                add_to_report_totals(totals[set_of[i]], e.abend_time, e.downtime, costs_.site,
                                     local);
        }
        std::vector<double> costs;
        costs.reserve(sets + 1);
        for (const ReportTotals& t : totals)
            costs.push_back(downtime_cost(t, costs_.site, costs_.categories).actual());
        // The last element, after one cost per set. It is priced from its own totals, since adding
        // up the sets would miss entries outside them.
        costs.push_back(downtime_cost(all, costs_.site, costs_.categories).actual());
        return costs;
    }

    std::string money_text(double amount) const override { return reports::money_text(amount); }

  private:
    SiteCosts costs_;
};

}  // namespace

std::unique_ptr<history::EntryPricing> entry_pricing(SiteCosts costs) {
    return std::make_unique<SitePricing>(std::move(costs));
}

std::unique_ptr<history::EntryPricing> site_entry_pricing(
    const std::filesystem::path& site_config, const std::filesystem::path& cost_categories) {
    SiteCostsFault fault;
    auto costs = read_site_costs(site_config, cost_categories, fault);
    if (!costs) return nullptr;
    return entry_pricing(std::move(*costs));
}

}  // namespace vigilor::reports
