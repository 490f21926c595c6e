// The browser's listing walk (walk, row text, list row) over large history files, against the
// same walk and rows made with one pread per record, and with stdio's fread and fseek. The
// files are made on first use in the build tree by mkdemo_history: three saved screens per
// entry, 10,000 and 100,000 entries.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_history_file.h"
#include "bench/live_bytes.h"
#include "history/abend_text.h"
#include "history/history_file.h"
#include "platform/bytes.h"
#include "ui/list.h"

namespace {

using namespace vigilor;
// The list's rows and, for the reader's walk, each row's EntryRow as the list keeps it.
struct Rows {
    std::vector<ui::ListEntry> entries;
    std::vector<history::EntryRow> records;
};

using bench::live_bytes;

using bench::history_file;

void add_row(Rows& rows, std::int32_t abend_time, std::string_view reason, std::int64_t index) {
    rows.entries.push_back(ui::ListEntry{history::format_row_text(abend_time, reason),
                                         static_cast<std::int32_t>(index)});
}

Rows reader_walk(const std::string& path) {
    Rows rows;
    auto reader = history::HistoryReader::open_file(path);
    if (!reader) std::abort();
    // As the browser lists them: each row keeps its record's offset and digest.
    reader.value.list_entries([&](std::int64_t, const history::RecordBytes& rec) {
        rows.records.push_back(reader.value.current_row());
        rows.entries.push_back(ui::ListEntry{history::format_row_text(rec),
                                             static_cast<std::int32_t>(rows.records.size() - 1)});
        return true;
    });
    return rows;
}

std::string_view reason_of(const std::uint8_t* rec) {
    const auto* p = rec + history::field::abend_reason;
    const void* nul = std::memchr(p, 0, history::field::abend_reason_width);
    std::size_t n = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p)
                        : history::field::abend_reason_width;
    return {reinterpret_cast<const char*>(p), n};
}

Rows pread_walk(const std::string& path) {
    Rows rows;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    std::uint8_t buf[history::record_size];
    std::uint64_t pos = 0;
    for (std::int64_t index = 0;; ++index) {
        ssize_t n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(pos));
        if (n < static_cast<ssize_t>(sizeof buf)) break;
        add_row(rows, platform::get_i32(buf, history::field::abend_time), reason_of(buf), index);
        auto count = platform::get_i32(buf, history::field::screen_count);
        pos +=
            history::record_size + static_cast<std::uint64_t>(count) * history::saved_screen_size;
    }
    ::close(fd);
    return rows;
}

Rows stdio_walk(const std::string& path) {
    Rows rows;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::uint8_t buf[history::record_size];
    for (std::int64_t index = 0; std::fread(buf, sizeof buf, 1, f) == 1; ++index) {
        add_row(rows, platform::get_i32(buf, history::field::abend_time), reason_of(buf), index);
        long count = platform::get_i32(buf, history::field::screen_count);
        std::fseek(f, count * static_cast<long>(history::saved_screen_size), SEEK_CUR);
    }
    std::fclose(f);
    return rows;
}

template <Rows (*Walk)(const std::string&)>
void run(benchmark::State& state) {
    const std::string path = history_file(state.range(0));
    std::size_t entries = 0;
    double bytes_per_entry = 0;
    for (auto _ : state) {
        std::size_t before = live_bytes;
        Rows rows = Walk(path);
        entries = rows.entries.size();
        bytes_per_entry = entries ? double(live_bytes - before) / double(entries) : 0;
        benchmark::DoNotOptimize(rows.entries.data());
    }
    if (entries != static_cast<std::size_t>(state.range(0))) state.SkipWithError("wrong count");
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["bytes_per_entry"] = bytes_per_entry;
    state.counters["ns_per_entry"] = benchmark::Counter(
        static_cast<double>(entries),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(run<reader_walk>)
    ->Name("listing_walk")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(run<pread_walk>)
    ->Name("baseline_one_pread")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(run<stdio_walk>)
    ->Name("stdio_fread_fseek")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
