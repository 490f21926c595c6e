// The site files the downtime cost is priced with: the business hours and response times of
// VIGILOR.CFG and the cost categories of VIGILOR.CST. A cost is never made of a file that is
// missing or damaged: that is a fault, never a cost of 0.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "costs/cost_file.h"
#include "siteconfig/site_config.h"

namespace vigilor::reports {

struct SiteCosts {
    siteconfig::SiteConfig site;
    std::vector<costs::CostCategory> categories;
};

struct SiteCostsFault {
    std::filesystem::path path;  // the file that failed
    int error = 0;               // the errno of a file that could not be read, or 0
    std::string damage;          // what is wrong with one that could ("short: 3 of 142 bytes")
};

// Both files whole: VIGILOR.CFG its 142 bytes with sound business hours, VIGILOR.CST whole
// 38-byte records (no piece left over) with finite hourly costs. An empty category file is
// sound: its rate sum is 0, as the report's is.
std::optional<SiteCosts> read_site_costs(const std::filesystem::path& site_config,
                                         const std::filesystem::path& cost_categories,
                                         SiteCostsFault& fault);

}  // namespace vigilor::reports
