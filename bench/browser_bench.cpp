// The history list over 1,000,000 entries (the demo tool's bench file, one saved screen each):
// the listing walk as the browser makes it (rows and the texts find and filter need) is the
// baseline; find, filter and newest-first order are measured after the list is built, and the
// walk again with the busy notice's progress asked for every record, and the ABEND Groups (F9)
// over every entry, without and with their costs. Heap bytes per entry count everything the list
// keeps, and apart the texts that find and filter read (server, reason, process).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "bench/bench_history_file.h"
#include "bench/live_bytes.h"
#include "history/abend_text.h"
#include "history/browser_entries.h"
#include "history/browser_groups.h"
#include "history/history_file.h"
#include "platform/ascii_case.h"
#include "reports/entry_pricing.h"
#include "ui/kit.h"

namespace {

using namespace vigilor;

using bench::live_bytes;
constexpr long entries = 1000000;
constexpr long screens = 1;

// A terminal that shows nothing; its clock runs a millisecond for every reading, so that the
// busy notice draws its progress during the walk as it does on a walk of seconds.
class NullBackend : public ui::Backend {
  public:
    void present(const ui::Screen&) override {}
    int read_key(int) override { return ui::key_escape; }
    void discard_pending_keys() override {}
    void bell() override {}
    std::time_t now() override { return 0; }
    std::int64_t monotonic_ms() override { return ++ms_; }

  private:
    std::int64_t ms_ = 0;
};

struct Listed {
    ui::List rows;
    history::EntryTexts texts;
};

std::string_view server_of(const history::RecordBytes& record) {
    const auto* text = reinterpret_cast<const char*>(record.bytes().data());
    return {text, ::strnlen(text, history::field::server_name_width)};
}

// The browser's walk: a row per record and its texts, and, with a kit, the progress.
void walk(const std::string& path, Listed& out, ui::Kit* kit, std::uint64_t size) {
    auto reader = history::HistoryReader::open_file(path);
    if (!reader) std::abort();
    out.rows.set_order(ui::List::Order::insertion);
    history::show_rows_of(out.rows, out.texts);
    history::HistoryReader& r = reader.value;
    r.list_entries([&](std::int64_t, const history::RecordBytes& record) {
        out.rows.append({}, ui::keep_record(out.rows, r.current_row()));
        out.texts.add(record.abend_time(), server_of(record), record.abend_reason(),
                      record.running_process(), record.exception_number(), record.downtime());
        if (kit) kit->busy_progress(r.position(), size);
        return true;
    });
}

void listing_walk(benchmark::State& state, bool progress) {
    const std::string path = bench::history_file(entries, screens);
    const std::uint64_t size = std::filesystem::file_size(path);
    NullBackend backend;
    ui::Kit kit(backend, ui::Identity{}, "NO-SUCH-HELP-FILE.HLP");
    double per_entry = 0, texts_per_entry = 0;
    for (auto _ : state) {
        if (progress) kit.show_busy();
        const std::size_t before = live_bytes;
        {
            Listed listed;
            walk(path, listed, progress ? &kit : nullptr, size);
            const auto n = double(listed.rows.entries().size());
            per_entry = double(live_bytes - before) / n;
            std::size_t texts = 0;  // the bytes of the texts themselves
            for (std::size_t i = 0; i < listed.texts.size(); ++i) {
                const history::SearchParts parts = listed.texts.search_parts(i);
                texts += parts.server_name.size() + parts.abend_reason.size() +
                         parts.shown_process.size();
            }
            texts_per_entry = double(texts) / n;
            benchmark::DoNotOptimize(listed.rows.entries().data());
        }
        kit.hide_busy();
    }
    state.counters["bytes_per_entry"] = per_entry;
    state.counters["texts_per_entry"] = texts_per_entry;
}

void BM_listing_walk(benchmark::State& state) {
    listing_walk(state, false);
}
void BM_listing_walk_with_progress(benchmark::State& state) {
    listing_walk(state, true);
}

// Built in place: its rows' texts are made from its own texts.
Listed& built() {
    static Listed listed;
    static const bool walked = [] {
        walk(bench::history_file(entries, screens), listed, nullptr, 0);
        return true;
    }();
    (void)walked;
    return listed;
}

// Find over every entry: a text no entry holds is the longest search. "2039" could stand in a
// row's time, so every row's time is made and searched as well.
void find_nothing(benchmark::State& state, const char* text) {
    Listed& l = built();
    const platform::FoldedNeedle needle(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(history::find_next_entry(l.texts, l.rows, needle, 0));
}
void BM_find_nothing(benchmark::State& state) {
    find_nothing(state, "zebra");
}
void BM_find_nothing_in_the_times(benchmark::State& state) {
    find_nothing(state, "2039");
}

// Type-ahead of a letter no row starts with, as the pick list looks for it: every shown row's
// head made, as far as the typed text reaches, and its start compared.
void BM_type_ahead_nothing(benchmark::State& state) {
    Listed& l = built();
    std::string made;
    for (auto _ : state) {
        int found = -1;
        for (int i = 0; i < l.rows.count() && found < 0; ++i)
            if (platform::starts_with_ignoring_ascii_case(l.rows.text(i, made, 1), "x")) found = i;
        benchmark::DoNotOptimize(found);
    }
}

void filter(benchmark::State& state, const history::EntryFilter& f, bool newest_first) {
    Listed& l = built();
    std::size_t shown = 0;
    for (auto _ : state) {
        auto view = history::shown_entries(l.texts, l.rows, f, newest_first);
        shown = view.size();
        benchmark::DoNotOptimize(view.data());
    }
    state.counters["shown"] = static_cast<double>(shown);
}

void BM_filter_text(benchmark::State& state) {
    history::EntryFilter f;
    f.text = "LIMIT";  // in the whole reason of one entry in twelve, beyond its row's cut
    filter(state, f, false);
}
void BM_filter_server_and_dates(benchmark::State& state) {
    history::EntryFilter f;
    f.server = "acct_fs1";
    f.from = 800000000;
    f.until = 900000000;
    filter(state, f, false);
}
void BM_newest_first(benchmark::State& state) {
    filter(state, history::EntryFilter{}, true);
}
// The same order over times in no order at all (a file put together from several).
void BM_newest_first_scrambled(benchmark::State& state) {
    Listed& l = built();
    history::EntryTexts scrambled;
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < l.texts.size(); ++i) {
        x = x * 1103515245u + 12345u;
        scrambled.add(static_cast<std::int32_t>(x >> 2), l.texts.server_name(i),
                      l.texts.abend_reason(i), l.texts.running_process(i),
                      l.texts.exception_number(i));
    }
    for (auto _ : state) {
        auto view = history::shown_entries(scrambled, l.rows, history::EntryFilter{}, true);
        benchmark::DoNotOptimize(view.data());
    }
}

// F9's ABEND Groups over every entry, the first time: each entry's signature from the texts the
// list keeps, then the groups.
void BM_groups(benchmark::State& state) {
    Listed& l = built();
    std::vector<int> shown(l.texts.size());
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = static_cast<int>(i);
    std::size_t groups = 0;
    for (auto _ : state) {
        const auto signatures = history::entry_signatures(l.texts);
        const auto found =
            history::group_entries(l.texts, signatures, shown, history::GroupOrder::most_entries);
        groups = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["groups"] = static_cast<double>(groups);
}

// The same with each group priced as the console prices it when the site files are there (peak
// 8:00 to 17:59 on weekdays, two categories): BM_groups is its baseline.
void BM_groups_priced(benchmark::State& state) {
    Listed& l = built();
    std::vector<int> shown(l.texts.size());
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = static_cast<int>(i);
    reports::SiteCosts costs;
    costs.site.set_peak_start({8, 0, 0});
    costs.site.set_peak_end({17, 0, 0});
    for (int d = siteconfig::monday; d <= siteconfig::friday; ++d) costs.site.set_peak_day(d, 1);
    costs.site.set_onsite_response_minutes(30);
    costs.site.set_offsite_response_hours(12);
    costs.categories = {costs::CostCategory("Lost Sales", 100.0f, 40.0f),
                        costs::CostCategory("Help Desk", 20.0f, 7.77f)};
    const auto pricing = reports::entry_pricing(std::move(costs));
    double total = 0;
    for (auto _ : state) {
        const auto signatures = history::entry_signatures(l.texts);
        auto found =
            history::group_entries(l.texts, signatures, shown, history::GroupOrder::most_entries);
        total = history::price_groups(found, l.texts, signatures, shown, *pricing);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["total_cost"] = total;
}

BENCHMARK(BM_listing_walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_listing_walk_with_progress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_find_nothing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_find_nothing_in_the_times)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_type_ahead_nothing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_filter_text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_filter_server_and_dates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_newest_first)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_newest_first_scrambled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_groups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_groups_priced)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
