// The demo site's configuration and cost categories: what mkdemo_site writes for the demo and
// the real-terminal tests, and what the screen goldens' site holds.
#pragma once

#include <vector>

#include "costs/cost_file.h"
#include "siteconfig/site_config.h"

namespace vigilor::tools {

inline siteconfig::SiteConfig demo_site() {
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

inline std::vector<costs::CostCategory> demo_costs() {
    // In the list's order (sorted by description ignoring case), as the manager stores them.
    return {
        {"Customer Service Staff", 410.00f, 95.50f}, {"Lost Sales", 2750.00f, 380.00f},
        {"Order Entry Clerks", 312.75f, 40.00f},     {"Overtime", 8.65f, 8.65f},
        {"Shipping Delays", 1180.40f, 225.00f},
    };
}

}  // namespace vigilor::tools
