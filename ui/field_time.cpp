/*
 * Works out how the host writes the time of day, then shows and reads hours and minutes that way.
 * A ClockFormat, drawn from a strftime format, carries the 12- or 24-hour choice and the separator
 * to the formatting, parsing and typing functions. parse_time_of_day reads more forms than
 * format_time_of_day writes, such as bare digits and lower-case letters. The TimeOfDay it returns
 * holds the hour on the 24-hour clock; the 12-hour form exists only in text.
 */
#include "ui/field_time.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdio>

namespace vigilor::ui {
namespace {

bool is_separator(char ch, const ClockFormat& clock) {
    return ch == ':' || ch == '.' || ch == clock.separator;
}

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

}  // namespace

ClockFormat clock_format_from_time_format(std::string_view t_fmt) {
    ClockFormat clock;
    bool after_hour = false;
    for (std::size_t i = 0; i < t_fmt.size(); ++i) {
        const char ch = t_fmt[i];
        if (ch == '%' && i + 1 < t_fmt.size()) {
            std::size_t j = i + 1;
            // Flags and field widths of the GNU extensions: %-I, %_H, %0H, %2H...
            while (j < t_fmt.size() && (t_fmt[j] == '-' || t_fmt[j] == '_' || t_fmt[j] == '0' ||
                                        t_fmt[j] == '^' || t_fmt[j] == '#' || is_digit(t_fmt[j])))
                ++j;
            if (j < t_fmt.size() && (t_fmt[j] == 'E' || t_fmt[j] == 'O')) ++j;
            if (j >= t_fmt.size()) break;
            const char conv = t_fmt[j];
            if (conv == 'I' || conv == 'l') {
                clock.twelve_hour = true;
                after_hour = true;
            } else if (conv == 'H' || conv == 'k') {
                after_hour = true;
            } else if (conv == 'r') {
                // %r, like %T and %R below, stands for a whole time and shows no separator in the
                // format, so the scan ends with the one held so far, ':' by default.
                clock.twelve_hour = true;
                return clock;
            } else if (conv == 'T' || conv == 'R') {
                return clock;
            }
            // Moves past the whole conversion, so the '-' or '_' of a flag is not taken for a
            // separator.
            i = j;
            continue;
        }
        if (after_hour && std::ispunct(static_cast<unsigned char>(ch))) {
            clock.separator = ch;
            after_hour = false;
        }
    }
    return clock;
}

ClockFormat host_clock_format() {
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return ClockFormat{};
    const char* t_fmt = nl_langinfo_l(T_FMT, loc);
    // The format string belongs to loc, so it has to be read before freelocale.
    ClockFormat clock = clock_format_from_time_format(t_fmt ? t_fmt : "");
    freelocale(loc);
    return clock;
}

std::string format_time_of_day(platform::TimeOfDay time, const ClockFormat& clock) {
    // Values set by the program are shown as they are, whatever their range.
    char out[32];
    if (!clock.twelve_hour) {
        std::snprintf(out, sizeof out, "%02d%c%02d", time.hour, clock.separator, time.minute);
    } else {
        // Hours 0 and 12 both show as 12, and 16 shows as 04.
        const int hour = time.hour % 12 == 0 ? 12 : time.hour % 12;
        std::snprintf(out, sizeof out, "%02d%c%02d %s", hour, clock.separator, time.minute,
                      time.hour >= 12 ? "PM" : "AM");
    }
    return out;
}

std::optional<platform::TimeOfDay> parse_time_of_day(std::string_view text,
                                                     const ClockFormat& clock,
                                                     std::int16_t second) {
    std::size_t i = 0;
    auto skip_blanks = [&] {
        while (i < text.size() && text[i] == ' ') ++i;
    };
    auto read_digits = [&](std::size_t most) {
        std::string digits;
        while (i < text.size() && is_digit(text[i]) && digits.size() < most) digits += text[i++];
        return digits;
    };
    skip_blanks();
    // At most four digits are taken, so the std::stoi calls below always get a number that fits.
    const std::string lead = read_digits(4);
    if (lead.empty()) return std::nullopt;
    int hour = 0, minute = 0;
    if (i < text.size() && is_separator(text[i], clock)) {
        if (lead.size() > 2) return std::nullopt;
        ++i;
        const std::string mins = read_digits(2);
        if (mins.empty()) return std::nullopt;
        hour = std::stoi(lead);
        minute = std::stoi(mins);
    } else if (lead.size() <= 2) {
        hour = std::stoi(lead);
    } else {
        // The last two digits are the minutes: "930" gives 9 and 30, "1639" gives 16 and 39.
        hour = std::stoi(lead.substr(0, lead.size() - 2));
        minute = std::stoi(lead.substr(lead.size() - 2));
    }
    // A digit still waiting here means too many were typed, as in "12345" or "9:305".
    if (i < text.size() && is_digit(text[i])) return std::nullopt;
    skip_blanks();
    char half = 0;
    if (i < text.size() && (text[i] == 'A' || text[i] == 'P' || text[i] == 'a' || text[i] == 'p')) {
        half = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        ++i;
        if (i < text.size() && (text[i] == 'M' || text[i] == 'm')) ++i;
    }
    skip_blanks();
    if (i != text.size()) return std::nullopt;
    if (minute > 59) return std::nullopt;
    if (half != 0) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // 12 becomes 0 before PM adds its 12 hours, so 12 AM is 0, 12 PM is 12 and 4 PM is 16.
        hour %= 12;
        if (half == 'P') hour += 12;
    } else if (hour > 23) {
        return std::nullopt;
    }
    return platform::TimeOfDay{static_cast<std::int16_t>(hour), static_cast<std::int16_t>(minute),
                               second};
}

bool time_char_allowed(char ch, const ClockFormat& clock) {
    if (is_digit(ch) || ch == ' ' || is_separator(ch, clock)) return true;
    return clock.twelve_hour && (ch == 'A' || ch == 'P' || ch == 'M');
}

// Both ends go through format_time_of_day, so a 12-hour clock names 12:00 AM and 11:59 PM.
std::string time_range_message(const ClockFormat& clock) {
    const platform::TimeOfDay first{0, 0, 0}, last{23, 59, 0};
    return "Enter A Time Of Day From " + format_time_of_day(first, clock) + " To " +
           format_time_of_day(last, clock);
}

}  // namespace vigilor::ui
