// The 80x25 screen model: one character byte (CP437) and one attribute byte (CGA colours: low
// nibble foreground, bits 4-6 background, bit 7 blink) per cell, the layout of a saved server
// screen, so a saved screen is a copy of 4000 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vigilor::ui {

constexpr int screen_rows = 25;
constexpr int screen_cols = 80;
constexpr int screen_image_size = screen_rows * screen_cols * 2;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

struct Rect {
    int row = 0, col = 0, rows = 0, cols = 0;
};

class Screen {
  public:
    Screen();
    Cell& at(int row, int col) { return cells_[index(row, col)]; }
    const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
    // Writes clip at the screen's edges.
    void put(int row, int col, std::uint8_t ch, std::uint8_t attr);
    void put_char(int row, int col, std::uint8_t ch);  // keeps the attribute
    void put_text(int row, int col, std::string_view cp437, std::uint8_t attr);
    void put_text_keep_attr(int row, int col, std::string_view cp437);
    void fill(const Rect& r, std::uint8_t ch, std::uint8_t attr);
    // Save-under of a rectangle and its restore.
    std::vector<Cell> save(const Rect& r) const;
    void restore(const Rect& r, const std::vector<Cell>& cells);
    // The whole screen as a saved server screen image (char, attr per cell) and back.
    std::array<std::uint8_t, screen_image_size> image() const;
    void set_image(std::span<const std::uint8_t> image);
    // Test views: one row as CP437 text, as UTF-8, and its attributes.
    std::string row_text(int row) const;
    std::string row_utf8(int row) const;
    std::vector<std::uint8_t> row_attrs(int row) const;
    // Cursor shown by the backend, or hidden when row < 0.
    int cursor_row = -1, cursor_col = 0;

  private:
    static std::size_t index(int row, int col) {
        return static_cast<std::size_t>(row * screen_cols + col);
    }
    std::array<Cell, screen_rows * screen_cols> cells_;
};

}  // namespace vigilor::ui
