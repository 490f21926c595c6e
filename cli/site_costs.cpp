/*
 * Hands cost reading and finite amounts to the reports code, and turns a failed read into a path,
 * a reason and a missing flag.
 */
#include "cli/site_costs.h"

#include <cerrno>
#include <cmath>

#include "cli/history_scan.h"
#include "reports/cost_analysis.h"

namespace vigilor::cli {

std::optional<double> two_decimals(double amount) {
    if (!std::isfinite(amount)) return std::nullopt;
    return reports::money_line_amount(amount);
}

std::optional<SiteCosts> read_site_costs(const std::filesystem::path& dir, SiteCostsFault& fault) {
    reports::SiteCostsFault failed;
    auto costs = reports::read_site_costs(dir / siteconfig::site_config_file_name,
                                          dir / costs::cost_file_name, failed);
    if (!costs) {
        fault.path = failed.path.string();
        // A damage text wins over the error code's text.
        fault.reason = failed.damage.empty() ? read_error_text(failed.error) : failed.damage;
        // Only ENOENT sets this; EACCES, say, leaves it false.
        fault.missing = failed.error == ENOENT;
    }
    return costs;
}

}  // namespace vigilor::cli
