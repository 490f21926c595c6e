// A technical report with cost over 2,000 entries, found with the forward walk and with a walk
// from the start of the file for every entry (same bytes, checked before timing), and a report
// over all 10,000 entries of the history benchmark file against one listing walk of that file.
// The growth of the report: over every entry of a 2,000-entry and of a 10,000-entry file, the
// two timed in turn in each iteration (so that a busy machine slows both alike), for each way
// of naming the entries: the walk to each index, the console's rows read at their offsets, and
// the command line's walk that takes entries as they come. The figure is the quotient of the
// medians; the report's bytes grow 4.98 times.
// Files come from mkdemo_history (three saved screens per entry) in the build tree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_history_file.h"
#include "history/abend_text.h"
#include "history/history_file.h"
#include "reports/report_writer.h"

namespace {

using namespace vigilor;

using bench::history_file;

// Counts and forgets: the figures are the report's own work, not a disk's.
class NullSink : public reports::Sink {
  public:
    void write(std::string_view bytes) override { n_ += bytes.size(); }
    std::uint64_t bytes_written() const override { return n_; }

  private:
    std::uint64_t n_ = 0;
};

siteconfig::SiteConfig bench_site() {
    siteconfig::SiteConfig site;
    site.set_company_name("Acme Widgets");
    site.set_administrator_name("Pat Smith");
    site.set_peak_start({8, 0, 0});
    site.set_peak_end({17, 0, 0});
    for (int d = 1; d <= 5; ++d) site.set_peak_day(d, 1);
    site.set_onsite_response_minutes(30);
    site.set_offsite_response_hours(12);
    return site;
}

struct Run {
    std::vector<std::int64_t> indexes;
    siteconfig::SiteConfig site = bench_site();
    reports::ReportRequest request;

    // `entries` entries, every `step`-th of the file.
    Run(const std::string& path, long entries, reports::WalkMode walk, long step = 1) {
        for (long i = 0; i < entries; ++i) indexes.push_back(i * step);
        request.entry_indexes = indexes;
        request.option = reports::ReportOption::technical_with_cost;
        request.site = &site;
        request.categories = reports::CostCategories::success(
            {costs::CostCategory("Lost Sales", 1000.0f, 400.0f),
             costs::CostCategory("Staff Idle Time", 250.0f, 50.0f)});
        request.history_path = path;
        request.clock = [] { return 788018709; };
        request.walk = walk;
    }
    template <class S>
    std::uint64_t write(S& out) {
        reports::ReportPageState state;
        auto outcome = reports::write_report(request, state, out);
        if (!outcome.ok()) std::abort();
        return outcome.bytes_written;
    }
};

void check_same_bytes(const std::string& path, long entries, long step) {
    reports::StringSink a, b;
    Run(path, entries, reports::WalkMode::forward, step).write(a);
    Run(path, entries, reports::WalkMode::from_start, step).write(b);
    if (a.bytes() != b.bytes()) {
        std::fprintf(stderr, "reports_bench: the two walks differ\n");
        std::abort();
    }
}

// range(0) entries reported out of a file of range(1) entries, spread evenly over it.
void report(benchmark::State& state, reports::WalkMode walk) {
    const long entries = state.range(0);
    const long file_entries = state.range(1);
    const long step = file_entries / entries;
    const std::string path = history_file(file_entries);
    if (walk == reports::WalkMode::from_start) check_same_bytes(path, entries, step);
    Run run(path, entries, walk, step);
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        NullSink out;
        bytes = run.write(out);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["report_bytes"] = static_cast<double>(bytes);
}

void BM_ReportForwardWalk(benchmark::State& state) {
    report(state, reports::WalkMode::forward);
}
void BM_ReportWalkFromStart(benchmark::State& state) {
    report(state, reports::WalkMode::from_start);
}

// The browser's listing walk over the same file: every record and its row text.
void BM_ListingWalk(benchmark::State& state) {
    const std::string path = history_file(state.range(0));
    for (auto _ : state) {
        auto reader = history::HistoryReader::open_file(path);
        if (!reader) std::abort();
        std::size_t text = 0;
        reader.value.list_entries([&](std::int64_t, const history::RecordBytes& rec) {
            text += history::format_row_text(rec).size();
            return true;
        });
        benchmark::DoNotOptimize(text);
    }
}

// Every entry of a file, named the way `way` says.
struct WholeFileRun {
    Run run;
    std::vector<history::EntryRow> rows;
    WholeFileRun(const std::string& path, long entries, int way)
        : run(path, entries, reports::WalkMode::forward) {
        if (way == 1) {
            auto reader = history::HistoryReader::open_file(path);
            if (!reader) std::abort();
            reader.value.list_entries([&](std::int64_t, const history::RecordBytes&) {
                rows.push_back(reader.value.current_row());
                return true;
            });
            run.request.entry_rows = rows;
        } else if (way == 2) {
            run.request.take = [](std::int64_t, const history::RecordBytes&) { return true; };
        }
    }
};

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// range(0): 0 the walk to each index, 1 the console's rows, 2 a walk taking every entry.
void BM_ReportGrowth(benchmark::State& state) {
    const int way = static_cast<int>(state.range(0));
    WholeFileRun small(history_file(2000), 2000, way), large(history_file(10000), 10000, way);
    {
        reports::StringSink a, b;
        Run(history_file(2000), 2000, reports::WalkMode::forward).write(a);
        small.run.write(b);
        if (a.bytes() != b.bytes()) {
            std::fprintf(stderr, "reports_bench: way %d gives other bytes\n", way);
            std::abort();
        }
    }
    auto timed = [](WholeFileRun& r) {
        NullSink out;
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(r.run.write(out));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    };
    std::vector<double> small_ms, large_ms;
    for (auto _ : state) {
        small_ms.push_back(timed(small));
        large_ms.push_back(timed(large));
    }
    state.counters["ms_2000"] = median(small_ms);
    state.counters["ms_10000"] = median(large_ms);
    state.counters["growth"] = median(large_ms) / median(small_ms);
}

BENCHMARK(BM_ReportGrowth)
    ->ArgName("way")
    ->DenseRange(0, 2)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportWalkFromStart)
    ->Args({2000, 2000})
    ->Args({2000, 10000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportForwardWalk)
    ->Args({2000, 2000})
    ->Args({2000, 10000})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingWalk)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
