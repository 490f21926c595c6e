// The site files the downtime cost is priced with: the business hours and response times of
// VIGILOR.CFG and the cost categories of VIGILOR.CST, read from one directory as `report` reads
// them. A cost is never made of a file that is missing or damaged: that is an error with the
// reason, not a cost of 0.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "costs/cost_file.h"
#include "siteconfig/site_config.h"

namespace vigilor::cli {

struct SiteCosts {
    siteconfig::SiteConfig site;
    std::vector<costs::CostCategory> categories;
};

struct SiteCostsFault {
    std::string path;      // the file that failed
    std::string reason;    // why, as a file error gives it
    bool missing = false;  // it is not there at all (ENOENT)
};

// Both files whole: VIGILOR.CFG its 142 bytes with sound business hours, VIGILOR.CST whole
// 38-byte records (no piece left over) with finite hourly costs. An empty category file is
// sound: its rate sum is 0, as the report's is.
// An amount as CSV and JSON give it: the double nearest its two-decimal text (so that it is
// written with at most two decimals); nothing when it is not finite.
std::optional<double> two_decimals(double amount);

std::optional<SiteCosts> read_site_costs(const std::filesystem::path& dir, SiteCostsFault& fault);

}  // namespace vigilor::cli
