// mkdemo_paging FILE: writes a VGPAGE.INI for the demo SYS volume, with the modem settings of a
// small site and a few pagers with their on-call days, through the console's own save.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "paging/paging_parameters.h"

namespace {

using namespace vigilor;

paging::PagingParameters demo_paging() {
    paging::PagingParameters p;
    p.com = 2;
    p.baud = 9600;
    p.data = 8;
    p.parity = "None";
    p.stop = 1;
    p.init = "AT&F E0 V1 S0=0";
    p.numeric = "5550199";
    p.alpha = "Vigilor: File Server Abend On NW-MAIN, Please Call In";
    p.history_file = "SYS:\\VIGILOR\\ABEND.HST";
    p.abends = 2;
    p.frequency = 5;
    p.errorlevel = 99;
    // In the file's order, as a hand-kept list would be: the console sorts it after an edit.
    p.pagers = {
        {"Dana Whitfield", "5550100", "4417", "08:00", "17:30", "0111110"},
        {"Ravi Menon", "5550100", "4423", "17:30", "08:00", "0111110"},
        {"Weekend Duty", "5550142", "9031", "00:00", "23:59", "1000001"},
        {"Carla Ortiz", "", "5550187", "07:00", "19:00", "0010100"},
    };
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdemo_paging FILE\n");
        return 2;
    }
    const std::filesystem::path file = argv[1];
    if (auto st = paging::save_paging_parameters(file, demo_paging()); !st) {
        std::fprintf(stderr, "mkdemo_paging: cannot write %s: %s\n", file.c_str(),
                     std::strerror(st.error));
        return 1;
    }
    return 0;
}
