#include "cli/list_output.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "cli/calendar.h"
#include "cli/csv.h"
#include "cli/json_members.h"
#include "history/abend_text.h"
#include "history/fault_signature.h"
#include "platform/cp437.h"
#include "platform/shown_text.h"

namespace vigilor::cli {
namespace {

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
                                              "screens",
                                              "signature"};

// A text left-aligned in `width` columns, as "%-*s" pads it.
void append_left(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
}

// A number right-aligned in `width` columns, as "%*lld" pads it.
void append_right(std::string& out, std::int64_t value, std::size_t width) {
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    const auto n = static_cast<std::size_t>(end - buf);
    if (n < width) out.append(width - n, ' ');
    out.append(buf, end);
}

constexpr const char* text_columns = "%5s  %-25s  %-25s  %12s  %-3s  %8s  %8s  %7s  %-*s  ";

// The SERVER column's width: the usual server names fit it; a longer one widens its own row
// alone, so that rows still go out as they are read.
constexpr std::size_t server_width = 16;

std::string text_heading() {
    char head[160];
    std::snprintf(head, sizeof head, text_columns, "INDEX", "ABEND TIME", "RESTORE TIME",
                  "DOWNTIME (S)", "EXC", "NUMBER", "ERROR", "SCREENS",
                  static_cast<int>(server_width), "SERVER");
    return std::string(head) + "REASON\n";
}

}  // namespace

void append_utf8_of(std::string& out, std::string_view cp437) {
    platform::append_cp437_as_utf8(out, cp437);
}

void append_number(std::string& out, std::int64_t value) {
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;  // the start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
        }
    }
    out.append(text.substr(plain));
    out += '"';
}

void ListWriter::begin() {
    if (!layout_.legend) return;
    switch (format_) {
        case OutputFormat::text:
            if (layout_.with_file) {
                std::string head = "FILE";
                head.resize(std::max<std::size_t>(layout_.file_width, head.size()), ' ');
                out_ << head << "  ";
            }
            out_ << text_heading();
            break;
        case OutputFormat::csv: {
            std::vector<std::string> fields = list_fields;
            if (layout_.with_file) fields.insert(fields.begin(), "file");
            out_ << csv_record(fields);
            break;
        }
        case OutputFormat::json:
        case OutputFormat::jsonl:
            break;
    }
}

namespace {

// What a row shows of an entry, in every format.
struct RowValues {
    const HistoryEntry& entry;
    std::string_view file;  // empty when the layout has no file column
    std::string_view abend, restore;
    std::int32_t downtime;
    bool exception;
};

void text_row(std::string& line, const ListLayout& layout, const RowValues& v) {
    const auto& r = v.entry.record;
    if (layout.with_file) {
        // A directory's name may hold any byte: none of them may steer the terminal.
        platform::append_shown(line, v.file);
        std::size_t width = std::max<std::size_t>(layout.file_width, 4);
        line.append(width - std::min(v.file.size(), width), ' ');
        line += "  ";
    }
    // The columns of text_columns, each written as its printf conversion pads it.
    append_right(line, v.entry.index, 5);
    line += "  ";
    append_left(line, v.abend, 25);
    line += "  ";
    append_left(line, v.restore, 25);
    line += "  ";
    append_right(line, v.downtime, 12);
    line += v.exception ? "  yes  " : "  no   ";
    history::append_register_value(line, r.exception_number);
    line += "  ";
    history::append_register_value(line, r.error_code);
    line += "  ";
    append_right(line, v.entry.screens, 7);
    line += "  ";
    // Each CP437 byte is one glyph, one column, however many UTF-8 bytes it takes.
    append_utf8_of(line, r.server_name);
    if (r.server_name.size() < server_width) line.append(server_width - r.server_name.size(), ' ');
    line += "  ";
    append_utf8_of(line, r.abend_reason);
    line += '\n';
}

void csv_row(std::string& line, std::string& text, const ListLayout& layout, const RowValues& v) {
    const auto& r = v.entry.record;
    auto field = [&line](std::string_view value) {
        line += ',';
        append_csv_field(line, value);
    };
    if (layout.with_file) {
        append_csv_field(line, v.file);
        line += ',';
    }
    append_number(line, v.entry.index);
    text.clear();
    append_utf8_of(text, r.server_name);
    field(text);
    field(v.abend);
    line += ',';
    append_number(line, r.abend_time);
    field(v.restore);
    line += ',';
    append_number(line, r.restore_time);
    line += ',';
    append_number(line, v.downtime);
    text.clear();
    append_utf8_of(text, r.abend_reason);
    field(text);
    line += v.exception ? ",yes," : ",no,";
    append_number(line, r.exception_number);
    line += ',';
    append_number(line, r.error_code);
    line += ',';
    append_number(line, v.entry.screens);
    line += ',';
    line += history::format_signature_id(history::signature_id(r));
    line += "\r\n";
}

// The members of an entry's JSON object after "file".
void json_members(JsonMembers& m, std::string& text, const RowValues& v) {
    const auto& r = v.entry.record;
    m.number("index", v.entry.index);
    text.clear();
    append_utf8_of(text, r.server_name);
    m.text("server", text);
    m.text("abend_time", v.abend);
    m.number("abend_time_seconds", r.abend_time);
    m.text("restore_time", v.restore);
    m.number("restore_time_seconds", r.restore_time);
    m.number("downtime_seconds", v.downtime);
    text.clear();
    append_utf8_of(text, r.abend_reason);
    m.text("reason", text);
    m.boolean("processor_exception", v.exception);
    m.number("exception_number", r.exception_number);
    m.number("error_code", r.error_code);
    m.number("screens", v.entry.screens);
    m.text("signature", history::format_signature_id(history::signature_id(r)));
}

// One object of a JSON array (`pretty`, after `first` or not) or one JSON line.
void json_row(std::string& line, std::string& text, const ListLayout& layout, bool pretty,
              bool first, const RowValues& v) {
    if (pretty)
        line += first ? "[\n  {\n" : ",\n  {\n";
    else
        line += '{';
    JsonMembers m{line, pretty ? ",\n" : ",", pretty ? "    " : "", pretty ? ": " : ":"};
    if (layout.with_file) m.text("file", v.file);
    json_members(m, text, v);
    line += pretty ? "\n  }" : "}\n";
}

}  // namespace

void append_list_members(JsonMembers& m, std::string& text, const HistoryEntry& entry,
                         platform::LocalDays& days) {
    const auto& r = entry.record;
    Iso8601Buffer abend_buf, restore_buf;
    json_members(m, text,
                 RowValues{entry,
                           {},
                           iso8601_local(r.abend_time, abend_buf, days),
                           iso8601_local(r.restore_time, restore_buf, days),
                           history::downtime(r),
                           history::is_processor_exception(r)});
}

void ListWriter::row(const HistoryEntry& entry, std::string_view file) {
    const auto& r = entry.record;
    Iso8601Buffer abend_buf, restore_buf;
    const RowValues values{entry,
                           file,
                           iso8601_local(r.abend_time, abend_buf, days_),
                           iso8601_local(r.restore_time, restore_buf, days_),
                           history::downtime(r),
                           history::is_processor_exception(r)};
    line_.clear();
    switch (format_) {
        case OutputFormat::text:
            text_row(line_, layout_, values);
            break;
        case OutputFormat::csv:
            csv_row(line_, text_, layout_, values);
            break;
        case OutputFormat::json:
        case OutputFormat::jsonl:
            json_row(line_, text_, layout_, format_ == OutputFormat::json, !any_row_, values);
            break;
    }
    any_row_ = true;
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void ListWriter::end() {
    if (format_ == OutputFormat::json) out_ << (any_row_ ? "\n]\n" : "[]\n");
}

std::string format_list(const std::vector<HistoryEntry>& entries, OutputFormat format) {
    std::ostringstream out;
    ListWriter writer(out, format);
    writer.begin();
    for (const auto& e : entries) writer.row(e);
    writer.end();
    return out.str();
}

}  // namespace vigilor::cli
