/*
 * Loads the business hours and the cost categories into one SiteCosts and hands it out only after
 * both files pass their checks. The configuration is read first, so when both files are bad the
 * fault names that one. A failure fills the caller's `fault` and returns nullopt; on success
 * `fault` is left as it was.
 */
#include "reports/site_costs.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>

namespace vigilor::reports {

std::optional<SiteCosts> read_site_costs(const std::filesystem::path& site_config,
                                         const std::filesystem::path& cost_categories,
                                         SiteCostsFault& fault) {
    // A fault has one of two forms: an errno with no damage text, or error 0 with the text that
    // says what is wrong.
    const auto fail = [&](const std::filesystem::path& path, int error, std::string damage) {
        fault.path = path;
        fault.error = error;
        fault.damage = std::move(damage);
        return std::nullopt;
    };
    SiteCosts costs;
    std::size_t length = 0;
    if (auto read = siteconfig::read_site_config(site_config, costs.site, &length); !read)
        return fail(site_config, read.error, {});
    if (auto damaged = business_hours_fault(costs.site, length); !damaged.empty())
        return fail(site_config, 0, damaged);

    auto loaded = costs::load_cost_file(cost_categories);
    if (!loaded) return fail(cost_categories, loaded.error, {});
    // The loader passes over a piece shorter than a record; here it is a damaged file.
    struct stat st {};
    // For example, 80 bytes are two whole records and 80 % 38 = 4 bytes left over.
    if (::stat(cost_categories.c_str(), &st) == 0 &&
        static_cast<std::uint64_t>(st.st_size) % costs::cost_record_size != 0)
        return fail(
            cost_categories, 0,
            "damaged: " +
                std::to_string(static_cast<std::uint64_t>(st.st_size) % costs::cost_record_size) +
                " bytes after the last whole 38-byte record");
    // One infinite or NaN hourly cost would spread into every sum it enters. The message counts
    // categories from 1.
    for (std::size_t i = 0; i < loaded.value.size(); ++i) {
        const costs::CostCategory& c = loaded.value[i];
        if (!std::isfinite(c.peak_hour_cost()) || !std::isfinite(c.nonpeak_hour_cost()))
            return fail(cost_categories, 0,
                        "damaged: category " + std::to_string(i + 1) +
                            " has an hourly cost that is not a number");
    }
    costs.categories = std::move(loaded.value);
    return costs;
}

}  // namespace vigilor::reports
