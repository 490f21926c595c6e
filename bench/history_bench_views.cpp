// Opening one entry's ABEND message through the view code, as the browser does on Enter, with
// the kit over the scripted backend (no terminal): the first entry's and the last one's, in
// files of 100,000 and 1,000,000 entries without saved screens. The view reads its row's record
// at its offset, so the last entry opens as fast as the first at any size. The walk from the
// start of the file to the last entry, which the views made before, is timed beside it. At the
// end: last / first at each size, and the exponent of each figure between the two sizes
// (log10 of their quotient; 0 is constant, 1 linear in the history's length).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "bench/bench_history_file.h"
#include "history/detail_views.h"
#include "history/history_browser.h"
#include "history/history_file.h"
#include "ui/kit.h"
#include "ui/term/scripted_backend.h"

namespace {

using namespace vigilor;
using Clock = std::chrono::steady_clock;

struct Figures {
    double first_us = 0, last_us = 0, walk_last_us = 0;
};
std::map<long, Figures> figures;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double micros(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

ui::Identity identity() {
    ui::Identity id;
    id.program_title = "Vigilor Console";
    id.short_name = "VIGILOR";
    id.message_title = "<<< INFORM >>>";
    return id;
}

// The first and the last row of the listing walk.
std::pair<history::EntryRow, history::EntryRow> end_rows(const std::string& path) {
    auto reader = history::HistoryReader::open_file(path);
    if (!reader) std::abort();
    history::EntryRow first, last;
    reader.value.list_entries([&](std::int64_t index, const history::RecordBytes&) {
        last = reader.value.current_row();
        if (index == 0) first = last;
        return true;
    });
    return {first, last};
}

void open_abend_message(benchmark::State& state) {
    const long entries = state.range(0);
    const std::string path = bench::history_file(entries, 0);
    const auto [first, last] = end_rows(path);
    if (last.index != entries - 1) state.SkipWithError("wrong count");

    ui::ScriptedBackend backend;
    ui::Kit kit(backend, identity(), "NO-HELP.HLP");
    history::HistorySession session;
    session.history_path = path;
    auto open = [&](const history::EntryRow& row) {
        session.selected_row = row;
        session.selected_index = row.index;
        // As a row's options menu does: the entry taken is this row's, not the one opened last.
        session.selected_entry.reset();
        backend.key(ui::key_escape);  // leaves the viewer once it shows the message
        const auto t0 = Clock::now();
        if (history::run_abend_message_viewer(kit, session) != 0) std::abort();
        return micros(t0, Clock::now());
    };
    std::vector<double> first_times, last_times;
    for (auto _ : state) {
        first_times.push_back(open(first));
        last_times.push_back(open(last));
    }
    // The walk the views made before: from the start of the file to the entry, record by record.
    std::vector<double> walks;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = Clock::now();
        auto reader = history::HistoryReader::open_file(path);
        if (!reader || !reader.value.walk_to(last.index)) std::abort();
        walks.push_back(micros(t0, Clock::now()));
    }
    Figures& f = figures[entries];
    f.first_us = median(first_times);
    f.last_us = median(last_times);
    f.walk_last_us = median(walks);
    state.counters["first_us"] = f.first_us;
    state.counters["last_us"] = f.last_us;
    state.counters["last_over_first"] = f.last_us / f.first_us;
    state.counters["walk_to_last_us"] = f.walk_last_us;
    state.counters["walk_over_first"] = f.walk_last_us / f.first_us;
}

BENCHMARK(open_abend_message)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures.count(100000) && figures.count(1000000)) {
        const Figures& a = figures[100000];
        const Figures& b = figures[1000000];
        auto exponent = [](double small, double large) { return std::log10(large / small); };
        std::printf("ABEND message of the last entry at 1,000,000 entries: %.2fx the first's\n",
                    b.last_us / b.first_us);
        std::printf(
            "exponents 100,000 -> 1,000,000 entries: first %.2f, last %.2f, "
            "walk to the last (before) %.2f\n",
            exponent(a.first_us, b.first_us), exponent(a.last_us, b.last_us),
            exponent(a.walk_last_us, b.walk_last_us));
    }
    return 0;
}
