// The site files the downtime cost is priced with (reports/site_costs.h), read from one
// directory as `report` reads them. A missing or damaged one is an error with the reason.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "reports/site_costs.h"

namespace vigilor::cli {

using reports::SiteCosts;

struct SiteCostsFault {
    std::string path;      // the file that failed
    std::string reason;    // why, as a file error gives it
    bool missing = false;  // it is not there at all (ENOENT)
};

// An amount as CSV and JSON give it: the double nearest its two-decimal text (so that it is
// written with at most two decimals); nothing when it is not finite.
std::optional<double> two_decimals(double amount);

// VIGILOR.CFG and VIGILOR.CST of `dir`, sound as reports::read_site_costs takes them.
std::optional<SiteCosts> read_site_costs(const std::filesystem::path& dir, SiteCostsFault& fault);

}  // namespace vigilor::cli
