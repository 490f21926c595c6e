/*
 * Keeps the screen as a flat row-by-row array of cells, which the drawing calls change and a
 * backend reads back. The put family tests each cell against the edges, while fill, save and
 * restore cut their rectangle down once with the shared clip and then index freely. image and
 * set_image turn the same array into interleaved bytes and back; the cursor fields take no part in
 * either.
 */
#include "ui/term/screen.h"

#include <algorithm>

#include "platform/cp437.h"

namespace vigilor::ui {
namespace {

// The part of a rectangle that lies on the screen.
Rect clip(const Rect& r) {
    const int top = std::max(r.row, 0);
    const int left = std::max(r.col, 0);
    const int bottom = std::min(r.row + r.rows, screen_rows);
    const int right = std::min(r.col + r.cols, screen_cols);
    // A rectangle at row -2, column 70 with 5 rows and 20 columns becomes row 0, column 70, 3
    // rows, 10 columns. One wholly outside would give a negative size, which the max turns into 0,
    // so callers loop zero times.
    return Rect{top, left, std::max(bottom - top, 0), std::max(right - left, 0)};
}

bool on_screen(int row, int col) {
    return row >= 0 && row < screen_rows && col >= 0 && col < screen_cols;
}

}  // namespace

Screen::Screen() {
    cells_.fill(Cell{});
}

void Screen::put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    // The test must come before at(), which checks nothing: column 80 of row 0 would land on
    // column 0 of row 1.
    if (on_screen(row, col)) at(row, col) = Cell{ch, attr};
}

void Screen::put_char(int row, int col, std::uint8_t ch) {
    if (on_screen(row, col)) at(row, col).ch = ch;
}

void Screen::put_text(int row, int col, std::string_view cp437, std::uint8_t attr) {
    for (std::size_t i = 0; i < cp437.size(); ++i)
        put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(cp437[i]), attr);
}

void Screen::put_text_keep_attr(int row, int col, std::string_view cp437) {
    for (std::size_t i = 0; i < cp437.size(); ++i)
        put_char(row, col + static_cast<int>(i), static_cast<std::uint8_t>(cp437[i]));
}

void Screen::fill(const Rect& r, std::uint8_t ch, std::uint8_t attr) {
    const Rect c = clip(r);
    for (int y = c.row; y < c.row + c.rows; ++y)
        for (int x = c.col; x < c.col + c.cols; ++x) at(y, x) = Cell{ch, attr};
}

// The saved cells cover the clipped rectangle only, so save and restore agree for any rect.
std::vector<Cell> Screen::save(const Rect& r) const {
    const Rect c = clip(r);
    std::vector<Cell> out;
    out.reserve(static_cast<std::size_t>(c.rows * c.cols));
    for (int y = c.row; y < c.row + c.rows; ++y)
        for (int x = c.col; x < c.col + c.cols; ++x) out.push_back(at(y, x));
    return out;
}

void Screen::restore(const Rect& r, const std::vector<Cell>& cells) {
    const Rect c = clip(r);
    // Cells saved from another size of rectangle are ignored whole, since the loop below would
    // otherwise read past their end. Only the count is compared, so pass the same rectangle that
    // save was given.
    if (cells.size() != static_cast<std::size_t>(c.rows * c.cols)) return;
    std::size_t i = 0;
    for (int y = c.row; y < c.row + c.rows; ++y)
        for (int x = c.col; x < c.col + c.cols; ++x) at(y, x) = cells[i++];
}

std::array<std::uint8_t, screen_image_size> Screen::image() const {
    std::array<std::uint8_t, screen_image_size> out{};
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        out[2 * i] = cells_[i].ch;
        out[2 * i + 1] = cells_[i].attr;
    }
    return out;
}

void Screen::set_image(std::span<const std::uint8_t> image) {
    // A short image changes only the leading cells and leaves the rest as they were; an odd last
    // byte is dropped, and bytes beyond 4000 are ignored.
    const std::size_t n = std::min(image.size() / 2, cells_.size());
    for (std::size_t i = 0; i < n; ++i) cells_[i] = Cell{image[2 * i], image[2 * i + 1]};
}

std::string Screen::row_text(int row) const {
    std::string out;
    if (row < 0 || row >= screen_rows) return out;
    for (int x = 0; x < screen_cols; ++x) out += static_cast<char>(at(row, x).ch);
    return out;
}

std::string Screen::row_utf8(int row) const {
    return platform::cp437_to_utf8(row_text(row));
}

std::vector<std::uint8_t> Screen::row_attrs(int row) const {
    std::vector<std::uint8_t> out;
    if (row < 0 || row >= screen_rows) return out;
    for (int x = 0; x < screen_cols; ++x) out.push_back(at(row, x).attr);
    return out;
}

}  // namespace vigilor::ui
