#include "cli/site_costs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "cli/history_scan.h"
#include "cli/periods.h"
#include "reports/cost_analysis.h"

namespace vigilor::cli {

std::optional<double> two_decimals(double amount) {
    if (!std::isfinite(amount)) return std::nullopt;
    return std::strtod(reports::plain_amount(amount).c_str(), nullptr);
}

std::optional<SiteCosts> read_site_costs(const std::filesystem::path& dir, SiteCostsFault& fault) {
    const auto fail = [&](const std::filesystem::path& path, std::string reason, int error = 0) {
        fault.path = path.string();
        fault.reason = std::move(reason);
        fault.missing = error == ENOENT;
        return std::nullopt;
    };
    SiteCosts costs;
    const auto config = dir / siteconfig::site_config_file_name;
    std::size_t length = 0;
    if (auto read = siteconfig::read_site_config(config, costs.site, &length); !read)
        return fail(config, read_error_text(read.error), read.error);
    if (auto damaged = business_hours_fault(costs.site, length); !damaged.empty())
        return fail(config, damaged);

    const auto categories = dir / costs::cost_file_name;
    auto loaded = costs::load_cost_file(categories);
    if (!loaded) return fail(categories, read_error_text(loaded.error), loaded.error);
    // The loader passes over a piece shorter than a record; here it is a damaged file.
    struct stat st {};
    if (::stat(categories.c_str(), &st) == 0 &&
        static_cast<std::uint64_t>(st.st_size) % costs::cost_record_size != 0)
        return fail(categories, "damaged: " +
                                    std::to_string(static_cast<std::uint64_t>(st.st_size) %
                                                   costs::cost_record_size) +
                                    " bytes after the last whole 38-byte record");
    for (std::size_t i = 0; i < loaded.value.size(); ++i) {
        const costs::CostCategory& c = loaded.value[i];
        if (!std::isfinite(c.peak_hour_cost()) || !std::isfinite(c.nonpeak_hour_cost()))
            return fail(categories, "damaged: category " + std::to_string(i + 1) +
                                        " has an hourly cost that is not a number");
    }
    costs.categories = std::move(loaded.value);
    return costs;
}

}  // namespace vigilor::cli
