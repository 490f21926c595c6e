/*
 * Walks a saved screen cell by cell, emitting the UTF-8 of its glyph and, when colours are wanted,
 * a colour sequence wherever the attribute differs from the cell before it in the row.
 */
#include "cli/screen_dump.h"

#include "platform/cp437.h"

namespace vigilor::cli {
namespace {

// CGA numbers its colours blue, green, red from bit 0; ANSI numbers them red, green, blue.
constexpr int ansi_of_cga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string sgr_of_attribute(std::uint8_t attribute) {
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x07;
    std::string sgr = "\x1b[0;";
    // Attribute 0x1E has foreground 14: bit 3 picks base 90 and the low bits, 6, map to 3, giving
    // 93. Background 1 maps to 4, giving 44, so the result is "\x1b[0;93;44m".
    sgr += std::to_string((fg & 8 ? 90 : 30) + ansi_of_cga[fg & 7]);
    sgr += ';';
    sgr += std::to_string(40 + ansi_of_cga[bg]);
    if (attribute & 0x80) sgr += ";5";
    sgr += 'm';
    return sgr;
}

std::string dump_screen(std::span<const std::uint8_t> image, bool ansi) {
    std::string out;
    out.reserve(static_cast<std::size_t>(screen_rows) * screen_columns * (ansi ? 8 : 3));
    for (int row = 0; row < screen_rows; ++row) {
        // No attribute byte equals -1, so the first cell of a row emits its colours even when the
        // row above ended with the same ones.
        int last_attribute = -1;
        for (int col = 0; col < screen_columns; ++col) {
            std::size_t cell =
                (static_cast<std::size_t>(row) * screen_columns + static_cast<std::size_t>(col)) *
                2;
            std::uint8_t ch = cell < image.size() ? image[cell] : 0;
            std::uint8_t attribute = cell + 1 < image.size() ? image[cell + 1] : 0x07;
            if (ansi && attribute != last_attribute) {
                out += sgr_of_attribute(attribute);
                last_attribute = attribute;
            }
            platform::append_utf8(out, platform::cp437_to_unicode(ch));
        }
        if (ansi) out += "\x1b[0m";
        out += '\n';
    }
    return out;
}

}  // namespace vigilor::cli
