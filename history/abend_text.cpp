#include "history/abend_text.h"

#include <cstdio>

#include "history/entry_search.h"
#include "platform/ascii_case.h"
#include "platform/local_time.h"

namespace vigilor::history {

namespace {

// The halt time as the server's console wrote it: "Wednesday  March 02, 1994   8:05:03 pm".
std::string halt_time_text(std::int32_t abend_time) {
    std::string t = platform::format_local_time(abend_time, "%A  %B %d, %Y  %I:%M:%S %p");
    if (t.size() >= 11 && t[t.size() - 11] == '0') t[t.size() - 11] = ' ';
    for (std::size_t i = t.size() >= 2 ? t.size() - 2 : 0; i < t.size(); ++i)
        t[i] = platform::ascii_lower(t[i]);
    return t;
}

void append_stack(std::string& out, const std::array<std::uint8_t, stack_size>& stack) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += "       Stack: ";
    int on_line = 0;
    for (std::uint8_t b : stack) {
        if (on_line > 14) {
            out += "\n              ";
            on_line = 0;
        } else {
            ++on_line;
        }
        out += hex[b >> 4];
        out += hex[b & 0x0F];
        out += ' ';
    }
}

}  // namespace

std::string format_row_text(std::int32_t abend_time, std::string_view abend_reason) {
    std::string row = platform::format_local_time(abend_time, "%a %b %d, %Y  %I:%M:%S %p");
    if (row.size() < 25) row.resize(25, ' ');
    row += " \xB3 ";
    row += abend_reason;
    if (row.size() > row_text_limit) row.resize(row_text_limit);
    return row;
}

std::string format_row_text(const RecordBytes& record) {
    return format_row_text(record.abend_time(), record.abend_reason());
}

void append_register_value(std::string& out, std::int32_t value) {
    // "%08ld": the sign first, then the digits padded with zeros to eight characters in all.
    char digits[12];
    std::size_t n = 0;
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) magnitude = 0u - magnitude;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const std::size_t width = n + (value < 0 ? 1U : 0U);
    if (value < 0) out += '-';
    if (width < 8) out.append(8 - width, '0');
    while (n > 0) out += digits[--n];
}

std::string format_register_value(std::int32_t value) {
    std::string out;
    append_register_value(out, value);
    return out;
}

std::string format_abend_message(const AbendRecord& r) {
    std::string out;
    out.reserve(1024);
    out += "System halted " + halt_time_text(r.abend_time) + "\n";
    out += "Abend: " + r.abend_reason + " ";
    if (is_processor_exception(r)) out += "Processor Exception ";
    out += "(Error code " + format_register_value(r.error_code) + ")\n";
    out +=
        "       OS Version: " + r.os_version_1 + " " + r.os_version_2 + " " + r.os_version_3 + "\n";
    out += "       Running Process: ";
    append_shown_process(out, r.running_process);
    out += "\n";
    append_stack(out, r.stack_bytes);
    out += "\nPress \"Y\" to copy diagnostic image to diskette.  Otherwise\n";
    out += "Power off and back on to restart.\n";
    return out;
}

std::vector<std::string> format_register_rows(const AbendRecord& r) {
    struct Row {
        const char* label;
        std::int32_t value;
    };
    const Row rows[] = {
        {"Exception Number", r.exception_number},
        {"Error Code", r.error_code},
        {"Info Flags", r.info_flags},
        {"EDI", r.edi},
        {"ESI", r.esi},
        {"EBP", r.ebp},
        {"ESP", r.esp},
        {"EBX", r.ebx},
        {"EDX", r.edx},
        {"ECX", r.ecx},
        {"EAX", r.eax},
        {"EIP", r.eip},
        {"EFLAGS", r.eflags},
    };
    std::vector<std::string> out;
    out.reserve(std::size(rows));
    for (const auto& row : rows) {
        std::string text = row.label;
        text.resize(21, ' ');
        out.push_back(text + format_register_value(row.value));
    }
    return out;
}

}  // namespace vigilor::history
