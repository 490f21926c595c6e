/*
 * Plays scripted keys against the main menu and looks at which actions ran and what the screen
 * showed. A test first queues keys and screen checks in the backend, then calls run_main_menu,
 * which uses them up in that order. The actions handed to the menu only add a word to a shared
 * list, so its content gives both the choice and the order. A script has to end with Escape and
 * Enter, which open the exit question and accept it, for the menu to return.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/kit_fixture.h"

namespace vigilor::shell {
namespace {

using ui::testing::row_of;
using ui::testing::screen_shows;

class MainMenu : public ui::testing::KitTest {
  protected:
    // Actions that only record that they ran.
    MenuActions recording() {
        // The actions hold a pointer to the fixture, so they may be used only while the test runs.
        MenuActions a;
        a.view_history = [this] { ran.push_back("view"); };
        a.cost_categories = [this] { ran.push_back("cost"); };
        a.business_hours = [this] { ran.push_back("business"); };
        a.password = [this] { ran.push_back("password"); };
        a.paging_setup = [this] { ran.push_back("paging"); };
        return a;
    }
    std::vector<std::string> ran;
};

TEST_F(MainMenu, EachEntryRunsItsOwnActionOnly) {
    struct Case {
        int downs;
        const char* action;
    } cases[] = {{0, "view"}, {1, "cost"}, {2, "business"}, {3, "password"}, {4, "paging"}};
    for (auto c : cases) {
        // The rounds share one fixture, so the record of the round before must go. Each new menu
        // starts at its first entry, which is why downs counts from 0.
        ran.clear();
        for (int i = 0; i < c.downs; ++i) backend.key(ui::key_down);
        backend.keys({ui::key_enter, ui::key_escape, ui::key_enter});
        run_main_menu(kit(), recording());
        EXPECT_EQ(ran, std::vector<std::string>{c.action}) << c.downs;
    }
}

TEST_F(MainMenu, ShowsItsEntriesInAWindowAtRowFourColumnFour) {
    backend.check([](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, "Available Topics"));
        int first = row_of(s, "View ABEND History Database");
        // Stops the check when the entry is missing, as row -1 would make the comparisons below
        // meaningless.
        ASSERT_GE(first, 0);
        EXPECT_EQ(row_of(s, "Manage Cost Reporting Catagories"), first + 1);
        EXPECT_EQ(row_of(s, "Setup Pager Options"), first + 4);
        EXPECT_NE(s.row_text(24).find("F1-Help"), std::string::npos);
        // The window's top-left corner is row 4, column 4: the frame starts there.
        EXPECT_NE(s.at(4, 4).ch, ' ');
        // The cell left of the corner must look like the one above it, so the frame does not begin
        // a column early.
        EXPECT_EQ(s.at(4, 3).ch, s.at(3, 3).ch);
    });
    backend.keys({ui::key_escape, ui::key_enter});
    run_main_menu(kit(), recording());
    EXPECT_TRUE(ran.empty());
}

TEST_F(MainMenu, EscapeOnTheExitQuestionKeepsTheMenuAndItsHighlight) {
    // Declared outside the script because two checks share it: one fills it before the question,
    // the other compares after it.
    std::vector<std::uint8_t> attrs_before;
    backend.keys({ui::key_down, ui::key_down});
    backend.check([&](const ui::Screen& s) {
        attrs_before = s.row_attrs(row_of(s, "Define Business Hours"));
    });
    backend.key(ui::key_escape);
    backend.check(
        [](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "Exit ABEND History Viewer ?")); });
    backend.key(ui::key_escape);
    backend.check([&](const ui::Screen& s) {
        EXPECT_FALSE(screen_shows(s, "Exit ABEND History Viewer ?"));
        EXPECT_EQ(s.row_attrs(row_of(s, "Define Business Hours")), attrs_before);
    });
    backend.keys({ui::key_enter, ui::key_escape, ui::key_enter});
    run_main_menu(kit(), recording());
    // Enter after the question still works on the highlighted entry.
    EXPECT_EQ(ran, std::vector<std::string>{"business"});
}

TEST_F(MainMenu, NoOnTheExitQuestionKeepsTheMenu) {
    // Right moves the question's cursor to No.
    backend.keys({ui::key_escape, ui::key_right, ui::key_enter, ui::key_escape, ui::key_enter});
    run_main_menu(kit(), recording());
    // Had No closed the menu, the last Escape and Enter would be left unread.
    EXPECT_EQ(backend.keys_left(), 0u);
}

TEST_F(MainMenu, AnEntryHoldingTwoKeywordsRunsBothInKeywordOrder) {
    // The text names Pager, Password and View in that order, while the actions run as view,
    // password, paging.
    const std::string entry_text = "Setup Pager Password View";
    EXPECT_EQ(handle_main_menu(kit(), recording(), ui::result_enter, &entry_text), ui::keep_open);
    EXPECT_EQ(ran, (std::vector<std::string>{"view", "password", "paging"}));
}

TEST_F(MainMenu, AnActionNotBuiltYetReturnsAtOnce) {
    MenuActions none;
    backend.keys({ui::key_enter, ui::key_down, ui::key_enter, ui::key_escape, ui::key_enter});
    run_main_menu(kit(), none);
    EXPECT_EQ(backend.keys_left(), 0u);
}

TEST_F(MainMenu, TheMenuListIsRestoredAfterTheMenu) {
    // An entry put in the kit's list beforehand shows whether the menu gives back the list it
    // found.
    kit().list().append("outer");
    backend.keys({ui::key_escape, ui::key_enter});
    run_main_menu(kit(), recording());
    ASSERT_EQ(kit().list().count(), 1);
    EXPECT_EQ(kit().list().entry_text(0), "outer");
}

}  // namespace
}  // namespace vigilor::shell
