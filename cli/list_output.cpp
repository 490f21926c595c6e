#include "cli/list_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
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
    // The longest 64-bit value, with its sign, takes 20 characters, so to_chars cannot run out of
    // room. It writes no NUL, hence the append by range.
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

void append_json_number(std::string& out, const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) {
        out += "null";
        return;
    }
    // The JSON library's own writer of a double: the shortest digits that read back as it.
    // An internal function of the library (checked against nlohmann/json 3.11.2): the tests
    // compare its output with the library's dump(), and a change of its signature stops the
    // build.
    char buf[64];
    out.append(buf, nlohmann::detail::to_chars(buf, buf + sizeof buf, *value));
}

void append_json_cp437(std::string& out, std::string_view cp437) {
    // The glyphs of CP437 hold no control character, and only those of '"' and '\\' are to be
    // escaped: a text without them is converted in place.
    if (cp437.empty() || (!std::memchr(cp437.data(), '"', cp437.size()) &&
                          !std::memchr(cp437.data(), '\\', cp437.size()))) {
        out += '"';
        platform::append_cp437_as_utf8(out, cp437);
        out += '"';
        return;
    }
    std::string text;
    platform::append_cp437_as_utf8(text, cp437);
    append_json_string(out, text);
}

// Copies runs of ordinary bytes in one go and stops only at those JSON requires to be escaped.
// Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole; the text is not checked
// for being valid UTF-8.
void append_json_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;  // the start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.substr(plain, i - plain));
        // The escaped byte itself is skipped, so the next run starts after it.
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
    // The run after the last escape, or the whole text when nothing was escaped.
    out.append(text.substr(plain));
    out += '"';
}

void ListWriter::begin() {
    // Without a legend only the heading is dropped; rows and the JSON brackets are written as
    // usual.
    if (!layout_.legend) return;
    switch (format_) {
        case OutputFormat::text:
            if (layout_.with_file) {
                std::string head = "FILE";
                // The column is at least as wide as its heading; row() applies the same minimum of
                // 4.
                head.resize(std::max<std::size_t>(layout_.file_width, head.size()), ' ');
                out_ << head << "  ";
            }
            out_ << text_heading();
            break;
        case OutputFormat::csv: {
            std::vector<std::string> fields = list_fields;
            // The file goes in front, matching where row() puts it.
            if (layout_.with_file) fields.insert(fields.begin(), "file");
            out_ << csv_record(fields);
            break;
        }
        // Nothing is written for JSON yet: the first row opens the array, so that end() can write
        // a plain [] when there was none.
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
    history::SignatureId signature = 0;  // CSV and JSON only
};

// Columns of a text row on the stack, for one append.
class RowChars {
  public:
    void put(std::string_view s) {
        std::memcpy(p_, s.data(), s.size());
        p_ += s.size();
    }
    void gap() { put("  "); }
    // As "%-*s" pads it.
    void left(std::string_view s, std::size_t width) {
        put(s);
        for (std::size_t n = s.size(); n < width; ++n) *p_++ = ' ';
    }
    // As "%*lld" pads it.
    void right(std::int64_t value, std::size_t width) {
        char digits[24];
        const auto n = static_cast<std::size_t>(
            std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
        for (std::size_t k = n; k < width; ++k) *p_++ = ' ';
        put(std::string_view(digits, n));
    }
    void flush(std::string& out) const { out.append(room_, static_cast<std::size_t>(p_ - room_)); }

  private:
    char room_[192];
    char* p_ = room_;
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
    // The columns of text_columns, each written as its printf conversion pads it, laid out on
    // the stack and appended at once (each piece is bounded: a date is at most 48 characters).
    RowChars fixed;
    fixed.right(v.entry.index, 5);
    fixed.gap();
    fixed.left(v.abend, 25);
    fixed.gap();
    fixed.left(v.restore, 25);
    fixed.gap();
    fixed.right(v.downtime, 12);
    fixed.put(v.exception ? std::string_view("  yes  ") : std::string_view("  no   "));
    fixed.flush(line);
    history::append_register_value(line, r.exception_number);
    line.append(2, ' ');
    history::append_register_value(line, r.error_code);
    RowChars rest;
    rest.gap();
    rest.right(v.entry.screens, 7);
    rest.gap();
    rest.flush(line);
    // Each CP437 byte is one glyph, one column, however many UTF-8 bytes it takes.
    append_utf8_of(line, r.server_name);
    if (r.server_name.size() < server_width) line.append(server_width - r.server_name.size(), ' ');
    line.append(2, ' ');
    append_utf8_of(line, r.abend_reason);
    line += '\n';
}

void csv_row(std::string& line, const ListLayout& layout, const RowValues& v) {
    const auto& r = v.entry.record;
    if (layout.with_file) {
        append_csv_field(line, v.file);
        line += ',';
    }
    append_number(line, v.entry.index);
    line += ',';
    append_csv_cp437(line, r.server_name);
    // A date holds no comma, quote or line end.
    line += ',';
    line += v.abend;
    line += ',';
    append_number(line, r.abend_time);
    line += ',';
    line += v.restore;
    line += ',';
    append_number(line, r.restore_time);
    line += ',';
    append_number(line, v.downtime);
    line += ',';
    append_csv_cp437(line, r.abend_reason);
    line += v.exception ? ",yes," : ",no,";
    append_number(line, r.exception_number);
    line += ',';
    append_number(line, r.error_code);
    line += ',';
    append_number(line, v.entry.screens);
    line += ',';
    history::append_signature_id(line, v.signature);
    line += "\r\n";
}

// The members of an entry's JSON object after "file".
// The members of an entry's JSON object after "file", each after `name(i)` wrote the name of
// list_fields[i] with what goes before it; `name` returns the row.
template <typename Name>
void json_members(Name&& name, const RowValues& v) {
    const auto& r = v.entry.record;
    append_number(name(0), v.entry.index);
    append_json_cp437(name(1), r.server_name);
    const auto date = [](std::string& out, std::string_view text) {
        // A date holds nothing to escape.
        out += '"';
        out += text;
        out += '"';
    };
    date(name(2), v.abend);
    append_number(name(3), r.abend_time);
    date(name(4), v.restore);
    append_number(name(5), r.restore_time);
    append_number(name(6), v.downtime);
    append_json_cp437(name(7), r.abend_reason);
    name(8) += v.exception ? "true" : "false";
    append_number(name(9), r.exception_number);
    append_number(name(10), r.error_code);
    append_number(name(11), v.entry.screens);
    std::string& out = name(12);
    out += '"';
    history::append_signature_id(out, v.signature);
    out += '"';
}

void json_members(JsonMembers& m, const RowValues& v) {
    json_members([&m](std::size_t i) -> std::string& { return m.name(list_fields[i]); }, v);
}

// One object of a JSON array (`pretty`, after `first` or not) or one JSON line; `names` holds
// each member's name with what goes before it, "file" first when the layout has it.
void json_row(std::string& line, const std::vector<std::string>& names, const ListLayout& layout,
              bool pretty, bool first, const RowValues& v) {
    if (pretty)
        line += first ? "[\n  {\n" : ",\n  {\n";
    else
        line += '{';
    const std::size_t after_file = layout.with_file ? 1 : 0;
    if (layout.with_file) append_json_string(line += names[0], v.file);
    json_members([&](std::size_t i) -> std::string& { return line += names[after_file + i]; }, v);
    line += pretty ? "\n  }" : "}\n";
}

// The names of json_row's members with what goes before each, as JsonMembers writes them.
std::vector<std::string> json_member_names(const ListLayout& layout, bool pretty) {
    std::vector<std::string> names;
    std::string room;
    JsonMembers m{room, pretty ? ",\n" : ",", pretty ? "    " : "", pretty ? ": " : ":"};
    const auto add = [&](std::string_view key) {
        room.clear();
        names.push_back(m.name(key));
    };
    if (layout.with_file) add("file");
    for (const auto& key : list_fields) add(key);
    return names;
}

}  // namespace

void append_list_members(JsonMembers& m, const HistoryEntry& entry, platform::LocalDays& days) {
    const auto& r = entry.record;
    Iso8601Buffer abend_buf, restore_buf;
    json_members(m, RowValues{entry,
                              {},
                              iso8601_local(r.abend_time, abend_buf, days),
                              iso8601_local(r.restore_time, restore_buf, days),
                              history::downtime(r),
                              history::is_processor_exception(r),
                              history::signature_id(r)});
}

void ListWriter::row(const HistoryEntry& entry, std::string_view file) {
    const auto& r = entry.record;
    Iso8601Buffer abend_buf, restore_buf;
    // A history repeats its faults: the signature of texts met before is looked up.
    const history::SignatureId signature =
        format_ == OutputFormat::text
            ? 0
            : signatures_.find(r.exception_number, r.abend_reason, r.running_process).id;
    const RowValues values{entry,
                           file,
                           iso8601_local(r.abend_time, abend_buf, days_),
                           iso8601_local(r.restore_time, restore_buf, days_),
                           history::downtime(r),
                           history::is_processor_exception(r),
                           signature};
    line_.clear();
    switch (format_) {
        case OutputFormat::text:
            text_row(line_, layout_, values);
            break;
        case OutputFormat::csv:
            csv_row(line_, layout_, values);
            break;
        case OutputFormat::json:
        case OutputFormat::jsonl:
            if (json_names_.empty())
                json_names_ = json_member_names(layout_, format_ == OutputFormat::json);
            json_row(line_, json_names_, layout_, format_ == OutputFormat::json, !any_row_, values);
            break;
    }
    any_row_ = true;
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void ListWriter::end() {
    // The array is closed here, so JSON output is incomplete until end() has run.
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
