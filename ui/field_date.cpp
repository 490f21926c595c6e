/*
 * Turns typed dates into CalendarDate values and back, and finds the seconds at which a day starts
 * and ends in local time. parse_date checks the shape, then the numbers, then the field's span,
 * each test relying on the one before. date_range_message writes its two ends with format_date, in
 * the form parse_date reads.
 */
#include "ui/field_date.h"

#include <cstdio>

#include "platform/local_time.h"

namespace vigilor::ui {
namespace {

// Indexes the text without a bounds check, so the caller must have checked its length.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<CalendarDate> parse_date(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    // The month is tested first, so days_in_month is asked only about months 1 to 12.
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 ||
        *day > platform::days_in_month(*year, *month))
        return std::nullopt;
    const CalendarDate date{*year, *month, *day};
    if (date < first_field_date || date > last_field_date) return std::nullopt;
    return date;
}

std::string format_date(const CalendarDate& date) {
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", date.year, date.month, date.day);
    return out;
}

bool date_char_allowed(char ch) {
    return (ch >= '0' && ch <= '9') || ch == '-';
}

std::string date_range_message(const CalendarDate& first, const CalendarDate& last) {
    return "Enter A Date From " + format_date(first) + " To " + format_date(last);
}

std::int64_t local_day_start(const CalendarDate& date) {
    return platform::local_midnight(date.year, date.month, date.day).value_or(-1);
}

// Counts back one second from the next midnight, so days of 23 or 25 hours need no special case.
// On 31 January local_midnight is handed day 32.
std::int64_t local_day_end(const CalendarDate& date) {
    return platform::local_midnight(date.year, date.month, date.day + 1).value_or(-1) - 1;
}

}  // namespace vigilor::ui
