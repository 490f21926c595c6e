#include "ui/field_date.h"

#include <cstdio>
#include <ctime>

namespace vigilor::ui {
namespace {

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::int64_t local_midnight(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;  // the day after the last of a month is carried over by mktime
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace

std::optional<CalendarDate> parse_date(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 ||
        *day > days_in_month(*year, *month))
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
    return local_midnight(date.year, date.month, date.day);
}

std::int64_t local_day_end(const CalendarDate& date) {
    return local_midnight(date.year, date.month, date.day + 1) - 1;
}

}  // namespace vigilor::ui
