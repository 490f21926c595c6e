// mkdemo_site DIR: writes a realistic VIGILOR.CFG and VIGILOR.CST into DIR (the demo site and
// the real-terminal tests start from these), through the console's own record modules.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "costs/cost_file.h"
#include "siteconfig/site_config.h"

namespace {

using namespace vigilor;

siteconfig::SiteConfig demo_site() {
    siteconfig::SiteConfig c;
    c.set_company_name("Northwind Logistics");
    c.set_administrator_name("Dana Whitfield");
    c.set_peak_start({8, 0, 0});
    c.set_peak_end({17, 30, 0});
    c.set_onsite_start({7, 30, 0});
    c.set_onsite_end({18, 0, 0});
    for (int d = siteconfig::monday; d <= siteconfig::friday; ++d) {
        c.set_peak_day(d, 1);
        c.set_onsite_day(d, 1);
    }
    c.set_peak_day(siteconfig::saturday, 1);
    c.set_onsite_response_minutes(20);
    c.set_offsite_response_hours(3);
    return c;
}

std::vector<costs::CostCategory> demo_costs() {
    // In the list's order (sorted by description ignoring case), as the manager stores them.
    return {
        {"Customer Service Staff", 410.00f, 95.50f}, {"Lost Sales", 2750.00f, 380.00f},
        {"Order Entry Clerks", 312.75f, 40.00f},     {"Overtime", 8.65f, 8.65f},
        {"Shipping Delays", 1180.40f, 225.00f},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdemo_site DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (auto st =
            siteconfig::save_site_config(dir / siteconfig::site_config_file_name, demo_site());
        !st) {
        std::fprintf(stderr, "mkdemo_site: cannot write %s/VIGILOR.CFG (errno %d)\n", dir.c_str(),
                     st.error);
        return 1;
    }
    if (auto st = costs::store_cost_file(dir / costs::cost_file_name, demo_costs()); !st) {
        std::fprintf(stderr, "mkdemo_site: cannot write %s/VIGILOR.CST (errno %d)\n", dir.c_str(),
                     st.error);
        return 1;
    }
    return 0;
}
