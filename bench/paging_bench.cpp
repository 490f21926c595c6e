// VGPAGE.INI load and save, each beside its baseline in the same run:
//  - load: the setup's load against a one-pass parser written here (the file read with one
//    read, every line looked at once, each key of the load kept as it is met: the least a load
//    can do), and against opening and scanning the file once per key, for 2,000
//    and 32,767 pager sections (the per-key scan of 32,767 sections would take many minutes, so
//    it reads every 64th pager and is scaled by 64; it grows with the square of the count);
//  - save: one whole-file write of 200 pagers against deleting the file and writing it key by
//    key (1,213 profile writes and 202 appends), the same bytes, with and without the flush to
//    disk. The ratios are printed after the figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paging/paging_parameters.h"
#include "paging/profile.h"
#include "platform/file_io.h"
#include "tests/paging/key_by_key_save.h"

namespace {

using namespace vigilor::paging;
namespace fs = std::filesystem;

// The directory is made once, by the static initialiser at the first call, and shared by all later
// callers until main removes it. mkdtemp replaces the X characters in the buffer it is given,
// which is why the template is a non-const string passed through data().
fs::path work_dir() {
    static const fs::path dir = [] {
        std::string templ = (fs::temp_directory_path() / "vigilor-bench-XXXXXX").string();
        return fs::path(::mkdtemp(templ.data()));
    }();
    return dir;
}

// The data depends on the count alone, so the same count gives the same file. The third field of
// pager k is 100000 + k, from 100001 up to 132767 for 32,767 pagers, so it keeps six digits and
// differs between sections.
PagingParameters parameters_with(int pagers) {
    PagingParameters p;
    p.init = "AT&F E0 V1";
    p.alpha = "File Server Abend, Please Call In";
    p.history_file = "SYS:\\VIGILOR\\ABEND.HST";
    for (int k = 1; k <= pagers; ++k) {
        p.pagers.push_back({"Pager Holder " + std::to_string(k), "5550100",
                            std::to_string(100000 + k), "08:00", "17:30", "0111110"});
    }
    return p;
}

// The file is written at the first call for a count and reused afterwards, so both load benchmarks
// read the same bytes, and a benchmark function that the library enters several times does not
// write it again.
fs::path file_with(int pagers) {
    fs::path path = work_dir() / ("LOAD" + std::to_string(pagers) + ".INI");
    if (!fs::exists(path)) {
        if (!save_paging_parameters(path, parameters_with(pagers))) std::abort();
    }
    return path;
}

// The file's bytes read straight into a string of their size (the stream and string-stream
// copies of the bytes this did before were no floor's work); none for a file not there (the
// key-by-key save starts from none).
std::string slurp(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0) std::abort();
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return text;
}

// ---- the baseline reader: the file opened and scanned from its start for every key ----------

bool starts_ci(const char* line, const char* prefix) {
    // A line shorter than the prefix fails at its terminating NUL, which equals no prefix
    // character, so nothing past its end is read. The casts are needed because tolower is
    // undefined for negative char values.
    for (; *prefix; ++line, ++prefix) {
        if (std::tolower(static_cast<unsigned char>(*line)) !=
            std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    }
    return true;
}

// The default comes back when the file cannot be opened or the section or key is not found; a key
// that is present with nothing after the '=' gives an empty string instead. size counts a
// terminator as a C buffer would, so 50 keeps at most 49 characters.
std::string scan_read_text(const char* section, const char* key, const char* default_text, int size,
                           const fs::path& path) {
    std::string result = default_text;
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
        char line[256];
        const std::size_t sl = std::strlen(section), kl = std::strlen(key);
        bool inside = false;
        while (std::fgets(line, sizeof line, f)) {
            if (!inside) {
                // The bracket is tested right after the name so that a longer name does not match:
                // for "Pager #1" (8 characters) the line "[Pager #12]" has '2' at index 9, not
                // ']'. The index is read only after the prefix matched, so it lies within the
                // line.
                inside = line[0] == '[' && starts_ci(line + 1, section) && line[sl + 1] == ']';
                continue;
            }
            // The next heading ends the search, so a key of a later section is not taken for this
            // one.
            if (line[0] == '[') break;
            if (starts_ci(line, key) && line[kl] == '=') {
                std::string v = line + kl + 1;
                // A quoted value is kept up to and including its closing quote, so a ';' between
                // the quotes is part of the value. In an unquoted value the first ';' starts a
                // comment and is cut off with what follows.
                if (!v.empty() && v[0] == '"') {
                    auto close = v.find('"', 1);
                    if (close != std::string::npos) v.resize(close + 1);
                } else if (auto semi = v.find(';'); semi != std::string::npos) {
                    v.resize(semi);
                }
                while (!v.empty() && std::strchr(" \t\b\r\n", v.back())) v.pop_back();
                result = v;
                break;
            }
        }
        std::fclose(f);
    }
    if (static_cast<int>(result.size()) > size - 1)
        result.resize(static_cast<std::size_t>(size - 1));
    return result;
}

std::int16_t scan_read_int(const char* section, const char* key, std::int16_t default_value,
                           const fs::path& path) {
    // The one-character text "\x01" marks a key that was not found, so default_value is used for
    // that case, while a key that is present but empty still goes through parse_profile_int.
    std::string v = scan_read_text(section, key, "\x01", 256, path);
    return v == "\x01" ? default_value : parse_profile_int(v);
}

// The whole load, reading the pagers 1, 1 + stride, 1 + 2 * stride, ...
PagingParameters scan_load(const fs::path& path, int stride) {
    PagingParameters p;
    // Each of these calls opens the file and scans it from the top again, which is the cost being
    // measured. A key, default or size that made a field differ from load_paging_parameters would
    // abort the 2,000-pager run of BM_LoadScanPerKey.
    p.com = scan_read_int("Modem", "Com", 1, path);
    p.baud = scan_read_int("Modem", "baud", 300, path);
    p.data = scan_read_int("Modem", "data", 7, path);
    p.parity = scan_read_text("Modem", "parity", "even", 50, path);
    p.stop = scan_read_int("Modem", "stop", 1, path);
    p.init = scan_read_text("Modem", "Init", "", 127, path);
    p.numeric = scan_read_text("vgpage", "numeric", "", 80, path);
    p.alpha = scan_read_text("vgpage", "alpha", "", 255, path);
    p.history_file = scan_read_text("vgpage", "historyFile", "", 255, path);
    p.abends = scan_read_int("vgpage", "abends", 2, path);
    p.frequency = scan_read_int("vgpage", "frequency", 300, path);
    p.errorlevel = scan_read_int("vgpage", "errorlevel", 99, path);
    const int n = scan_read_int("vgpage", "pagers", 0, path);
    // Six scans per pager, and the scan for pager k passes all the sections before it, so the
    // total grows with the square of n. With n = 32,767 and a stride of 64, k runs 1, 65, ...
    // 32,705: 512 pagers, which the factor 64 scales to 32,768.
    for (int k = 1; k <= n; k += stride) {
        const std::string s = "Pager #" + std::to_string(k);
        PagerEntry e;
        e.pager_name = scan_read_text(s.c_str(), "Name", "", 50, path);
        e.pager_number = scan_read_text(s.c_str(), "Number", "", 50, path);
        e.switch_number = scan_read_text(s.c_str(), "Switch", "", 50, path);
        e.on_call_from = scan_read_text(s.c_str(), "On", "", 50, path);
        e.on_call_to = scan_read_text(s.c_str(), "Off", "", 50, path);
        e.on_call_days = scan_read_text(s.c_str(), "days", "", 50, path);
        p.pagers.push_back(std::move(e));
    }
    return p;
}

// ---- the floor: one pass over the bytes, each value the load needs kept as it is met --------

bool equal_ci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view trimmed_value(std::string_view v) {
    if (!v.empty() && v[0] == '"') {
        if (auto close = v.find('"', 1); close != std::string_view::npos)
            v = v.substr(0, close + 1);
    } else if (auto semi = v.find(';'); semi != std::string_view::npos) {
        v = v.substr(0, semi);
    }
    while (!v.empty() && std::strchr(" \t\b\r\n", v.back()) && v.back() != '\0') v.remove_suffix(1);
    return v;
}

PagingParameters one_pass_load(const fs::path& path) {
    const std::string text = slurp(path);
    // The values by section: Modem, vgpage, then the pagers by number; the first section of a
    // name and the first line of a key count.
    constexpr const char* modem_keys[] = {"Com", "baud", "data", "parity", "stop", "Init"};
    constexpr const char* vgpage_keys[] = {"numeric",   "alpha",      "historyFile", "abends",
                                           "frequency", "errorlevel", "pagers"};
    constexpr const char* pager_keys[] = {"Name", "Number", "Switch", "On", "Off", "days"};
    std::optional<std::string_view> modem[6], vgpage[7];
    std::vector<std::array<std::optional<std::string_view>, 6>> pagers;
    std::vector<bool> pager_seen;
    bool modem_seen = false, vgpage_seen = false;
    std::optional<std::string_view>* values = nullptr;  // of the section the lines are in
    const char* const* keys = nullptr;
    std::size_t key_count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        std::size_t end = lf == std::string::npos ? text.size() : lf;
        std::string_view line(text.data() + pos, end - pos);
        pos = lf == std::string::npos ? text.size() : lf + 1;
        if (lf != std::string::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
        if (!line.empty() && line[0] == '[') {
            values = nullptr;
            std::size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            std::string_view name = line.substr(1, close - 1);
            if (equal_ci(name, "Modem")) {
                if (!modem_seen) values = modem, keys = modem_keys, key_count = 6;
                modem_seen = true;
            } else if (equal_ci(name, "vgpage")) {
                if (!vgpage_seen) values = vgpage, keys = vgpage_keys, key_count = 7;
                vgpage_seen = true;
            } else if (name.size() > 7 && equal_ci(name.substr(0, 7), "Pager #") &&
                       name[7] != '0' &&
                       name.find_first_not_of("0123456789", 7) == std::string_view::npos &&
                       name.size() <= 12) {
                const auto k = static_cast<std::size_t>(std::stoul(std::string(name.substr(7))));
                if (k > pagers.size()) pagers.resize(k), pager_seen.resize(k);
                if (!pager_seen[k - 1])
                    values = pagers[k - 1].data(), keys = pager_keys, key_count = 6;
                pager_seen[k - 1] = true;
            }
            continue;
        }
        if (!values) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        for (std::size_t i = 0; i < key_count; ++i) {
            if (!values[i] && equal_ci(line.substr(0, eq), keys[i])) {
                values[i] = trimmed_value(line.substr(eq + 1));
                break;
            }
        }
    }
    auto text_of = [](const std::optional<std::string_view>& v, std::string_view fallback,
                      int room) {
        return std::string((v ? *v : fallback).substr(0, static_cast<std::size_t>(room)));
    };
    auto int_of = [](const std::optional<std::string_view>& v, std::int16_t fallback) {
        return v ? parse_profile_int(*v) : fallback;
    };
    PagingParameters p;
    p.com = int_of(modem[0], p.com);
    p.baud = int_of(modem[1], p.baud);
    p.data = int_of(modem[2], p.data);
    p.parity = text_of(modem[3], p.parity, parity_room);
    p.stop = int_of(modem[4], p.stop);
    p.init = text_of(modem[5], "", init_room);
    p.numeric = text_of(vgpage[0], "", numeric_room);
    p.alpha = text_of(vgpage[1], "", long_text_room);
    p.history_file = text_of(vgpage[2], "", long_text_room);
    p.abends = int_of(vgpage[3], p.abends);
    p.frequency = int_of(vgpage[4], p.frequency);
    p.errorlevel = int_of(vgpage[5], p.errorlevel);
    const int count = int_of(vgpage[6], 0);
    if (count > 0) p.pagers.reserve(static_cast<std::size_t>(count));
    static const std::array<std::optional<std::string_view>, 6> none{};
    for (int k = 1; k <= count; ++k) {
        const auto& v = static_cast<std::size_t>(k) <= pagers.size()
                            ? pagers[static_cast<std::size_t>(k) - 1]
                            : none;
        PagerEntry e;
        e.pager_name = text_of(v[0], "", pager_text_room);
        e.pager_number = text_of(v[1], "", pager_text_room);
        e.switch_number = text_of(v[2], "", pager_text_room);
        e.on_call_from = text_of(v[3], "", pager_text_room);
        e.on_call_to = text_of(v[4], "", pager_text_room);
        e.on_call_days = text_of(v[5], "", pager_text_room);
        p.pagers.push_back(std::move(e));
    }
    return p;
}

void BM_LoadOnePassFloor(benchmark::State& state) {
    const fs::path path = file_with(static_cast<int>(state.range(0)));
    if (one_pass_load(path) != load_paging_parameters(path)) std::abort();
    for (auto _ : state) benchmark::DoNotOptimize(one_pass_load(path));
}
BENCHMARK(BM_LoadOnePassFloor)->Arg(2000)->Arg(8000)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_LoadOneParse(benchmark::State& state) {
    const fs::path path = file_with(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(load_paging_parameters(path));
}
BENCHMARK(BM_LoadOneParse)->Arg(2000)->Arg(8000)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_LoadScanPerKey(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int stride = n > 2000 ? 64 : 1;
    const fs::path path = file_with(n);
    // Checked outside the timed loop, and only with stride 1: a strided load holds a part of the
    // pagers and could not equal the full parse.
    if (stride == 1 && scan_load(path, 1) != load_paging_parameters(path)) std::abort();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scan_load(path, stride));
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // The time reported is the time measured times the stride, so 2 s at stride 64 counts as
        // 128 s. It takes effect through UseManualTime in the registration.
        state.SetIterationTime(took.count() * stride);
    }
    if (stride > 1) state.SetLabel("every 64th pager, scaled by 64");
}
// Iterations(1) and UseManualTime also add "/iterations:1/manual_time" to the benchmark's name,
// and print_ratios looks the figures up by that full name.
BENCHMARK(BM_LoadScanPerKey)
    ->Arg(2000)
    ->Arg(32767)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- save ------------------------------------------------------------------------------------

// A plain overwrite, for the figures without the flush to disk.
void write_plain(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<long>(bytes.size()));
}

// Each key reads the whole file, changes one value in memory and writes the whole file back. The
// lambdas hold their own copy of path, because the writer is returned and the caller's reference
// need not live as long.
testing::KeyByKeyWriter unflushed_writer(const fs::path& path) {
    return testing::KeyByKeyWriter{
        [path](std::string_view s, std::string_view k, std::string_view v) {
            write_plain(path, profile_rewrite(slurp(path), s, k, v));
        },
        [path] { std::ofstream(path, std::ios::binary | std::ios::app) << "\r\n\r\n"; }};
}

// Built at the first call and kept for the whole run, so later iterations do not pay for making
// the 200 pagers.
const PagingParameters& save_input() {
    static const PagingParameters p = parameters_with(200);
    return p;
}

// Argument 1 saves through save_paging_parameters, argument 0 writes the same parameters as text
// with a plain overwrite. The file stays in place between iterations, so from the second one on an
// existing file is replaced.
void BM_SaveOneWrite(benchmark::State& state) {
    const bool flush = state.range(0) != 0;
    const fs::path path = work_dir() / "ONE.INI";
    for (auto _ : state) {
        if (flush) {
            if (!save_paging_parameters(path, save_input())) std::abort();
        } else {
            write_plain(path, paging_file_text(save_input()));
        }
    }
    state.SetLabel(flush ? "flushed" : "not flushed");
}
BENCHMARK(BM_SaveOneWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SaveKeyByKey(benchmark::State& state) {
    const bool flush = state.range(0) != 0;
    const fs::path path = work_dir() / "KEYS.INI";
    for (auto _ : state) {
        if (flush) {
            testing::save_key_by_key(path, save_input());
        } else {
            // Each iteration must start without the file: otherwise the appends would add to what
            // the last one left, and the comparison after the loop would fail.
            fs::remove(path);
            testing::write_key_by_key(save_input(), unflushed_writer(path));
        }
    }
    // Both ways must give the file the paging module reads, byte for byte.
    if (slurp(path) != paging_file_text(save_input())) std::abort();
    state.SetLabel(flush ? "flushed" : "not flushed");
}
BENCHMARK(BM_SaveKeyByKey)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

// Prints the figures as usual and keeps them for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) seconds_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void print_ratios() const {
        auto at = [&](const std::string& name) {
            auto it = seconds_.find(name);
            return it == seconds_.end() ? 0.0 : it->second;
        };
        auto ratio = [&](const char* what, const std::string& slow, const std::string& fast) {
            double f = at(fast), s = at(slow);
            if (f > 0 && s > 0) std::printf("%-52s %10.1fx\n", what, s / f);
        };
        std::printf("\nratios (same run)\n");
        ratio("load 2,000: the setup's load / one-pass floor", "BM_LoadOneParse/2000",
              "BM_LoadOnePassFloor/2000");
        ratio("load 32,767: the setup's load / one-pass floor", "BM_LoadOneParse/32767",
              "BM_LoadOnePassFloor/32767");
        ratio("load 2,000: scan per key / one parse",
              "BM_LoadScanPerKey/2000/iterations:1/manual_time", "BM_LoadOneParse/2000");
        ratio("load 32,767: scan per key / one parse",
              "BM_LoadScanPerKey/32767/iterations:1/manual_time", "BM_LoadOneParse/32767");
        ratio("one parse: 32,767 / 2,000 (the bytes: 16.4x)", "BM_LoadOneParse/32767",
              "BM_LoadOneParse/2000");
        ratio("one-pass floor: 32,767 / 2,000 (the bytes: 16.4x)", "BM_LoadOnePassFloor/32767",
              "BM_LoadOnePassFloor/2000");
        ratio("one parse: 8,000 / 2,000 (the bytes: 4.0x)", "BM_LoadOneParse/8000",
              "BM_LoadOneParse/2000");
        ratio("one-pass floor: 8,000 / 2,000 (the bytes: 4.0x)", "BM_LoadOnePassFloor/8000",
              "BM_LoadOnePassFloor/2000");
        ratio("save 200, flushed: key by key / one write", "BM_SaveKeyByKey/1/iterations:3",
              "BM_SaveOneWrite/1");
        ratio("save 200, not flushed: key by key / one write", "BM_SaveKeyByKey/0/iterations:3",
              "BM_SaveOneWrite/0");
    }

  private:
    // Real time per iteration, keyed by full benchmark name and given in the benchmark's own unit.
    // All of them are registered in milliseconds, so the ratios need no conversion.
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    // What a load frees stays in the process for the next one, at every size. Left to itself
    // the allocator gives its heap back to the kernel once what is freed passes a threshold it
    // raises as it goes: from some 10,000 pagers on, every iteration had the kernel find and
    // clear its pages again (264,000 page faults in a run of the 32,767-pager floor against
    // 7,300 with the heap kept; 960 at 2,000 either way), and the loads of 32,767 pagers, the
    // floor's as much as the setup's, took twice their share of the time (32.6x and 40.4x that
    // of 2,000 for 16.4x the bytes; 17.6x and 17.3x with the heap kept). The console loads
    // the file once a setup, so the figure to compare is the parse, not the allocator's mood.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    std::error_code ec;
    fs::remove_all(work_dir(), ec);
    benchmark::Shutdown();
    return 0;
}
