// The console's pricing of the history browser's fault groups: the report's own cost rule
// (reports/cost_analysis.h) over the site's business hours and cost categories, so that a
// group's cost is the actual cost a report over its entries gives.
#pragma once

#include <filesystem>
#include <memory>

#include "history/entry_pricing.h"
#include "reports/site_costs.h"

namespace vigilor::reports {

std::unique_ptr<history::EntryPricing> entry_pricing(SiteCosts costs);

// The pricing of the site files, or nothing when either is missing or damaged (a group is never
// shown a cost made of a file that is not sound).
std::unique_ptr<history::EntryPricing> site_entry_pricing(
    const std::filesystem::path& site_config, const std::filesystem::path& cost_categories);

}  // namespace vigilor::reports
