/*
 * Draws the key help line and the message box through a kit fed by scripted keys, then reads text
 * and colours back from its screen. Checks and keys are queued before the call under test, because
 * show_message takes them from the script while its box is open. The order of the queue is
 * therefore the order of events on the screen.
 */
#include "ui/messages.h"

#include <gtest/gtest.h>

#include "tests/ui/kit_fixture.h"

namespace vigilor::ui {
namespace {

using ui::testing::screen_shows;

class Messages : public ui::testing::KitTest {};

TEST_F(Messages, KeyHelpLinesCoverTheWholeBottomRow) {
    struct Case {
        KeyHelp variant;
        std::vector<std::pair<const char*, int>> words;
    } cases[] = {
        {KeyHelp::plain, {{"F1-Help", 2}, {"ESC-Exit", 68}}},
        {KeyHelp::report, {{"F1-Help", 2}, {"F3-Report", 30}, {"F5-Mark", 42}, {"ESC-Exit", 68}}},
        {KeyHelp::list_edit,
         {{"F1-Help", 2},
          {"INS-Add", 20},
          {"DEL-Remove", 31},
          {"ENTER-Modify", 45},
          {"ESC-Exit", 68}}},
    };
    for (const auto& c : cases) {
        // A longer text left on the row must not survive.
        kit().screen().put_text(24, 0, std::string(80, 'X'), 0x07);
        kit().show_key_help(c.variant);
        std::string row = kit().screen().row_text(24);
        EXPECT_EQ(row.find('X'), std::string::npos) << static_cast<int>(c.variant);
        // find gives the first hit, so a word that starts even one column off its place fails;
        // ESC-Exit stands at 68 in all three variants.
        for (auto [word, col] : c.words) EXPECT_EQ(row.find(word), std::size_t(col)) << word;
        auto attrs = kit().screen().row_attrs(24);
        for (int col = 0; col < 80; ++col)
            EXPECT_EQ(attrs[static_cast<std::size_t>(col)],
                      kit().attr(ui::ColourSet::key_help, ui::Role::key_help))
                << col;
    }
    // The line is drawn in the key_help colours, yet the kit's current colour set must come out
    // unchanged.
    EXPECT_EQ(kit().colour_set(), ui::ColourSet::standard);
}

TEST_F(Messages, MessageBoxWaitsForEscapeAndRingsTheBell) {
    backend.check([](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, "<<< INFORM >>>"));
        EXPECT_TRUE(screen_shows(s, "Cannot Open File"));
    });
    backend.key(ui::key_escape);
    // The second box opens only after the first was acknowledged and closed.
    backend.check([](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, "First"));
        EXPECT_FALSE(screen_shows(s, "Cannot Open File"));
    });
    backend.key(ui::key_escape);
    EXPECT_EQ(show_message(kit(), "Cannot Open File"), -1);
    EXPECT_EQ(show_message(kit(), "First"), -1);
    // Two boxes were shown, one after the other, and the bell count is 2.
    EXPECT_EQ(backend.bells(), 2);
    EXPECT_FALSE(screen_shows(kit().screen(), "Cannot Open File"));
}

}  // namespace
}  // namespace vigilor::ui
