/*
 * Converts a pager's on-call days and times between the strings an entry holds and the names,
 * letters and numbers used to show and edit them. Day strings and day names translate both ways
 * through the position in `weekday_names`, where Sunday is 0.
 */
#include "paging/pager_entry.h"

#include <cstdio>

#include "paging/profile.h"

namespace vigilor::paging {

namespace {

// A text longer than its column is kept whole and pushes the columns after it to the right.
void pad_to(std::string& out, std::string_view text, std::size_t width) {
    out.append(text);
    if (text.size() < width) out.append(width - text.size(), ' ');
}

}  // namespace

int weekday_index(std::string_view name) {
    for (std::size_t i = 0; i < weekday_names.size(); ++i) {
        if (equal_ignoring_case(name, weekday_names[i])) return static_cast<int>(i);
    }
    return -1;
}

bool on_call(std::string_view day_string, int day) {
    return day >= 0 && static_cast<std::size_t>(day) < day_string.size() &&
           day_string[static_cast<std::size_t>(day)] == '1';
}

std::string day_string_from_names(const std::vector<std::string>& names) {
    std::string days = "0000000";
    // Order and repeats do not matter: Friday, Monday, Monday gives "0100010".
    for (const std::string& name : names) {
        int i = weekday_index(name);
        if (i >= 0) days[static_cast<std::size_t>(i)] = '1';
    }
    return days;
}

std::vector<std::string> day_names(std::string_view day_string) {
    std::vector<std::string> names;
    for (int day = 0; day < 7; ++day) {
        if (on_call(day_string, day))
            names.emplace_back(weekday_names[static_cast<std::size_t>(day)]);
    }
    return names;
}

// "0111110" gives " MTWTF "; the blanks keep each letter in its place, which is what tells the two
// S and the two T apart.
std::string day_letters(std::string_view day_string) {
    static constexpr char letters[] = "SMTWTFS";
    std::string out = "       ";
    for (int day = 0; day < 7; ++day) {
        if (on_call(day_string, day)) out[static_cast<std::size_t>(day)] = letters[day];
    }
    return out;
}

std::string pager_row(const PagerEntry& entry) {
    std::string row;
    // Column widths 25, 10, 7, 5 and 5 plus four separating blanks.
    row.reserve(56);
    pad_to(row, entry.pager_name, 25);
    row += ' ';
    pad_to(row, entry.pager_number, 10);
    row += ' ';
    pad_to(row, day_letters(entry.on_call_days), 7);
    row += ' ';
    pad_to(row, entry.on_call_from, 5);
    row += ' ';
    pad_to(row, entry.on_call_to, 5);
    return row;
}

std::string on_call_text(platform::TimeOfDay time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(time.hour),
                  static_cast<int>(time.minute));
    return text;
}

// The minute is found by position, not by the colon, so the hour needs two digits: "08:30" gives 8
// and 30, but "8:30" would take its minute from "0".
platform::TimeOfDay on_call_time(std::string_view text) {
    platform::TimeOfDay t;
    t.hour = parse_profile_int(text);
    t.minute = text.size() > 3 ? parse_profile_int(text.substr(3)) : std::int16_t{0};
    return t;
}

}  // namespace vigilor::paging
