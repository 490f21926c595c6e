// Window frames of the kit: a double line with the title centred in the top edge.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/screen.h"

namespace vigilor::ui {

void draw_frame(Screen& screen, const Rect& r, std::uint8_t frame_attr, std::string_view title,
                std::uint8_t title_attr);

// Writes `text` at (row, col) cut to `width` columns and padded with blanks to it.
void put_field(Screen& screen, int row, int col, int width, std::string_view text,
               std::uint8_t attr);

}  // namespace vigilor::ui
