// Window frames of the kit: a double line with the title centred in the top edge.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/term/screen.h"

namespace vigilor::ui {

// The code page 437 glyphs the kit draws with, named once.
namespace glyph {
constexpr std::uint8_t top_left = 0xC9, top_right = 0xBB, bottom_left = 0xC8, bottom_right = 0xBC,
                       horizontal = 0xCD, vertical = 0xBA;
constexpr std::uint8_t arrow_up = 0x18, arrow_down = 0x19;  // rows above / below the window
constexpr std::uint8_t check_mark = 0xFB;                   // a marked row, a checked toggle
}  // namespace glyph

void draw_frame(Screen& screen, const Rect& r, std::uint8_t frame_attr, std::string_view title,
                std::uint8_t title_attr);

// Writes `text` at (row, col) cut to `width` columns and padded with blanks to it.
void put_field(Screen& screen, int row, int col, int width, std::string_view text,
               std::uint8_t attr);

}  // namespace vigilor::ui
