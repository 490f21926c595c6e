// The entries of the paging form's five choice fields and how file values select them: the
// file holds numbers and a parity word, the fields show texts such as "COM1" and "  300 bps".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vigilor::paging {

inline constexpr std::array<std::string_view, 4> port_choices = {"COM1", "COM2", "COM3", "COM4"};
inline constexpr std::array<std::string_view, 7> baud_choices = {
    "  300 bps", " 1200 bps", " 2400 bps", " 4800 bps", " 9600 bps", "14400 bps", "19200 bps"};
inline constexpr std::array<std::string_view, 2> word_length_choices = {"7", "8"};
inline constexpr std::array<std::string_view, 5> parity_choices = {"None", "Odd", "Even", "Mark",
                                                                   "Space"};
inline constexpr std::array<std::string_view, 2> stop_bits_choices = {"1", "2"};

// The entry a file value selects, or -1 when it matches none (the field keeps its choice).
int port_choice(std::int16_t com);           // "COM%d"
int baud_choice(std::int16_t baud);          // "%5d bps"
int word_length_choice(std::int16_t data);   // "%d"
int parity_choice(std::string_view parity);  // ignoring case
int stop_bits_choice(std::int16_t stop);     // "%d"

// What a save writes for a chosen entry: the number after "COM", the number at the start of a
// bit rate or word length after its blanks.
std::int16_t port_number(std::string_view choice);
std::int16_t leading_number(std::string_view choice);

}  // namespace vigilor::paging
