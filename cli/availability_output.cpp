#include "cli/availability_output.h"

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/calendar.h"
#include "cli/csv.h"
#include "platform/cp437.h"
#include "platform/shown_text.h"

namespace vigilor::cli {
namespace {

using nlohmann::ordered_json;

std::string fixed(const std::optional<double>& value, int decimals, double scale = 1.0) {
    std::string out;
    if (value) append_fixed(out, *value * scale, decimals);
    return out;
}

template <typename Integer>
void append_integer(std::string& out, Integer value) {
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

ordered_json json_number(const std::optional<double>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

const char* slo_word(const std::optional<double>& availability, const AvailabilityStyle& style) {
    auto met = meets_slo(availability, *style.slo_percent);
    if (!met) return nullptr;
    return *met ? "met" : "missed";
}

// Whether the figures come from several history files (each server then names its file).
bool with_files(const AvailabilityReport& report) {
    for (const auto& f : report.servers)
        if (!f.file.empty()) return true;
    return false;
}

ordered_json json_amount(double amount) {
    auto value = two_decimals(amount);
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json cost_json(const reports::DowntimeCost& cost) {
    ordered_json j;
    j["actual"] = json_amount(cost.actual());
    j["estimated"] = json_amount(cost.estimated());
    j["savings"] = json_amount(cost.savings());
    return j;
}

ordered_json json_of(const AvailabilityFigures& f, bool with_server,
                     const AvailabilityStyle& style) {
    ordered_json j;
    if (with_server && !f.file.empty()) j["file"] = f.file;
    if (with_server) j["server"] = platform::cp437_to_utf8(f.server);
    j["abends"] = f.abends;
    j["downtime_seconds"] = f.downtime_seconds;
    j["downtime_in_period_seconds"] = f.downtime_in_period_seconds;
    j["availability"] = json_number(f.availability);
    j["mttr_seconds"] = json_number(f.mttr_seconds);
    if (style.business_hours) {
        // The downtime within the business hours availability is computed from, and its mean.
        j["business_downtime_seconds"] = f.downtime_in_period_seconds;
        j["business_mttr_seconds"] = json_number(f.business_mttr_seconds);
    }
    j["mtbf_seconds"] = json_number(f.mtbf_seconds);
    j["abends_per_month"] = json_number(f.abends_per_month);
    if (style.slo_percent) {
        const char* word = slo_word(f.availability, style);
        j["slo"] = word ? ordered_json(word) : ordered_json(nullptr);
    }
    if (style.cost) j["cost"] = f.cost ? cost_json(*f.cost) : ordered_json(nullptr);
    return j;
}

ordered_json json_report(const AvailabilityReport& report, const AvailabilityStyle& style) {
    ordered_json j;
    if (report.period) {
        j["since"] = iso8601_local(report.period->since);
        j["since_seconds"] = report.period->since;
        j["until"] = iso8601_local(report.period->until);
        j["until_seconds"] = report.period->until;
        j["period_seconds"] = report.period->length();
    } else {
        j["since"] = j["since_seconds"] = j["until"] = j["until_seconds"] = j["period_seconds"] =
            nullptr;
    }
    if (style.business_hours)
        j["business_hours_seconds"] =
            report.counted_seconds ? ordered_json(*report.counted_seconds) : ordered_json(nullptr);
    j["servers"] = ordered_json::array();
    for (const auto& f : report.servers) j["servers"].push_back(json_of(f, true, style));
    j["total"] = json_of(report.total, false, style);
    j["total"]["server_count"] = report.servers.size();
    return j;
}

void add_targets(ordered_json& j, const AvailabilityStyle& style) {
    if (style.slo_percent) j["slo_percent"] = *style.slo_percent;
    if (style.business_hours) j["business_hours"] = true;
}

std::string to_json(const AvailabilityReport& report, const AvailabilityStyle& style) {
    ordered_json j = json_report(report, style);
    add_targets(j, style);
    return j.dump(2) + "\n";
}

std::vector<std::string> csv_heading(const AvailabilityStyle& style, bool files) {
    std::vector<std::string> fields = {"scope",
                                       "server",
                                       "abends",
                                       "downtime_seconds",
                                       "downtime_in_period_seconds",
                                       "availability",
                                       "mttr_seconds",
                                       "mtbf_seconds",
                                       "abends_per_month",
                                       "since",
                                       "until",
                                       "period_seconds"};
    if (style.business_hours)
        fields.insert(fields.end(), {"business_hours_seconds", "business_downtime_seconds",
                                     "business_mttr_seconds"});
    if (style.slo_percent) fields.push_back("slo");
    if (style.cost) fields.insert(fields.end(), {"cost_actual", "cost_estimated", "cost_savings"});
    if (files) fields.insert(fields.begin() + 1, "file");
    return fields;
}

// A row of figures straight into the output; `since`/`until` are the period's dates, made once
// for all its rows.
void append_csv_row(std::string& out, const AvailabilityReport& report,
                    const AvailabilityFigures& f, bool total, bool files, std::string_view since,
                    std::string_view until, const AvailabilityStyle& style) {
    out += total ? "total" : "server";
    if (files) {
        out += ',';
        append_csv_field(out, f.file);
    }
    out += ',';
    if (!total) append_csv_cp437(out, f.server);
    out += ',';
    append_integer(out, f.abends);
    out += ',';
    append_integer(out, f.downtime_seconds);
    out += ',';
    append_integer(out, f.downtime_in_period_seconds);
    const auto figure = [&](const std::optional<double>& value, int decimals) {
        out += ',';
        if (value) append_fixed(out, *value, decimals);
    };
    figure(f.availability, 6);
    figure(f.mttr_seconds, 1);
    figure(f.mtbf_seconds, 1);
    figure(f.abends_per_month, 4);
    const auto& p = report.period;
    out += ',';
    out += since;
    out += ',';
    out += until;
    out += ',';
    if (p) append_integer(out, p->length());
    if (style.business_hours) {
        out += ',';
        if (report.counted_seconds) append_integer(out, *report.counted_seconds);
        out += ',';
        append_integer(out, f.downtime_in_period_seconds);
        figure(f.business_mttr_seconds, 1);
    }
    if (style.slo_percent) {
        const char* word = slo_word(f.availability, style);
        out += ',';
        if (word) out += word;
    }
    if (style.cost) {
        const auto amount = [&](double (reports::DowntimeCost::*which)() const) {
            out += ',';
            if (f.cost) append_csv_field(out, reports::plain_amount(((*f.cost).*which)()));
        };
        amount(&reports::DowntimeCost::actual);
        amount(&reports::DowntimeCost::estimated);
        amount(&reports::DowntimeCost::savings);
    }
    out += "\r\n";
}

void append_csv_records(std::string& out, const AvailabilityReport& report,
                        const AvailabilityStyle& style, platform::LocalDays& days) {
    Iso8601Buffer since_buf, until_buf;
    std::string_view since, until;
    if (report.period) {
        since = iso8601_local(report.period->since, since_buf, days);
        until = iso8601_local(report.period->until, until_buf, days);
    }
    const bool files = with_files(report);
    for (const auto& f : report.servers)
        append_csv_row(out, report, f, false, files, since, until, style);
    append_csv_row(out, report, report.total, true, files, since, until, style);
}

std::string or_dash(const std::string& text) {
    return text.empty() ? "-" : text;
}

std::string span_or_dash(const std::optional<double>& seconds) {
    return seconds ? format_span(*seconds) : "-";
}

std::string text_row(const AvailabilityReport& report, const AvailabilityFigures& f,
                     const std::string& name, const AvailabilityStyle& style) {
    // Business hours that the site does not have leave nothing to count availability over.
    const bool no_hours = report.counted_seconds && *report.counted_seconds == 0;
    std::string availability =
        no_hours ? "n/a" : or_dash(fixed(f.availability, 4, 100.0) + (f.availability ? "%" : ""));
    char buf[240];
    std::snprintf(buf, sizeof buf, "%7lld  %10s  ", static_cast<long long>(f.abends),
                  format_span(static_cast<double>(f.downtime_seconds)).c_str());
    std::string row = buf;
    // Within business hours: their downtime beside the whole day's, and their MTTR beside its.
    const auto business = [&](const std::string& figure, int width) {
        if (!style.business_hours) return;
        std::snprintf(buf, sizeof buf, "%*s  ", width, no_hours ? "n/a" : figure.c_str());
        row += buf;
    };
    business(format_span(static_cast<double>(f.downtime_in_period_seconds)), 11);
    std::snprintf(buf, sizeof buf, "%12s  %10s  ", availability.c_str(),
                  span_or_dash(f.mttr_seconds).c_str());
    row += buf;
    business(span_or_dash(f.business_mttr_seconds), 10);
    std::snprintf(buf, sizeof buf, "%12s  %9s  ", span_or_dash(f.mtbf_seconds).c_str(),
                  or_dash(fixed(f.abends_per_month, 4)).c_str());
    row += buf;
    if (style.slo_percent) {
        const char* word = slo_word(f.availability, style);
        std::snprintf(buf, sizeof buf, "%-6s  ", word ? word : "n/a");
        row += buf;
    }
    return row + name + "\n";
}

// Below the figures: what the counted ABENDs cost, a row per server and the total.
std::string cost_table(const AvailabilityReport& report, const std::vector<std::string>& names) {
    std::string out =
        "Downtime cost as the report prices it: actual, estimated without Vigilor, savings\n";
    char row[160];
    std::snprintf(row, sizeof row, "%16s  %16s  %16s  ", "ACTUAL", "ESTIMATED", "SAVINGS");
    out += std::string(row) + "SERVER\n";
    const auto line = [&](const AvailabilityFigures& f, const std::string& name) {
        const auto money = [&](double (reports::DowntimeCost::*figure)() const) {
            return f.cost ? reports::money_text(((*f.cost).*figure)()) : std::string("-");
        };
        std::snprintf(row, sizeof row, "%16s  %16s  %16s  ",
                      money(&reports::DowntimeCost::actual).c_str(),
                      money(&reports::DowntimeCost::estimated).c_str(),
                      money(&reports::DowntimeCost::savings).c_str());
        out += row + name + "\n";
    };
    for (std::size_t i = 0; i < report.servers.size(); ++i) line(report.servers[i], names[i]);
    line(report.total, names.back());
    return out;
}

std::string to_text(const AvailabilityReport& report, const AvailabilityStyle& style) {
    std::string out;
    if (report.period) {
        out = "Period " + iso8601_local(report.period->since) + " to " +
              iso8601_local(report.period->until) + " (" +
              format_span(static_cast<double>(report.period->length())) + ")";
        if (style.business_hours)
            out += ", business hours " +
                   (report.counted_seconds && *report.counted_seconds > 0
                        ? format_span(static_cast<double>(*report.counted_seconds))
                        : std::string("none"));
        out += "; durations in days, hours, minutes and seconds";
        if (style.slo_percent) out += "; SLO " + fixed(*style.slo_percent, 3) + "%";
        out += "\n";
    } else {
        // No --since and no ABEND to start from, or a start after the end (a --since after the
        // clock, a first ABEND after --until).
        out = "Period: none (no --since and no ABEND to start it, or it ends before it starts)\n";
    }
    char head[240];
    if (style.business_hours)
        std::snprintf(head, sizeof head, "%7s  %10s  %11s  %12s  %10s  %10s  %12s  %9s  ", "ABENDS",
                      "DOWNTIME", "BH DOWNTIME", "AVAILABILITY", "MTTR", "BH MTTR", "MTBF",
                      "PER MONTH");
    else
        std::snprintf(head, sizeof head, "%7s  %10s  %12s  %10s  %12s  %9s  ", "ABENDS", "DOWNTIME",
                      "AVAILABILITY", "MTTR", "MTBF", "PER MONTH");
    out += head;
    if (style.slo_percent) out += "SLO     ";
    out += "SERVER\n";
    std::vector<std::string> names;
    for (const auto& f : report.servers) {
        std::string name = platform::cp437_to_utf8(f.server);
        if (!f.file.empty()) {
            // A directory's name may hold any byte: none of them may steer the terminal.
            name += "  (";
            platform::append_shown(name, f.file);
            name += ")";
        }
        out += text_row(report, f, name, style);
        names.push_back(std::move(name));
    }
    names.push_back("(all " + std::to_string(report.servers.size()) + " servers)");
    out += text_row(report, report.total, names.back(), style);
    if (style.cost) out += cost_table(report, names);
    return out;
}

}  // namespace

std::string format_availability(const AvailabilityReport& report, OutputFormat format,
                                const AvailabilityStyle& style) {
    switch (format) {
        case OutputFormat::csv: {
            std::string out = csv_record(csv_heading(style, with_files(report)));
            platform::LocalDays days;
            append_csv_records(out, report, style, days);
            return out;
        }
        case OutputFormat::json:
        case OutputFormat::jsonl:
            return to_json(report, style);
        case OutputFormat::text:
            break;
    }
    return to_text(report, style);
}

void AvailabilityPeriodWriter::begin(const AvailabilityReport* first) {
    switch (format_) {
        case OutputFormat::csv:
            out_ << csv_record(csv_heading(style_, first && with_files(*first)));
            return;
        case OutputFormat::json:
        case OutputFormat::jsonl: {
            // The object's dump with an empty array of periods, cut before the array's end.
            ordered_json j;
            j["by"] = unit_;
            add_targets(j, style_);
            j["periods"] = ordered_json::array();
            std::string head = j.dump(2);
            out_ << head.substr(0, head.rfind('[') + 1);
            return;
        }
        case OutputFormat::text:
            return;
    }
}

void AvailabilityPeriodWriter::period(const AvailabilityReport& report) {
    if (count_ == 0) begin(&report);
    if (style_.slo_percent) missed_ = missed_ || misses_target(report, *style_.slo_percent);
    switch (format_) {
        case OutputFormat::csv:
            row_.clear();
            append_csv_records(row_, report, style_, days_);
            out_ << row_;
            break;
        case OutputFormat::json:
        case OutputFormat::jsonl: {
            // The period's object indented as it stands in the array of the whole dump.
            const std::string object = json_report(report, style_).dump(2);
            std::string indented = count_ == 0 ? "\n    " : ",\n    ";
            for (char c : object) {
                indented += c;
                if (c == '\n') indented += "    ";
            }
            out_ << indented;
            break;
        }
        case OutputFormat::text:
            if (count_ > 0) out_ << "\n";
            out_ << to_text(report, style_);
            break;
    }
    ++count_;
}

void AvailabilityPeriodWriter::end() {
    if (count_ == 0) begin(nullptr);
    if (format_ == OutputFormat::json || format_ == OutputFormat::jsonl)
        out_ << (count_ == 0 ? "]\n}\n" : "\n  ]\n}\n");
}

std::string format_availability_periods(const std::vector<AvailabilityReport>& periods,
                                        const char* unit, OutputFormat format,
                                        const AvailabilityStyle& style) {
    std::ostringstream out;
    AvailabilityPeriodWriter writer(out, unit, format, style);
    for (const auto& p : periods) writer.period(p);
    writer.end();
    return out.str();
}

}  // namespace vigilor::cli
