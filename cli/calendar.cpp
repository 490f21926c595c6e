#include "cli/calendar.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace vigilor::cli {
namespace {

// Exactly `width` decimal digits at `pos`.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
    // The length check comes first, so callers may ask for positions past the end of a short text.
    // Widths here are 2 and 4, which cannot overflow an int.
    if (pos + width > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The first or last second of a local day.
std::optional<std::int64_t> day_edge(int year, int month, int day, DayEdge edge) {
    if (edge == DayEdge::start) return local_time(year, month, day, 0, 0, 0);
    // The last second is the one before the next day starts: a day of a DST change is 23 or 25
    // hours long, and a zone may skip midnight itself.
    auto next = local_time(year, month, day + 1, 0, 0, 0);
    // For the last day of a month `day + 1` lies past its end, so this relies on local_time
    // carrying it into the next month: the end of January 31 is asked for as January 32, less one
    // second.
    if (!next) return std::nullopt;
    return *next - 1;
}

// -7d, -12h, -30min. A count of more than nine digits is of the form but out of range: nine
// digits of days reach millions of years back, further than any calendar is computed here.
std::optional<std::int64_t> span_back(std::string_view text, std::int64_t now, DateFault& fault) {
    fault = DateFault::not_a_date;
    if (text.size() < 3 || text[0] != '-') return std::nullopt;
    std::size_t i = 1;
    std::int64_t count = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (i <= 9) count = count * 10 + (text[i] - '0');
        ++i;
    }
    if (i == 1) return std::nullopt;
    const bool too_long = i > 10;
    std::string_view unit = text.substr(i);
    std::int64_t seconds = 0;
    if (unit == "d")
        seconds = 86400;
    else if (unit == "h")
        seconds = 3600;
    else if (unit == "min")
        seconds = 60;
    else
        return std::nullopt;
    if (too_long) {
        fault = DateFault::out_of_range;
        return std::nullopt;
    }
    fault = DateFault::none;
    return now - count * seconds;
}

// A text of a date form whose calendar time could not be computed is out of range.
std::optional<std::int64_t> computed(std::optional<std::int64_t> t, DateFault* fault) {
    if (fault) *fault = t ? DateFault::none : DateFault::out_of_range;
    return t;
}

}  // namespace

const char* const date_forms =
    "YYYY-MM-DD, YYYY-MM-DDTHH:MM[:SS] (or a blank for the T, quoted), YYYY-MM, today, "
    "yesterday, now, -Nd, -Nh, -Nmin";

std::optional<std::int64_t> parse_date_option(std::string_view text, DayEdge edge, std::int64_t now,
                                              DateFault* fault) {
    if (fault) *fault = DateFault::not_a_date;
    if (text == "now") return computed(now, fault);
    if (text == "today" || text == "yesterday") {
        std::time_t t = static_cast<std::time_t>(now);
        std::tm tm{};
        if (!localtime_r(&t, &tm)) return computed(std::nullopt, fault);
        int back = text == "yesterday" ? 1 : 0;
        return computed(day_edge(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday - back, edge), fault);
    }
    if (!text.empty() && text[0] == '-') {
        DateFault span_fault = DateFault::not_a_date;
        auto t = span_back(text, now, span_fault);
        if (fault) *fault = span_fault;
        return t;
    }
    if (text.size() == 7) {
        auto year = digits(text, 0, 4);
        auto month = digits(text, 5, 2);
        if (!year || !month || text[4] != '-' || *month < 1 || *month > 12) return std::nullopt;
        if (edge == DayEdge::start) return computed(local_time(*year, *month, 1, 0, 0, 0), fault);
        return computed(day_edge(*year, *month, days_in_month(*year, *month), edge), fault);
    }
    if (text.size() > 10 && text[10] == ' ') {
        std::string with_t(text);
        with_t[10] = 'T';
        return parse_local_date(with_t, edge, fault);
    }
    return parse_local_date(text, edge, fault);
}

std::optional<std::int64_t> parse_local_date(std::string_view text, DayEdge edge,
                                             DateFault* fault) {
    if (fault) *fault = DateFault::not_a_date;
    if (text.size() != 10 && text.size() != 16 && text.size() != 19) return std::nullopt;
    auto year = digits(text, 0, 4);
    auto month = digits(text, 5, 2);
    auto day = digits(text, 8, 2);
    if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Any four-digit year is a date: one before the first an ABEND time can hold is taken as
    // that first time where the options are read.
    if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month))
        return std::nullopt;

    int hour = 0, minute = 0, second = 0;
    if (text.size() == 10) {
        if (edge == DayEdge::end) return computed(day_edge(*year, *month, *day, edge), fault);
    } else {
        auto h = digits(text, 11, 2);
        auto m = digits(text, 14, 2);
        if (text[10] != 'T' || text[13] != ':' || !h || !m || *h > 23 || *m > 59)
            return std::nullopt;
        hour = *h, minute = *m;
        if (text.size() == 19) {
            auto s = digits(text, 17, 2);
            if (text[16] != ':' || !s || *s > 59) return std::nullopt;
            second = *s;
        } else if (edge == DayEdge::end) {
            second = 59;
        }
    }

    return computed(local_time(*year, *month, *day, hour, minute, second), fault);
}

namespace {

char* two_digits(char* p, long value) {
    p[0] = static_cast<char>('0' + value / 10 % 10);
    p[1] = static_cast<char>('0' + value % 10);
    return p + 2;
}

// The digits are written by hand: a listing writes two dates a row. A year of other than four
// digits (a period far in the future) takes the printf form.
std::string_view iso8601_of(const std::tm& tm, Iso8601Buffer& buf) {
    long offset = tm.tm_gmtoff;
    const char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    const long year = tm.tm_year + 1900L;
    if (year < 0 || year > 9999) {
        int n = std::snprintf(buf.data(), buf.size(), "%04ld-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                              year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                              sign, offset / 3600, offset / 60 % 60);
        return std::string_view(buf.data(),
                                n < 0 ? 0 : std::min(static_cast<std::size_t>(n), buf.size() - 1));
    }
    char* p = two_digits(two_digits(buf.data(), year / 100), year);
    *p++ = '-';
    p = two_digits(p, tm.tm_mon + 1);
    *p++ = '-';
    p = two_digits(p, tm.tm_mday);
    *p++ = 'T';
    p = two_digits(p, tm.tm_hour);
    *p++ = ':';
    p = two_digits(p, tm.tm_min);
    *p++ = ':';
    p = two_digits(p, tm.tm_sec);
    *p++ = sign;
    p = two_digits(p, offset / 3600 % 100);
    *p++ = ':';
    p = two_digits(p, offset / 60 % 60);
    *p = '\0';
    return std::string_view(buf.data(), static_cast<std::size_t>(p - buf.data()));
}

}  // namespace

std::string_view iso8601_local(std::int64_t calendar_time, Iso8601Buffer& buf) {
    std::time_t t = static_cast<std::time_t>(calendar_time);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) {
        tm = std::tm{};
        tm.tm_year = 70;
        tm.tm_mday = 1;
    }
    return iso8601_of(tm, buf);
}

std::string_view iso8601_local(std::int64_t calendar_time, Iso8601Buffer& buf,
                               platform::LocalDays& days) {
    return iso8601_of(days.at(calendar_time), buf);
}

std::string iso8601_local(std::int64_t calendar_time) {
    Iso8601Buffer buf;
    return std::string(iso8601_local(calendar_time, buf));
}

}  // namespace vigilor::cli
