/*
 * Draws the kit's window frames and fixed-width text fields cell by cell onto a Screen. Both
 * functions work from the coordinates they are given and keep no state.
 */
#include "ui/frame.h"

#include <algorithm>
#include <string>

namespace vigilor::ui {

using namespace glyph;

void draw_frame(Screen& screen, const Rect& r, std::uint8_t frame_attr, std::string_view title,
                std::uint8_t title_attr) {
    // Smaller than 2 by 2 has no place for four separate corners.
    if (r.rows < 2 || r.cols < 2) return;
    const int bottom = r.row + r.rows - 1;
    const int right = r.col + r.cols - 1;
    for (int x = r.col + 1; x < right; ++x) {
        screen.put(r.row, x, horizontal, frame_attr);
        screen.put(bottom, x, horizontal, frame_attr);
    }
    for (int y = r.row + 1; y < bottom; ++y) {
        screen.put(y, r.col, vertical, frame_attr);
        screen.put(y, right, vertical, frame_attr);
    }
    screen.put(r.row, r.col, top_left, frame_attr);
    screen.put(r.row, right, top_right, frame_attr);
    screen.put(bottom, r.col, bottom_left, frame_attr);
    screen.put(bottom, right, bottom_right, frame_attr);
    if (title.empty()) return;
    // Leaves the corners and one line glyph beside each free. The title also gets a blank on both
    // sides: 20 columns hold up to 14 characters, and "Setup" becomes 7 wide and starts 6 columns
    // in.
    const int room = r.cols - 4;
    if (room <= 0) return;
    std::string shown(1, ' ');
    shown.append(title.substr(0, static_cast<std::size_t>(std::max(room - 2, 0))));
    shown.push_back(' ');
    const int col = r.col + (r.cols - static_cast<int>(shown.size())) / 2;
    screen.put_text(r.row, col, shown, title_attr);
}

void put_field(Screen& screen, int row, int col, int width, std::string_view text,
               std::uint8_t attr) {
    // Text beyond `width` is dropped, and a width of 0 or less writes nothing.
    for (int i = 0; i < width; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const auto ch = at < text.size() ? static_cast<std::uint8_t>(text[at]) : std::uint8_t{' '};
        // A NUL in a text shows as a blank, never as a control glyph.
        screen.put(row, col + i, ch == 0 ? std::uint8_t{' '} : ch, attr);
    }
}

}  // namespace vigilor::ui
