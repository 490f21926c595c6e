#include "cli/list_output.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/calendar.h"
#include "cli/csv.h"
#include "history/abend_text.h"
#include "platform/cp437.h"

namespace vigilor::cli {
namespace {

using nlohmann::ordered_json;

// The field names of CSV and JSON, in the order of the columns.
const std::vector<std::string> list_fields = {"index",
                                              "server",
                                              "abend_time",
                                              "abend_time_seconds",
                                              "restore_time",
                                              "restore_time_seconds",
                                              "downtime_seconds",
                                              "reason",
                                              "processor_exception",
                                              "exception_number",
                                              "error_code",
                                              "screens"};

struct Row {
    const HistoryEntry& entry;
    std::string server() const { return platform::cp437_to_utf8(entry.record.server_name); }
    std::string reason() const { return platform::cp437_to_utf8(entry.record.abend_reason); }
    std::int32_t downtime() const { return history::downtime(entry.record); }
    bool exception() const { return history::is_processor_exception(entry.record); }
};

ordered_json json_of(const Row& row) {
    const auto& r = row.entry.record;
    ordered_json j;
    j["index"] = row.entry.index;
    j["server"] = row.server();
    j["abend_time"] = iso8601_local(r.abend_time);
    j["abend_time_seconds"] = r.abend_time;
    j["restore_time"] = iso8601_local(r.restore_time);
    j["restore_time_seconds"] = r.restore_time;
    j["downtime_seconds"] = row.downtime();
    j["reason"] = row.reason();
    j["processor_exception"] = row.exception();
    j["exception_number"] = r.exception_number;
    j["error_code"] = r.error_code;
    j["screens"] = row.entry.screens;
    return j;
}

std::vector<std::string> csv_fields_of(const Row& row) {
    const auto& r = row.entry.record;
    return {std::to_string(row.entry.index), row.server(),
            iso8601_local(r.abend_time),     std::to_string(r.abend_time),
            iso8601_local(r.restore_time),   std::to_string(r.restore_time),
            std::to_string(row.downtime()),  row.reason(),
            row.exception() ? "yes" : "no",  std::to_string(r.exception_number),
            std::to_string(r.error_code),    std::to_string(row.entry.screens)};
}

constexpr const char* text_columns = "%5s  %-25s  %-25s  %10s  %-3s  %8s  %8s  %7s  ";

std::string text_heading() {
    char head[160];
    std::snprintf(head, sizeof head, text_columns, "INDEX", "ABEND TIME", "RESTORE TIME",
                  "DOWNTIME", "EXC", "NUMBER", "ERROR", "SCREENS");
    return std::string(head) + "SERVER  REASON\n";
}

std::string text_line(const Row& row) {
    const auto& r = row.entry.record;
    char head[160];
    std::snprintf(head, sizeof head, "%5lld  %-25s  %-25s  %10ld  %-3s  %8s  %8s  %7lld  ",
                  static_cast<long long>(row.entry.index), iso8601_local(r.abend_time).c_str(),
                  iso8601_local(r.restore_time).c_str(), static_cast<long>(row.downtime()),
                  row.exception() ? "yes" : "no",
                  history::format_register_value(r.exception_number).c_str(),
                  history::format_register_value(r.error_code).c_str(),
                  static_cast<long long>(row.entry.screens));
    return std::string(head) + row.server() + "  " + row.reason() + "\n";
}

}  // namespace

std::string format_list(const std::vector<HistoryEntry>& entries, OutputFormat format) {
    std::string out;
    switch (format) {
        case OutputFormat::text:
            out = text_heading();
            for (const auto& e : entries) out += text_line(Row{e});
            break;
        case OutputFormat::csv:
            out = csv_record(list_fields);
            for (const auto& e : entries) out += csv_record(csv_fields_of(Row{e}));
            break;
        case OutputFormat::json: {
            ordered_json array = ordered_json::array();
            for (const auto& e : entries) array.push_back(json_of(Row{e}));
            out = array.dump(2) + "\n";
            break;
        }
        case OutputFormat::jsonl:
            for (const auto& e : entries) out += json_of(Row{e}).dump() + "\n";
            break;
    }
    return out;
}

}  // namespace vigilor::cli
