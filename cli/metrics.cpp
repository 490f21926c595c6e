/*
 * Gathers ABEND figures per server while histories are walked, then writes them as Prometheus
 * text. Each add() folds one entry into its server's Series and hands the same entry to the
 * window's availability tally. format_metrics() finishes those tallies, joins their figures to the
 * counters by server name, and prints the resulting list one metric family at a time. Costs must
 * be set with price() before the first add(), because entries are priced as they arrive.
 * Formatting moves the Series out, so a tally can be formatted once.
 */
#include "cli/metrics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_set>

#include "history/fault_signature.h"
#include "platform/cp437.h"
#include "reports/cost_analysis.h"

namespace vigilor::cli {
namespace {

// One server of one file, the source of a sample in each family. An empty optional means no sample
// line, whereas a zero count is still printed as 0.
struct Series {
    std::string labels;  // {file="...",server="..."}, escaped
    std::int64_t abends = 0;
    std::int64_t downtime = 0;
    std::optional<std::int64_t> last_abend;
    // Filled in by format_metrics() from the finished availability report, not by add().
    std::optional<double> availability, mttr, mtbf;
    // The window's ABENDs and their distinct fault signatures.
    std::int64_t window_abends = 0;
    // A set, so its size is the distinct count, and window_abends minus that size is the number of
    // repeats.
    std::unordered_set<history::SignatureId> signatures;
    reports::ReportTotals priced;  // every recorded ABEND, when priced
    std::optional<double> cost;
};

// Money to the cent, as the report prints it; the format's words where it is no number.
std::string amount(double value) {
    // Spelled out here because the format has its own words for these, which an amount in cents
    // cannot express.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    return reports::plain_amount(value);
}

// The shortest text that reads back as the same double, as the format's float parser takes it.
std::string number(double value) {
    // The shortest form of a double fits well within 64 characters. to_chars ignores the locale,
    // so the decimal sign stays a point: 0.5 gives 0.5 and 1000000 gives 1e+06.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("NaN");
}

// The server name is held in CP437 and must become UTF-8 before it is escaped; the file name is
// only escaped. With a file the result looks like {file="a.log",server="FS1"}, without one
// {server="FS1"}.
std::string labels_of(const std::string& file, bool with_file, const std::string& server) {
    std::string labels = "{";
    if (with_file) labels += "file=\"" + escape_label_value(file) + "\",";
    labels += "server=\"" + escape_label_value(platform::cp437_to_utf8(server)) + "\"}";
    return labels;
}

// Passes "no value" through, so that the family prints no line for that server.
std::optional<std::string> whole(std::optional<std::int64_t> value) {
    if (!value) return std::nullopt;
    return std::to_string(*value);
}

std::optional<std::string> real(std::optional<double> value) {
    if (!value) return std::nullopt;
    return number(*value);
}

// A metric's heading and the function that reads its value from a Series. The functions capture
// nothing, which lets them be plain pointers in a constexpr table.
struct Family {
    const char* name;
    const char* type;
    const char* help;
    std::optional<std::string> (*value)(const Series&);
};

// Families are printed in this order. A new one needs only a row here, provided its value can be
// read from a finished Series.
constexpr Family families[] = {
    {"vigilor_abends_total", "counter", "ABENDs recorded in the history file.",
     [](const Series& s) { return whole(s.abends); }},
    {"vigilor_downtime_seconds_total", "counter",
     "Downtime of the recorded ABENDs (restore time minus ABEND time), in seconds.",
     [](const Series& s) { return whole(s.downtime); }},
    {"vigilor_last_abend_timestamp_seconds", "gauge",
     "Time of the latest recorded ABEND, in seconds since 1970-01-01 UTC.",
     [](const Series& s) { return whole(s.last_abend); }},
    {"vigilor_availability_ratio", "gauge",
     "Availability over the window: 1 - downtime within it / its length.",
     [](const Series& s) { return real(s.availability); }},
    {"vigilor_mttr_seconds", "gauge", "Mean downtime of the ABENDs in the window, in seconds.",
     [](const Series& s) { return real(s.mttr); }},
    {"vigilor_mtbf_seconds", "gauge",
     "Mean time between consecutive ABENDs in the window, in seconds.",
     [](const Series& s) { return real(s.mtbf); }},
    {"vigilor_abend_signatures", "gauge",
     "Distinct fault signatures among the ABENDs in the window.",
     [](const Series& s) { return whole(static_cast<std::int64_t>(s.signatures.size())); }},
    {"vigilor_abend_repeats", "gauge",
     "ABENDs in the window whose fault signature occurred before within it.",
     [](const Series& s) {
         // Each signature's first ABEND is no repeat: signatures A, A, B, A, B are 5 ABENDs with 2
         // distinct, so 3 repeats. This cannot go negative, as add() inserts at most one signature
         // per counted ABEND.
         return whole(s.window_abends - static_cast<std::int64_t>(s.signatures.size()));
     }},
};

}  // namespace

// Working byte by byte is sound for UTF-8, whose multi-byte characters contain no byte equal to an
// ASCII quote, backslash or line feed.
std::string escape_label_value(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// An ordered map, so the servers of a file come out sorted by their CP437 names and the output is
// stable between runs.
struct MetricsTally::Counters {
    std::map<std::string, Series> by_server;
};

MetricsTally::MetricsTally(std::string file, std::int64_t since, std::int64_t now)
    : file_(std::move(file)),
      since_(since),
      now_(now),
      counters_(std::make_unique<Counters>()),
      window_(std::make_unique<AvailabilityTally>(since, now, now)) {}
// Defined here, where Counters is complete, as the unique_ptr that deletes it requires.
MetricsTally::~MetricsTally() = default;
MetricsTally::MetricsTally(MetricsTally&&) noexcept = default;

void MetricsTally::add(const HistoryEntry& e) {
    // Creates the series at a server's first entry, even one outside the window, so its counters
    // cover the whole history.
    Series& s = counters_->by_server[e.record.server_name];
    s.abends += 1;
    // A restore time before the ABEND time counts as 0, since a counter must not be lowered by an
    // entry.
    s.downtime += std::max<std::int64_t>(history::downtime(e.record), 0);
    std::int64_t at = e.record.abend_time;
    // Compared rather than overwritten, so entries need not arrive in time order.
    if (!s.last_abend || at > *s.last_abend) s.last_abend = at;
    // Both ends count, matching the window length. This test serves the signature figures only;
    // the availability tally below receives every entry.
    if (at >= since_ && at <= now_) {
        ++s.window_abends;
        s.signatures.insert(history::signature_id(e.record));
    }
    if (costs_) reports::add_to_report_totals(s.priced, e.record, costs_->site);
    window_->add(e);
}

std::string format_metrics(std::vector<MetricsTally>& tallies) {
    const bool with_file = tallies.size() > 1;
    std::vector<Series> series;
    std::optional<std::int64_t> window;  // the same period for every file
    for (auto& tally : tallies) {
        auto& by_server = tally.counters_->by_server;
        const AvailabilityReport report = tally.window_->finish();
        if (report.period) window = report.period->length();
        for (const auto& f : report.servers) {
            // Keys must be the same CP437 names that add() used. A server found only in the report
            // would get a new series with zero counters.
            Series& s = by_server[f.server];
            s.availability = f.availability;
            s.mttr = f.mttr_seconds;
            s.mtbf = f.mtbf_seconds;
        }
        // Runs after the join above, since each Series is moved away here and could take no more
        // figures.
        for (auto& [server, s] : by_server) {
            s.labels = labels_of(tally.file_, with_file, server);
            if (tally.costs_)
                s.cost =
                    reports::downtime_cost(s.priced, tally.costs_->site, tally.costs_->categories)
                        .actual();
            series.push_back(std::move(s));
        }
    }

    std::string out;
    // Families form the outer loop because the format wants all samples of a metric together under
    // its heading. The headings are written even when no server has a value.
    for (const Family& family : families) {
        out += std::string("# HELP ") + family.name + " " + family.help + "\n";
        out += std::string("# TYPE ") + family.name + " " + family.type + "\n";
        for (const auto& s : series)
            if (auto value = family.value(s)) out += family.name + s.labels + " " + *value + "\n";
    }
    out +=
        "# HELP vigilor_metrics_window_seconds Length of the window of the availability, MTTR "
        "and MTBF gauges, in seconds (from --since to the run's clock, both included).\n"
        "# TYPE vigilor_metrics_window_seconds gauge\n";
    if (window) out += "vigilor_metrics_window_seconds " + std::to_string(*window) + "\n";
    // The first tally decides for the whole output whether the cost family appears, so price
    // either all tallies of a run or none.
    if (!tallies.empty() && tallies.front().costs_) {
        out +=
            "# HELP vigilor_downtime_cost_total Actual cost of the downtime of the recorded "
            "ABENDs, priced as the report prices it, in the currency of the cost categories.\n"
            "# TYPE vigilor_downtime_cost_total counter\n";
        // Kept out of the families table because its values are printed as money, to the cent.
        for (const auto& s : series)
            if (s.cost)
                out += "vigilor_downtime_cost_total" + s.labels + " " + amount(*s.cost) + "\n";
    }
    return out;
}

}  // namespace vigilor::cli
