/*
 * Maps numbers and words from the file to entries of the choice lists, and chosen entries back to
 * numbers. A number is first formatted into the exact text its list uses, so finding its entry is
 * a plain string comparison.
 */
#include "paging/choices.h"

#include <cstdio>

#include "paging/profile.h"

namespace vigilor::paging {

namespace {

template <std::size_t N>
int index_of(const std::array<std::string_view, N>& list, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) {
        if (list[i] == text) return static_cast<int>(i);
    }
    return -1;
}

std::string formatted(const char* format, std::int16_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}

}  // namespace

int port_choice(std::int16_t com) {
    return index_of(port_choices, formatted("COM%d", com));
}
// The padding has to match the list: 300 becomes "  300 bps" and selects entry 0, while 19200
// fills all five places and selects entry 6.
int baud_choice(std::int16_t baud) {
    return index_of(baud_choices, formatted("%5d bps", baud));
}
int word_length_choice(std::int16_t data) {
    return index_of(word_length_choices, formatted("%d", data));
}
int stop_bits_choice(std::int16_t stop) {
    return index_of(stop_bits_choices, formatted("%d", stop));
}

int parity_choice(std::string_view parity) {
    for (std::size_t i = 0; i < parity_choices.size(); ++i) {
        if (equal_ignoring_case(parity_choices[i], parity)) return static_cast<int>(i);
    }
    return -1;
}

// "COM3" gives 3; a text of three characters or fewer has no number part and gives 0.
std::int16_t port_number(std::string_view choice) {
    return choice.size() > 3 ? parse_profile_int(choice.substr(3)) : std::int16_t{0};
}

std::int16_t leading_number(std::string_view choice) {
    return parse_profile_int(choice);
}

}  // namespace vigilor::paging
