// The site files of a cost: any VIGILOR.CFG and VIGILOR.CST either read whole and sound (every
// hourly cost a number, no piece of a record left over) or fail with a reason, and whatever
// totals are priced with what was read, the amounts are written without a fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cli/site_costs.h"
#include "reports/cost_analysis.h"
#include "tests/fuzz/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vigilor;
    // The first byte cuts the input: that many bytes (at most 160) are VIGILOR.CFG, then 8 bytes
    // of counts and downtimes, the rest VIGILOR.CST.
    if (size < 9) return 0;
    const std::size_t config_size = std::min<std::size_t>(data[0] % 161, size - 9);
    const std::uint8_t* config = data + 1;
    std::int16_t figures[4];
    std::memcpy(figures, config + config_size, sizeof figures);
    const std::uint8_t* categories = config + config_size + sizeof figures;
    const std::size_t categories_size = size - 9 - config_size;
    auto& dir = fuzzing::scratch();
    dir.write("VIGILOR.CFG", config, config_size);
    const auto cst = dir.write("VIGILOR.CST", categories, categories_size);

    cli::SiteCostsFault fault;
    auto costs = cli::read_site_costs(cst.parent_path(), fault);
    if (!costs) {
        if (fault.path.empty() || fault.reason.empty()) std::abort();
        return 0;
    }
    if (config_size < 142 || categories_size % costs::cost_record_size != 0 ||
        costs->categories.size() != categories_size / costs::cost_record_size)
        std::abort();
    for (const auto& c : costs->categories)
        if (!std::isfinite(c.peak_hour_cost()) || !std::isfinite(c.nonpeak_hour_cost()))
            std::abort();
    reports::ReportTotals totals;
    totals.peak_count = figures[0];
    totals.peak_downtime = figures[1] * 1000;
    totals.nonpeak_count = figures[2];
    totals.nonpeak_downtime = figures[3] * 1000;
    const reports::DowntimeCost cost =
        reports::downtime_cost(totals, costs->site, costs->categories);
    for (double amount : {cost.actual(), cost.estimated(), cost.savings()}) {
        if (reports::money_text(amount).empty()) std::abort();
        if (cli::two_decimals(amount).has_value() != std::isfinite(amount)) std::abort();
    }
    return 0;
}
