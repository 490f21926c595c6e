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
#include <span>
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
// A row as a list that keeps its texts holds it.
struct Row {
    std::string text;
    std::int32_t key = -1;
};

struct Rows {
    std::vector<Row> entries;
    std::vector<history::EntryRow> records;
};

using bench::live_bytes;

using bench::history_file;

void add_row(Rows& rows, std::int32_t abend_time, std::string_view reason, std::int64_t index) {
    rows.entries.push_back(
        Row{history::format_row_text(abend_time, reason), static_cast<std::int32_t>(index)});
}

Rows reader_walk(const std::string& path) {
    Rows rows;
    auto reader = history::HistoryReader::open_file(path);
    if (!reader) std::abort();
    // As the browser lists them: each row keeps its record's offset and digest.
    reader.value.list_entries([&](std::int64_t, const history::RecordBytes& rec) {
        rows.records.push_back(reader.value.current_row());
        rows.entries.push_back(
            Row{history::format_row_text(rec), static_cast<std::int32_t>(rows.records.size() - 1)});
        return true;
    });
    return rows;
}

// The view points into rec, so it holds only until the next record is read over the buffer;
// add_row formats it before that. A field filled to its full width has no NUL and is taken whole,
// hence the bounded memchr.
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
        // The end of the file, a partial record and an error of -1 all end the walk here. The cast
        // keeps the comparison signed: against the unsigned sizeof, -1 would turn into a huge
        // number and pass.
        if (n < static_cast<ssize_t>(sizeof buf)) break;
        add_row(rows, platform::get_i32(buf, history::field::abend_time), reason_of(buf), index);
        auto count = platform::get_i32(buf, history::field::screen_count);
        // Steps over the saved screens without reading them: a count of 3 moves pos by one record
        // and three screens.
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
    // Asking for one item of the full record size makes fread return 0 for a partial tail, so no
    // half-filled buffer becomes a row.
    for (std::int64_t index = 0; std::fread(buf, sizeof buf, 1, f) == 1; ++index) {
        add_row(rows, platform::get_i32(buf, history::field::abend_time), reason_of(buf), index);
        long count = platform::get_i32(buf, history::field::screen_count);
        // Relative to the end of the record just read. A seek past the end of the file succeeds,
        // and the next fread then ends the loop.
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

// The row digest over a record's 740 bytes and a screen's 4,080, against the digest the rows
// kept before (four lanes of 8 bytes, two multiplies and a rotation a word), kept here as the
// baseline; a buffer of 4,096 spans, as the walk digests what it has just read.
std::uint64_t digest_before(std::span<const std::uint8_t> bytes) {
    constexpr std::uint64_t p1 = 0x9E3779B185EBCA87ull, p2 = 0xC2B2AE3D27D4EB4Full,
                            p3 = 0x165667B19E3779F9ull, p4 = 0x85EBCA77C2B2AE63ull;
    auto rotl = [](std::uint64_t v, int n) { return (v << n) | (v >> (64 - n)); };
    auto round = [&](std::uint64_t lane, std::uint64_t word) {
        return rotl(lane + word * p2, 31) * p1;
    };
    auto word_at = [](const std::uint8_t* q) {
        std::uint64_t w;
        std::memcpy(&w, q, sizeof w);
        return w;
    };
    const std::uint8_t* q = bytes.data();
    std::size_t n = bytes.size();
    std::uint64_t lane[4] = {p1 + p2, p2, 0, 0 - p1};
    for (; n >= 32; q += 32, n -= 32)
        for (int i = 0; i < 4; ++i) lane[i] = round(lane[i], word_at(q + 8 * i));
    std::uint64_t h = rotl(lane[0], 1) + rotl(lane[1], 7) + rotl(lane[2], 12) + rotl(lane[3], 18);
    for (std::uint64_t l : lane) h = (h ^ round(0, l)) * p1 + p4;
    h += bytes.size();
    for (; n >= 8; q += 8, n -= 8) h = rotl(h ^ round(0, word_at(q)), 27) * p1 + p4;
    for (; n > 0; ++q, --n) h = rotl(h ^ (*q * p3), 11) * p1;
    h ^= h >> 33;
    h *= p2;
    h ^= h >> 29;
    h *= p3;
    return h ^ (h >> 32);
}

template <std::uint64_t (*Digest)(std::span<const std::uint8_t>)>
void digest(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> buffer(size * 4096);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < 4096; ++i)
            sum += Digest(std::span(buffer).subspan(i * size, size));
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_span"] = benchmark::Counter(
        4096, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(digest<history::record_digest>)->Arg(740)->Arg(4080);
// The plain way, which processors without AVX2 take: the figure the wide way has to beat.
BENCHMARK(digest<history::record_digest_plain>)->Arg(740)->Arg(4080);
BENCHMARK(digest<digest_before>)->Arg(740)->Arg(4080);

}  // namespace

BENCHMARK_MAIN();
