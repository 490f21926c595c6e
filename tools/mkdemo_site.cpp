// mkdemo_site DIR: writes a realistic VIGILOR.CFG and VIGILOR.CST into DIR (the demo site and
// the real-terminal tests start from these), through the console's own record modules.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "costs/cost_file.h"
#include "siteconfig/site_config.h"
#include "tools/demo_site.h"

using namespace vigilor;
using tools::demo_costs;
using tools::demo_site;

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
