#include "history/abend_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "history/entry_search.h"
#include "platform/ascii_case.h"
#include "platform/cp437_fold.h"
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
        // The byte that breaks the line is printed without being counted, so the first line holds
        // 15 bytes and the following ones 16: 15 + 4 * 16 = 79, which leaves one of the 80 for the
        // last line.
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

char* put_two_digits(char* p, int value) {
    *p++ = static_cast<char>('0' + value / 10 % 10);
    *p++ = static_cast<char>('0' + value % 10);
    return p;
}

// "%a %b %d, %Y  " in the C locale (a name out of range is "?", as strftime writes it): the
// row's date and the two spaces after it, at most 25 bytes.
char* put_date(char* p, const std::tm& tm) {
    static constexpr std::array<const char*, 7> days = {"Sun", "Mon", "Tue", "Wed",
                                                        "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> months = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    auto put_name = [&p](const char* name) {
        while (*name) *p++ = *name++;
    };
    put_name(tm.tm_wday >= 0 && tm.tm_wday < 7 ? days[static_cast<std::size_t>(tm.tm_wday)] : "?");
    *p++ = ' ';
    put_name(tm.tm_mon >= 0 && tm.tm_mon < 12 ? months[static_cast<std::size_t>(tm.tm_mon)] : "?");
    *p++ = ' ';
    p = put_two_digits(p, tm.tm_mday);
    *p++ = ',';
    *p++ = ' ';
    // The years of 32-bit times have four digits; any other is written as it is.
    const long long year = 1900LL + tm.tm_year;
    char digits[24];
    int n = 0;
    auto magnitude = static_cast<unsigned long long>(year < 0 ? -year : year);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (year < 0) *p++ = '-';
    while (n > 0) *p++ = digits[--n];
    *p++ = ' ';
    *p++ = ' ';
    return p;
}

// The date `date` of put_date, then "%I:%M:%S %p" of `tm`, at least 25 columns in all, then
// " \xB3 " and the reason, the whole cut to 72 characters.
void append_row_text(std::string& out, const std::tm& tm, std::string_view abend_reason,
                     std::string_view date) {
    char head[64];
    std::copy(date.begin(), date.end(), head);
    char* p = head + date.size();
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    p = put_two_digits(p, hour12);
    *p++ = ':';
    p = put_two_digits(p, tm.tm_min);
    *p++ = ':';
    p = put_two_digits(p, tm.tm_sec);
    *p++ = ' ';
    *p++ = tm.tm_hour >= 12 ? 'P' : 'A';
    *p++ = 'M';
    while (p - head < 25) *p++ = ' ';
    *p++ = ' ';
    *p++ = '\xB3';
    *p++ = ' ';
    const auto head_size = static_cast<std::size_t>(p - head);
    const std::size_t room = row_text_limit > head_size ? row_text_limit - head_size : 0;
    out.append(head, std::min(head_size, row_text_limit));
    out.append(abend_reason.substr(0, std::min(room, abend_reason.size())));
}

// "%a %b %d, %Y  %I:%M:%S %p" in the C locale, at least 25 columns, then " \xB3 " and the
// reason, the whole cut to 72 characters.
void append_row_text(std::string& out, const std::tm& tm, std::string_view abend_reason) {
    char date[32];
    const char* end = put_date(date, tm);
    append_row_text(out, tm, abend_reason,
                    std::string_view(date, static_cast<std::size_t>(end - date)));
}

// The bytes each column of the rows' heads (the time and the bar, up to the reason) can hold,
// folded. The head's columns are fixed (names of three letters, two-digit fields, a year of four
// digits for every 32-bit time), so each field's whole range, the others held, gives every byte
// its columns can hold; a head of any other width leaves every text possible.
struct HeadBytes {
    std::size_t columns = 0;
    std::vector<std::array<bool, 256>> can_hold;
    bool fixed = true;
};

HeadBytes make_head_bytes() {
    HeadBytes h;
    std::tm base{};
    base.tm_year = 94;
    base.tm_mday = 2;
    auto add = [&h](const std::tm& tm) {
        std::string head;
        append_row_text(head, tm, {});
        if (h.can_hold.empty()) h.can_hold.resize(head.size());
        if (head.size() != h.can_hold.size()) h.fixed = false;
        for (std::size_t c = 0; c < head.size() && c < h.can_hold.size(); ++c)
            h.can_hold[c][platform::fold_cp437(static_cast<std::uint8_t>(head[c]))] = true;
    };
    struct Range {
        int std::tm::*field;
        int first, last;
    };
    // Every weekday, month and day of the month, the years 1901 to 2038, every hour, minute and
    // second (a leap second's 60 too).
    static constexpr Range ranges[] = {{&std::tm::tm_wday, 0, 6},  {&std::tm::tm_mon, 0, 11},
                                       {&std::tm::tm_mday, 1, 31}, {&std::tm::tm_year, 1, 138},
                                       {&std::tm::tm_hour, 0, 23}, {&std::tm::tm_min, 0, 59},
                                       {&std::tm::tm_sec, 0, 60}};
    for (const Range& r : ranges) {
        for (int v = r.first; v <= r.last; ++v) {
            std::tm tm = base;
            tm.*r.field = v;
            add(tm);
        }
    }
    h.columns = h.can_hold.size();
    return h;
}

}  // namespace

std::uint64_t row_head_starts(std::string_view folded_text) {
    static const HeadBytes head = make_head_bytes();
    if (!head.fixed || head.columns > 64 || folded_text.empty()) return ~std::uint64_t{0};
    std::uint64_t starts = 0;
    for (std::size_t start = 0; start < head.columns; ++start) {
        bool may = true;
        for (std::size_t k = 0; may && k < folded_text.size() && start + k < head.columns; ++k)
            may = head.can_hold[start + k][static_cast<std::uint8_t>(folded_text[k])];
        if (may) starts |= std::uint64_t{1} << start;
    }
    return starts;
}

bool row_head_may_hold(std::string_view folded_text) {
    return row_head_starts(folded_text) != 0;
}

std::string format_row_text(std::int32_t abend_time, std::string_view abend_reason) {
    std::string row;
    append_row_text(row, platform::local_tm(abend_time), abend_reason);
    return row;
}

std::tm RowDays::day_of(std::int32_t abend_time) {
    const std::tm tm = days_.at(abend_time);
    const std::array<int, 4> day = {tm.tm_wday, tm.tm_mon, tm.tm_mday, tm.tm_year};
    if (day != day_ || date_size_ == 0) {
        day_ = day;
        date_size_ = static_cast<std::size_t>(put_date(date_.data(), tm) - date_.data());
    }
    return tm;
}

// date_ is always the day of the last time given to days_, so a time of that day has it.
std::string_view RowDays::date(std::int32_t abend_time) {
    if (date_size_ == 0 || !days_.in_last_day(abend_time)) day_of(abend_time);
    return {date_.data(), date_size_};
}

void RowDays::append_row(std::string& out, std::int32_t abend_time, std::string_view abend_reason,
                         std::size_t head) {
    if (head < date_size_ && days_.in_last_day(abend_time)) {
        out.append(date_.data(), head);
        return;
    }
    const std::tm tm = day_of(abend_time);
    if (head < date_size_) {
        out.append(date_.data(), head);
        return;
    }
    append_row_text(out, tm, abend_reason, std::string_view(date_.data(), date_size_));
}

void append_row_text(std::string& out, std::int32_t abend_time, std::string_view abend_reason,
                     RowDays& days, std::size_t head) {
    days.append_row(out, abend_time, abend_reason, head);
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
        // Labels must stay shorter than 21 characters, since resize would cut a longer one and
        // leave no gap before the value.
        text.resize(21, ' ');
        out.push_back(text + format_register_value(row.value));
    }
    return out;
}

}  // namespace vigilor::history
