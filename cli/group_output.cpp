#include "cli/group_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/availability_output.h"
#include "cli/calendar.h"
#include "cli/csv.h"
#include "cli/figure_text.h"
#include "cli/json_members.h"
#include "platform/local_time.h"

namespace vigilor::cli {

namespace {

// Text: three lines a group in 80 columns, each CP437 character one column.
//   "%-12s %5s %3s %-25s %8s %-3s " then the trend in the rest of the line;
//   two spaces and the reason in the rest;
//   two spaces, "%-25s %10s ", the process in 14 columns, a space and the servers in the rest.
// A field wider than its column (a count of millions) moves the line's last field on, and the
// last field is cut to what is left of the 80 columns.
constexpr std::size_t text_columns = 80;
constexpr std::size_t process_column = 2 + 25 + 1 + 10 + 1, process_columns = 14;

const char* const text_legend =
    "SIGNATURE    COUNT SRV LAST SEEN                 DOWNTIME NEW TREND\n"
    "  REASON\n"
    "  FIRST SEEN                  INTERVAL PROCESS        SERVERS\n";

const char* const cost_legend_format = "%-12s %5s %4s %5s %11s %11s %11s REASON\n";

const char* const csv_heading =
    "signature,count,server_count,servers,first_seen,first_seen_seconds,last_seen,"
    "last_seen_seconds,downtime_seconds,mean_interval_seconds,trend_recent,trend_prior,new,"
    "exception_class,reason,process\r\n";

std::string trend_text(const FaultGroup& g) {
    const std::int64_t change = g.recent - g.prior;
    std::string out = std::to_string(g.recent) + " (";
    out += change < 0 ? "-" : "+";
    out += std::to_string(change < 0 ? -change : change) + ")";
    return out;
}

// One line of text output, kept within 80 columns: the columns are counted as the CP437 texts
// go in (each character one column, however many bytes its UTF-8 takes).
class TextLine {
  public:
    TextLine(std::string& out, std::string_view cut_mark) : out_(out), mark_(cut_mark) {}
    // ASCII as it is (numbers, times, ids).
    void ascii(std::string_view text) {
        out_ += text;
        columns_ += text.size();
    }
    // A signature id's 12 digits.
    void signature(history::SignatureId id) {
        history::append_signature_id(out_, id);
        columns_ += history::signature_id_digits;
    }
    void pad_to(std::size_t column) {
        while (columns_ < column) ascii(" ");
    }
    // A CP437 text in at most `width` columns and what is left of the line's: a longer one is
    // cut and ends in the cut mark (one column for "…", three for "...").
    void text(std::string_view cp437, std::size_t width = text_columns) {
        width = std::min(width, room());
        if (cp437.size() > width) {
            const std::size_t mark = mark_ == "..." ? 3 : 1;
            cp437 = cp437.substr(0, width > mark ? width - mark : 0);
            append_utf8_of(out_, cp437);
            columns_ += cp437.size();
            if (width > mark) {
                out_ += mark_;
                columns_ += mark;
            }
            return;
        }
        append_utf8_of(out_, cp437);
        columns_ += cp437.size();
    }
    // The line ends without the spaces after its last field.
    void end() {
        while (!out_.empty() && out_.back() == ' ') out_.pop_back();
        out_ += '\n';
        columns_ = 0;
    }

  private:
    std::size_t room() const { return columns_ < text_columns ? text_columns - columns_ : 0; }
    std::string& out_;
    std::string_view mark_;
    std::size_t columns_ = 0;
};

// The names of the group's servers, each as UTF-8 and as CP437, in the order of their UTF-8
// forms: the order every format lists them in.
std::vector<std::pair<std::string, std::string_view>> sorted_servers(
    const FaultGroup& g, const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string_view>> sorted;
    sorted.reserve(g.servers.size());
    for (auto s : g.servers) {
        std::string utf8;
        append_utf8_of(utf8, names[s]);
        sorted.emplace_back(std::move(utf8), names[s]);
    }
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The group's servers' names separated by a space, as UTF-8 or (for the text, which counts
// its columns in CP437) as CP437.
std::string servers_text(const FaultGroup& g, const std::vector<std::string>& names, bool utf8) {
    std::string out;
    for (const auto& [utf8_name, cp437_name] : sorted_servers(g, names)) {
        if (!out.empty()) out += ' ';
        if (utf8)
            out += utf8_name;
        else
            out += cp437_name;
    }
    return out;
}

void text_row(std::string& out, const FaultGroup& g, const std::vector<std::string>& names,
              std::string_view cut_mark) {
    TextLine line(out, cut_mark);
    Iso8601Buffer first, last;
    const std::string_view first_seen = iso8601_local(g.first_seen, first);
    const std::string_view last_seen = iso8601_local(g.last_seen, last);
    char head[160];
    // The id fills its 12 columns.
    line.signature(g.id);
    int n = std::snprintf(
        head, sizeof head, " %5lld %3zu %-25.*s %8s %-3s ", static_cast<long long>(g.count),
        g.servers.size(), static_cast<int>(last_seen.size()), last_seen.data(),
        format_span(static_cast<double>(g.downtime)).c_str(), g.is_new ? "new" : "");
    line.ascii({head, std::min(static_cast<std::size_t>(std::max(n, 0)), sizeof head - 1)});
    line.text(trend_text(g));
    line.end();
    line.ascii("  ");
    line.text(g.reason);
    line.end();
    const auto mean = g.mean_interval();
    n = std::snprintf(head, sizeof head, "  %-25.*s %10s ", static_cast<int>(first_seen.size()),
                      first_seen.data(),
                      mean ? format_span(static_cast<double>(*mean)).c_str() : "");
    line.ascii({head, std::min(static_cast<std::size_t>(std::max(n, 0)), sizeof head - 1)});
    line.text(g.process, process_columns);
    line.ascii(" ");
    line.pad_to(process_column + process_columns + 1);
    line.text(servers_text(g, names, false));
    line.end();
}

// Priced, in 80 columns: "%-12s %5s %4s %5s %11s %11s %11s " then the reason (14 when no
// amount is wider than its column; a wider one takes the reason's columns).
void cost_row(std::string& out, std::string_view id, std::int64_t count,
              const reports::DowntimeCost& cost, std::string_view reason,
              std::string_view cut_mark) {
    char head[256];
    int n = std::snprintf(
        head, sizeof head, "%-12.*s %5lld %4ld %5ld %11s %11s %11s ", static_cast<int>(id.size()),
        id.data(), static_cast<long long>(count), static_cast<long>(cost.peak.count),
        static_cast<long>(cost.nonpeak.count), reports::money_text(cost.actual()).c_str(),
        reports::money_text(cost.estimated()).c_str(), reports::money_text(cost.savings()).c_str());
    TextLine line(out, cut_mark);
    line.ascii({head, std::min(static_cast<std::size_t>(std::max(n, 0)), sizeof head - 1)});
    line.text(reason);
    line.end();
}

void append_amount(std::string& line, double amount) {
    line += std::isfinite(amount) ? reports::plain_amount(amount) : std::string("null");
}

void cost_members(JsonMembers& m, const reports::DowntimeCost& cost) {
    m.number("peak_count", cost.peak.count);
    m.number("nonpeak_count", cost.nonpeak.count);
    append_amount(m.name("cost_actual"), cost.actual());
    append_amount(m.name("cost_estimated"), cost.estimated());
    append_amount(m.name("cost_savings"), cost.savings());
}

void csv_row(std::string& line, const FaultGroup& g, const std::vector<std::string>& names) {
    Iso8601Buffer first, last;
    std::string text;
    auto field = [&](std::string_view value) {
        append_csv_field(line, value);
        line += ',';
    };
    auto number = [&](std::int64_t value) {
        append_number(line, value);
        line += ',';
    };
    // Digits need no quotes.
    history::append_signature_id(line, g.id);
    line += ',';
    number(g.count);
    number(static_cast<std::int64_t>(g.servers.size()));
    field(servers_text(g, names, true));
    field(iso8601_local(g.first_seen, first));
    number(g.first_seen);
    field(iso8601_local(g.last_seen, last));
    number(g.last_seen);
    number(g.downtime);
    if (auto mean = g.mean_interval()) append_number(line, *mean);
    line += ',';
    number(g.recent);
    number(g.prior);
    line += g.is_new ? "yes," : "no,";
    field(history::exception_class(g.exception_number));
    append_utf8_of(text, g.reason);
    field(text);
    text.clear();
    append_utf8_of(text, g.process);
    append_csv_field(line, text);
    if (g.cost) {
        const reports::DowntimeCost& c = *g.cost;
        for (std::int64_t n : {std::int64_t{c.peak.count}, std::int64_t{c.nonpeak.count}}) {
            line += ',';
            append_number(line, n);
        }
        for (double amount : {c.actual(), c.estimated(), c.savings()}) {
            line += ',';
            if (std::isfinite(amount)) line += reports::plain_amount(amount);
        }
    }
    line += "\r\n";
}

void json_row(std::string& line, const FaultGroup& g, const std::vector<std::string>& names,
              bool pretty) {
    Iso8601Buffer first, last;
    std::string text;
    JsonMembers m{line, pretty ? ",\n" : ",", pretty ? "    " : "", pretty ? ": " : ":"};
    std::string& signature = m.name("signature");
    signature += '"';
    history::append_signature_id(signature, g.id);
    signature += '"';
    m.number("count", g.count);
    m.number("server_count", static_cast<std::int64_t>(g.servers.size()));
    std::string& list = m.name("servers");
    list += '[';
    const auto sorted = sorted_servers(g, names);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i) list += pretty ? ", " : ",";
        append_json_string(list, sorted[i].first);
    }
    list += ']';
    m.text("first_seen", iso8601_local(g.first_seen, first));
    m.number("first_seen_seconds", g.first_seen);
    m.text("last_seen", iso8601_local(g.last_seen, last));
    m.number("last_seen_seconds", g.last_seen);
    m.number("downtime_seconds", g.downtime);
    if (auto mean = g.mean_interval())
        m.number("mean_interval_seconds", *mean);
    else
        m.null("mean_interval_seconds");
    m.number("trend_recent", g.recent);
    m.number("trend_prior", g.prior);
    m.boolean("new", g.is_new);
    m.text("exception_class", history::exception_class(g.exception_number));
    text.clear();
    append_utf8_of(text, g.reason);
    m.text("reason", text);
    text.clear();
    append_utf8_of(text, g.process);
    m.text("process", text);
    if (g.cost) cost_members(m, *g.cost);
}

// The totals' members: the groups, their entries and what they cost.
void totals_members(JsonMembers& m, const GroupTotals& totals) {
    m.number("groups", totals.groups);
    m.number("count", totals.count);
    if (totals.cost) cost_members(m, *totals.cost);
}

}  // namespace

void write_groups(std::ostream& out, const std::vector<FaultGroup>& groups,
                  const std::vector<std::string>& server_names, OutputFormat format,
                  GroupLayout layout) {
    std::string line;
    const bool priced = layout.totals && layout.totals->cost;
    if (layout.legend && format == OutputFormat::text) {
        char head[128];
        if (priced) {
            std::snprintf(head, sizeof head, cost_legend_format, "SIGNATURE", "COUNT", "PEAK",
                          "OTHER", "ACTUAL", "ESTIMATED", "SAVINGS");
            out << head;
        } else {
            out << text_legend;
        }
    }
    const std::string_view cut_mark = layout.utf8 ? "\xE2\x80\xA6" : "...";
    if (layout.legend && format == OutputFormat::csv) {
        std::string_view heading = csv_heading;
        if (priced) {
            heading.remove_suffix(2);
            out << heading
                << ",peak_count,nonpeak_count,cost_actual,cost_estimated,cost_savings\r\n";
        } else {
            out << heading;
        }
    }
    if (priced && format == OutputFormat::json) out << "{\n  \"groups\": ";
    bool any = false;
    std::string id;  // a priced row's, in the room of the last
    for (const auto& g : groups) {
        line.clear();
        switch (format) {
            case OutputFormat::text:
                if (priced && g.cost) {
                    id.clear();
                    history::append_signature_id(id, g.id);
                    cost_row(line, id, g.count, *g.cost, g.reason, cut_mark);
                } else {
                    text_row(line, g, server_names, cut_mark);
                }
                break;
            case OutputFormat::csv:
                csv_row(line, g, server_names);
                break;
            case OutputFormat::json:
                line += any ? ",\n  {\n" : "[\n  {\n";
                json_row(line, g, server_names, true);
                line += "\n  }";
                break;
            case OutputFormat::jsonl:
                line += '{';
                json_row(line, g, server_names, false);
                line += "}\n";
                break;
        }
        any = true;
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
    if (!priced) {
        if (format == OutputFormat::json) out << (any ? "\n]\n" : "[]\n");
        return;
    }
    const GroupTotals& totals = *layout.totals;
    line.clear();
    switch (format) {
        case OutputFormat::text:
            cost_row(line, "total", totals.count, *totals.cost,
                     std::to_string(totals.groups) + (totals.groups == 1 ? " group" : " groups"),
                     cut_mark);
            break;
        case OutputFormat::csv:
            break;
        case OutputFormat::json: {
            line += any ? "\n  ],\n  \"totals\": {\n" : "[],\n  \"totals\": {\n";
            JsonMembers m{line, ",\n", "    ", ": "};
            totals_members(m, totals);
            line += "\n  }\n}\n";
            break;
        }
        case OutputFormat::jsonl: {
            line += "{\"totals\":{";
            JsonMembers m{line, ",", "", ":"};
            totals_members(m, totals);
            line += "}}\n";
            break;
        }
    }
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace vigilor::cli
