// A saved server screen (25 rows of 80 cells, character byte then attribute byte) as UTF-8
// text for a terminal or a file: the CP437 glyphs, and with `ansi` the CGA colours of the
// attribute bytes as SGR sequences.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vigilor::cli {

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

// Every row is 80 glyphs and a line feed. With `ansi`, a row starts with the SGR of its first
// cell, another follows each change of attribute, and the row ends with a reset, so a cut
// line never leaves colours behind. A short image reads as blank cells.
std::string dump_screen(std::span<const std::uint8_t> image, bool ansi);

// The SGR sequence of one attribute byte: low nibble foreground (bright from 8), bits 4-6
// background, bit 7 blink.
std::string sgr_of_attribute(std::uint8_t attribute);

}  // namespace vigilor::cli
