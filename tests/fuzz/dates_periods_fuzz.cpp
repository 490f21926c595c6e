// vigilor-report availability over any date options and --by unit: the input's first lines are
// the --since, --until and --now texts, its fourth picks the unit, the format, the business
// hours and the zone, and the bytes after it are (ABEND time, restore time) pairs of a small
// history. Whatever the texts, a run ends with a status of its own (a usage error writes
// nothing), the periods it writes follow each other without a gap inside the 32-bit range of
// the history, every availability lies between 0 and 1, and memory stays within the smoke run's
// RSS limit: periods are made one at a time, so the range asked for never sizes a list.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "cli/calendar.h"
#include "history/history_record.h"
#include "siteconfig/site_config.h"
#include "tests/fuzz/scratch_dir.h"

namespace {

// A stream buffer that takes `limit` bytes and fails the write after them, as a full disk does:
// the walk then stops, so one input of daily periods from 1901 to 2038 takes no longer than it
// takes to write a few thousand of them.
class CappedBuf : public std::streambuf {
  public:
    explicit CappedBuf(std::size_t limit) : limit_(limit) { bytes_.reserve(limit); }
    bool capped() const { return capped_; }
    const std::string& bytes() const { return bytes_; }

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (capped_ || bytes_.size() + static_cast<std::size_t>(n) > limit_) {
            capped_ = true;
            return 0;
        }
        bytes_.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char one = traits_type::to_char_type(c);
        return xsputn(&one, 1) == 1 ? c : traits_type::eof();
    }

  private:
    std::size_t limit_;
    std::string bytes_;
    bool capped_ = false;
};

// A line of the input, up to a NUL as a command-line argument ends there.
std::string next_line(std::string_view& rest) {
    auto end = rest.find('\n');
    std::string line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line.substr(0, line.find('\0'));
}

void check_period(const nlohmann::json& p, std::int64_t& next_since) {
    if (p["since_seconds"].is_null()) return;
    const std::int64_t since = p["since_seconds"], until = p["until_seconds"];
    if (since > until || since < INT32_MIN || until > INT32_MAX) std::abort();
    if (next_since != INT64_MIN && since != next_since) std::abort();
    next_since = until + 1;
    for (const auto& f : p["servers"])
        if (!f["availability"].is_null() &&
            (f["availability"].get<double>() < 0 || f["availability"].get<double>() > 1))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vigilor;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string since = next_line(rest), until = next_line(rest);
    std::string now = next_line(rest);
    if (now.empty()) now = "2026-12-23T04:21:39";  // never the machine's clock
    const std::string flags = next_line(rest) + "    ";
    static const char* const zones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3",
                                        "EST5EDT,M3.2.0,M11.1.0", "NPT-5:45"};
    ::setenv("TZ", zones[static_cast<unsigned char>(flags[3]) % 4], 1);
    ::tzset();

    // At most 16 entries: the two times (ABEND, then restore, which follows it in the record),
    // the rest of the record zeros but a server name of one of three letters.
    std::vector<std::uint8_t> history;
    for (std::size_t i = 0; i + 8 <= rest.size() && i < 16 * 8; i += 8) {
        std::vector<std::uint8_t> record(history::record_size, 0);
        record[0] = static_cast<std::uint8_t>('A' + (i / 8) % 3);
        for (std::size_t k = 0; k < 8; ++k)
            record[history::field::abend_time + k] = static_cast<std::uint8_t>(rest[i + k]);
        history.insert(history.end(), record.begin(), record.end());
    }
    auto& scratch = fuzzing::scratch();
    const auto path = scratch.write("ABEND.HST", history.data(), history.size());
    siteconfig::SiteConfig site;
    site.set_peak_start({8, 0, 0});
    site.set_peak_end({17, 0, 0});
    for (int d = 1; d <= 5; ++d) site.set_peak_day(d, 1);
    const auto site_path = scratch.write("VIGILOR.CFG", site.bytes.data(), site.bytes.size());

    // "--since=TEXT": a text that looks like an option is still the option's value.
    std::vector<std::string> args = {"--history", path.string(), "--now=" + now, "availability"};
    if (!since.empty()) args.push_back("--since=" + since);
    if (!until.empty()) args.push_back("--until=" + until);
    const char unit = flags[0];
    if (unit == 'd' || unit == 'w' || unit == 'm')
        args.insert(args.end(), {"--by", unit == 'd' ? "day" : unit == 'w' ? "week" : "month"});
    args.insert(args.end(), {"--format", "json", "--slo", "99.9"});
    if (flags[2] == 'b')
        args.insert(args.end(), {"--business-hours", "--site", site_path.parent_path().string()});

    CappedBuf buf(64 << 10);
    std::ostream out(&buf);
    std::ostringstream err;
    const int status = cli::run_vigilor_report(args, out, err);
    if (status < 0 || status > 3) std::abort();
    if (status == 2 && !buf.bytes().empty()) std::abort();
    if (status != 2) {
        // Every date the parser takes is taken by the command too.
        for (const auto* text : {&since, &until})
            if (!text->empty() && !cli::parse_date_option(*text, cli::DayEdge::start, 0) &&
                !cli::parse_date_option(*text, cli::DayEdge::start, INT32_MAX))
                std::abort();
    }
    if (status == 0 || status == 3) {
        if (buf.capped()) std::abort();  // a failed write is never a success
        auto j = nlohmann::json::parse(buf.bytes());
        std::int64_t next_since = INT64_MIN;
        if (j.contains("periods"))
            for (const auto& p : j["periods"]) check_period(p, next_since);
        else
            check_period(j, next_since);
    }
    return 0;
}
