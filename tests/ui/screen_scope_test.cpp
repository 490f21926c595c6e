/*
 * Opens a ScreenScope over a kit that already has a list, changes what the scope set up, and
 * checks after its end that the kit is as before. The scope's destructor does the giving back, so
 * a plain return and an exception must leave the same state. A list may be a fresh one that goes
 * with the scope or one the caller owns and keeps.
 */
#include "ui/screen_scope.h"

#include <gtest/gtest.h>

#include "tests/ui/kit_fixture.h"
#include "ui/yes_no.h"

namespace vigilor::ui::testing {
namespace {

// What a screen sets up is given back however it ends: by returning, or by the exit request
// unwinding through it.
TEST_F(KitTest, ScreenScopeGivesEverythingBackOnEveryWayOut) {
    fill({"below"});
    kit().list().current = 0;
    for (bool exit_request : {false, true}) {
        SCOPED_TRACE(exit_request ? "exit request" : "return");
        // This is a copy, so the topic the scope adds does not show in it.
        const auto help_before = kit().help_stack();
        bool unwound = false;
        try {
            ScreenScope scope(kit(), {.help = 3,
                                      .fresh_list = true,
                                      .key_help = KeyHelp::report,
                                      .colour_set = ColourSet::message});
            EXPECT_TRUE(kit().list().empty());
            kit().list().append("inner");
            EXPECT_EQ(kit().help_stack().size(), help_before.size() + 1);
            scope.set_help(4);  // a new topic in place of the old, not on top of it
            EXPECT_EQ(kit().help_stack().size(), help_before.size() + 1);
            EXPECT_EQ(kit().screen().row_text(24).find("F3-Report"), 30u);
            EXPECT_EQ(kit().colour_set(), ColourSet::message);
            if (exit_request) {
                // Alt-F10 followed by 'y' makes ask_yes_no throw ExitRequest, which leaves the
                // block through the scope's destructor before the catch is reached.
                backend.keys({key_alt_f10, 'y'});
                ui::ask_yes_no(kit(), "Q ?");
            }
        } catch (const ExitRequest&) {
            unwound = true;
        }
        EXPECT_EQ(unwound, exit_request);
        EXPECT_EQ(kit().help_stack(), help_before);
        ASSERT_EQ(kit().list().count(), 1);
        EXPECT_EQ(kit().list().entry_text(0), "below");
        EXPECT_EQ(kit().list().current, 0);
        EXPECT_EQ(kit().key_help(), KeyHelp::plain);
        EXPECT_EQ(kit().screen().row_text(24).find("F3-Report"), std::string::npos);
        EXPECT_EQ(kit().screen().row_text(24).find("ESC-Exit"), 68u);
        EXPECT_EQ(kit().colour_set(), ColourSet::standard);
    }
}

TEST_F(KitTest, ScreenScopeLendsAScreensOwnListToTheKit) {
    fill({"below"});
    // The scope is given a pointer, so the list is declared outside the block and outlives it.
    List own;
    own.append("own");
    {
        ScreenScope scope(kit(), {.own_list = &own});
        ASSERT_EQ(kit().list().count(), 1);
        EXPECT_EQ(kit().list().entry_text(0), "own");
        kit().list().append("added");
    }
    // \"added\" went in through the kit and is found here, so the kit worked on this very list and
    // not on a copy.
    EXPECT_EQ(own.count(), 2);
    ASSERT_EQ(kit().list().count(), 1);
    EXPECT_EQ(kit().list().entry_text(0), "below");
}

}  // namespace
}  // namespace vigilor::ui::testing
