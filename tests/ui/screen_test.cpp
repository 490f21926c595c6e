/*
 * Writes to a bare Screen of 25 rows by 80 columns and reads cells, rows and images back, mostly
 * at the edges, where writes are cut off instead of failing.
 */
#include "ui/term/screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace vigilor::ui {
namespace {

TEST(Screen, ImageIsCharacterThenAttributePerCellRowByRow) {
    std::vector<std::uint8_t> image(screen_image_size);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    Screen s;
    s.set_image(image);
    // The cell at row r and column c starts at byte (r * 80 + c) * 2, so row 1 begins at 160 and
    // the last cell at 3998.
    EXPECT_EQ(s.at(0, 0), (Cell{image[0], image[1]}));
    EXPECT_EQ(s.at(1, 0), (Cell{image[160], image[161]}));
    EXPECT_EQ(s.at(24, 79), (Cell{image[3998], image[3999]}));
    const auto back = s.image();
    EXPECT_TRUE(std::equal(back.begin(), back.end(), image.begin()));
}

TEST(Screen, ShortImageSetsOnlyTheCellsItHolds) {
    Screen s;
    // The 'B' has no attribute byte after it, and a half cell is not set.
    const std::vector<std::uint8_t> part = {'A', 0x1F, 'B'};
    s.set_image(part);
    EXPECT_EQ(s.at(0, 0), (Cell{'A', 0x1F}));
    EXPECT_EQ(s.at(0, 1), Cell{});
}

TEST(Screen, WritesClipAtTheEdges) {
    Screen s;
    s.put_text(0, 77, "abcdef", 0x1F);
    s.put_text(-1, 0, "gone", 0x1F);
    s.put(25, 0, 'x', 0x1F);
    s.fill(Rect{23, 78, 5, 5}, '#', 0x70);
    EXPECT_EQ(s.row_text(0).substr(77), "abc");
    EXPECT_EQ(s.at(24, 79), (Cell{'#', 0x70}));
    EXPECT_EQ(s.at(22, 79), Cell{});
}

TEST(Screen, SaveAndRestoreOfARectThatHangsOffTheScreen) {
    Screen s;
    s.put_text(24, 70, "0123456789", 0x1E);
    const Rect r{20, 70, 10, 20};
    const auto saved = s.save(r);
    s.fill(r, ' ', 0x00);
    s.restore(r, saved);
    EXPECT_EQ(s.row_text(24).substr(70), "0123456789");
    EXPECT_EQ(s.at(24, 75).attr, 0x1E);
    // Cells saved for another rectangle are not laid over this one.
    s.restore(Rect{0, 0, 2, 2}, saved);
    EXPECT_EQ(s.at(0, 0), Cell{});
}

TEST(Screen, Utf8ViewShowsControlBytesAsGlyphs) {
    Screen s;
    // The length is given because the text holds a zero byte, which shows as a blank; the two
    // glyphs before it take three bytes each, hence the 7.
    s.put_text(3, 0, std::string("\x01\xB3\x00", 3), 0x07);
    EXPECT_EQ(s.row_utf8(3).substr(0, 7), "\u263A\u2502 ");
}

}  // namespace
}  // namespace vigilor::ui
