/*
 * Formats one history entry either as plain text in a single call or as an element of a JSON array
 * built over several calls. The JSON path keeps state: each object() call writes the opening
 * bracket or the separating comma itself, so end() must come once, after the last object. Both
 * paths convert CP437 texts to UTF-8 on the way out, the JSON one through a buffer it reuses.
 */
#include "cli/entry_info.h"

#include "cli/json_members.h"
#include "cli/list_output.h"
#include "history/abend_text.h"
#include "platform/shown_text.h"
#include "platform/text_lines.h"

namespace vigilor::cli {

void append_info_text(std::string& out, const EntryDetails& details, std::string_view file) {
    const auto& r = details.entry.record;
    out += "Entry ";
    append_number(out, details.entry.index);
    out += " of ";
    platform::append_shown(out, file);
    out += "\n\nABEND Message\n";
    for (const auto& line : platform::viewer_lines(history::format_abend_message(r))) {
        append_utf8_of(out, line);
        out += '\n';
    }
    out += "\nStatus Registers At Time Of ABEND\n";
    for (const auto& row : history::format_register_rows(r)) {
        append_utf8_of(out, row);
        out += '\n';
    }
    out += "\nAvailable Screens\n";
    if (details.screen_names.empty()) out += "(none)\n";
    std::int64_t number = 0;
    for (const auto& name : details.screen_names) {
        const std::string digits = std::to_string(++number);
        // Pads the number to three columns: 7 gets two spaces before it, 1000 is written whole.
        // Without the check the unsigned subtraction would wrap for four digits or more.
        if (digits.size() < 3) out.append(3 - digits.size(), ' ');
        out += digits;
        out += "  ";
        append_utf8_of(out, name);
        out += '\n';
    }
}

namespace {

constexpr const char* member_separator = ",\n";
constexpr const char* member_indent = "    ";
constexpr const char* inner_indent = "      ";

// A JSON array of texts, one a line under the member's indentation.
void append_texts(std::string& out, std::string& text, const std::vector<std::string>& cp437) {
    if (cp437.empty()) {
        out += "[]";
        return;
    }
    out += "[\n";
    for (std::size_t i = 0; i < cp437.size(); ++i) {
        if (i > 0) out += member_separator;
        out += inner_indent;
        // The conversion appends, so the scratch text is emptied first, or each element would
        // repeat the ones before it.
        text.clear();
        append_utf8_of(text, cp437[i]);
        append_json_string(out, text);
    }
    out += '\n';
    out += member_indent;
    out += ']';
}

}  // namespace

void InfoJsonWriter::object(std::string& out, const EntryDetails& details, std::string_view file) {
    const auto& r = details.entry.record;
    out += any_ ? ",\n  {\n" : "[\n  {\n";
    any_ = true;
    JsonMembers m{out, member_separator, member_indent, ": "};
    if (with_file_) m.text("file", file);
    append_list_members(m, details.entry, days_);
    text_.clear();
    append_utf8_of(text_, r.running_process);
    m.text("running_process", text_);
    append_texts(m.name("os_version"), text_, {r.os_version_1, r.os_version_2, r.os_version_3});
    m.number("info_flags", r.info_flags);
    static constexpr char hex[] = "0123456789abcdef";
    std::string stack;
    for (std::uint8_t b : r.stack_bytes) {
        // High nibble first, two digits a byte: 0x0f gives "0f", so the text is always twice as
        // long as the bytes.
        stack += hex[b >> 4];
        stack += hex[b & 15];
    }
    m.text("stack", stack);
    // Evaluating m.name() here puts the key into the output, so this has to come before the
    // opening brace is appended.
    JsonMembers registers{m.name("registers"), member_separator, inner_indent, ": "};
    out += "{\n";
    const std::pair<const char*, std::int32_t> values[] = {
        {"edi", r.edi}, {"esi", r.esi}, {"ebp", r.ebp}, {"esp", r.esp}, {"ebx", r.ebx},
        {"edx", r.edx}, {"ecx", r.ecx}, {"eax", r.eax}, {"eip", r.eip}, {"eflags", r.eflags},
    };
    for (const auto& [name, value] : values) registers.number(name, value);
    out += '\n';
    out += member_indent;
    out += '}';
    append_texts(m.name("screen_names"), text_, details.screen_names);
    out += "\n  }";
}

void InfoJsonWriter::end(std::string& out) const {
    // When no object was written the opening bracket is missing too, so the empty array is written
    // whole.
    out += any_ ? "\n]\n" : "[]\n";
}

}  // namespace vigilor::cli
