#include "cli/availability_output.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/calendar.h"
#include "cli/csv.h"
#include "platform/cp437.h"

namespace vigilor::cli {
namespace {

using nlohmann::ordered_json;

std::string fixed(const std::optional<double>& value, int decimals, double scale = 1.0) {
    if (!value) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, *value * scale);
    return buf;
}

ordered_json json_number(const std::optional<double>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json json_of(const AvailabilityFigures& f, bool with_server) {
    ordered_json j;
    if (with_server) j["server"] = platform::cp437_to_utf8(f.server);
    j["abends"] = f.abends;
    j["downtime_seconds"] = f.downtime_seconds;
    j["downtime_in_period_seconds"] = f.downtime_in_period_seconds;
    j["availability"] = json_number(f.availability);
    j["mttr_seconds"] = json_number(f.mttr_seconds);
    j["mtbf_seconds"] = json_number(f.mtbf_seconds);
    j["abends_per_month"] = json_number(f.abends_per_month);
    return j;
}

std::string to_json(const AvailabilityReport& report) {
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
    j["servers"] = ordered_json::array();
    for (const auto& f : report.servers) j["servers"].push_back(json_of(f, true));
    j["total"] = json_of(report.total, false);
    j["total"]["server_count"] = report.servers.size();
    return j.dump(2) + "\n";
}

std::vector<std::string> csv_fields(const AvailabilityReport& report, const AvailabilityFigures& f,
                                    bool total) {
    std::vector<std::string> fields = {total ? "total" : "server",
                                       total ? "" : platform::cp437_to_utf8(f.server),
                                       std::to_string(f.abends),
                                       std::to_string(f.downtime_seconds),
                                       std::to_string(f.downtime_in_period_seconds),
                                       fixed(f.availability, 6),
                                       fixed(f.mttr_seconds, 1),
                                       fixed(f.mtbf_seconds, 1),
                                       fixed(f.abends_per_month, 4)};
    const auto& p = report.period;
    fields.push_back(p ? iso8601_local(p->since) : "");
    fields.push_back(p ? iso8601_local(p->until) : "");
    fields.push_back(p ? std::to_string(p->length()) : "");
    return fields;
}

std::string to_csv(const AvailabilityReport& report) {
    std::string out =
        csv_record({"scope", "server", "abends", "downtime_seconds", "downtime_in_period_seconds",
                    "availability", "mttr_seconds", "mtbf_seconds", "abends_per_month", "since",
                    "until", "period_seconds"});
    for (const auto& f : report.servers) out += csv_record(csv_fields(report, f, false));
    out += csv_record(csv_fields(report, report.total, true));
    return out;
}

std::string or_dash(const std::string& text) {
    return text.empty() ? "-" : text;
}

std::string text_row(const AvailabilityFigures& f, const std::string& name) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%7lld  %10lld  %12s  %10s  %12s  %9s  ",
                  static_cast<long long>(f.abends), static_cast<long long>(f.downtime_seconds),
                  or_dash(fixed(f.availability, 4, 100.0) + (f.availability ? "%" : "")).c_str(),
                  or_dash(fixed(f.mttr_seconds, 1)).c_str(),
                  or_dash(fixed(f.mtbf_seconds, 1)).c_str(),
                  or_dash(fixed(f.abends_per_month, 4)).c_str());
    return buf + name + "\n";
}

std::string to_text(const AvailabilityReport& report) {
    std::string out;
    if (report.period) {
        out = "Period " + iso8601_local(report.period->since) + " to " +
              iso8601_local(report.period->until) + " (" + std::to_string(report.period->length()) +
              " seconds); downtime, MTTR and MTBF in seconds\n";
    } else {
        // No --since and no ABEND to start from, or a start after the end (a --since after the
        // clock, a first ABEND after --until).
        out = "Period: none (no --since and no ABEND to start it, or it ends before it starts)\n";
    }
    char head[200];
    std::snprintf(head, sizeof head, "%7s  %10s  %12s  %10s  %12s  %9s  SERVER\n", "ABENDS",
                  "DOWNTIME", "AVAILABILITY", "MTTR", "MTBF", "PER MONTH");
    out += head;
    for (const auto& f : report.servers) out += text_row(f, platform::cp437_to_utf8(f.server));
    out += text_row(report.total, "(all " + std::to_string(report.servers.size()) + " servers)");
    return out;
}

}  // namespace

std::string format_availability(const AvailabilityReport& report, OutputFormat format) {
    switch (format) {
        case OutputFormat::csv:
            return to_csv(report);
        case OutputFormat::json:
        case OutputFormat::jsonl:
            return to_json(report);
        case OutputFormat::text:
            break;
    }
    return to_text(report);
}

}  // namespace vigilor::cli
