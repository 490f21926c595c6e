// A pick list over a view of its list: only the shown entries move, type and highlight, while
// marks stay with their entries, shown or hidden, for F7, F3 and Enter; and the bottom frame's
// status and the mark's glyph.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/kit_fixture.h"
#include "ui/pick_list.h"

namespace vigilor::ui::testing {
namespace {

class ListView : public KitTest {
  protected:
    // Five entries, of which the view shows E4, E1 and E3 in that order.
    void fill_viewed() {
        fill({"E0", "E1", "E2", "E3", "E4"});
        kit().list().set_view({4, 1, 3});
    }
    std::vector<bool> marks() {
        std::vector<bool> out;
        for (const auto& e : kit().list().entries()) out.push_back(e.mark);
        return out;
    }
    PickListSpec spec() {
        PickListSpec s;
        s.title = "Viewed";
        s.rows = 5;
        s.min_width = 30;
        s.accept = result_escape | result_enter | result_f3;
        s.marking = true;
        return s;
    }
};

TEST_F(ListView, OnlyShownEntriesAreMovedThroughAndTyped) {
    fill_viewed();
    std::vector<std::string> chosen;
    backend.keys({key_enter, key_down, key_enter, key_end, key_down, key_enter, key_home, 'e', '3',
                  key_enter, 'e', '2', key_enter, key_escape});
    ui::run_pick_list(kit(), spec(), [&](int result, ListEntry*) {
        if (result != result_enter) return 0;
        chosen.push_back(kit().list().entry_text(kit().list().current));
        return keep_open;
    });
    // E2 is hidden: typing it finds the first shown entry that starts with E, and no further.
    EXPECT_EQ(chosen, (std::vector<std::string>{"E4", "E1", "E3", "E3", "E4"}));
    EXPECT_EQ(kit().list().stored_index(kit().list().current), 4);
}

TEST_F(ListView, MarksStayWithTheirEntriesShownOrHidden) {
    fill_viewed();
    kit().list().entries()[2].mark = true;  // E2, hidden
    std::vector<std::vector<bool>> seen;
    auto record = [&](int result, ListEntry*) {
        if (result == result_escape) return 0;
        seen.push_back(marks());
        return keep_open;
    };
    // F3 with a hidden mark only: the marks as they are, the highlighted entry not added.
    backend.keys({key_f3});
    // Enter: the highlighted entry alone, every mark put back afterwards.
    backend.keys({key_f5, key_enter, key_f3});
    // F7 clears the hidden mark too.
    backend.keys({key_f7, key_f3, key_escape});
    ui::run_pick_list(kit(), spec(), record);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(seen[1], (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(seen[2], (std::vector<bool>{false, false, true, false, true}));
    EXPECT_EQ(seen[3], (std::vector<bool>{false, false, false, false, true}));  // the F3 of none
    EXPECT_EQ(marks(), (std::vector<bool>(5, false)));

    // A view set again keeps the highlighted entry when it is shown, else the first shown.
    kit().list().current = 2;  // E3
    kit().list().set_view({3, 0});
    EXPECT_EQ(kit().list().current, 0);
    kit().list().set_view({0, 1});
    EXPECT_EQ(kit().list().current, 0);
    EXPECT_EQ(kit().list().entry_text(0), "E0");
    kit().list().current = 1;
    kit().list().clear_view();
    EXPECT_EQ(kit().list().count(), 5);
    EXPECT_EQ(kit().list().current, 1);
}

TEST_F(ListView, StatusInTheBottomFrameAndTheMarksGlyph) {
    fill_viewed();
    PickListSpec s = spec();
    int asked = 0;
    s.status = [&](std::size_t) { return "status " + std::to_string(++asked); };
    backend.check([](const Screen& screen) {
        const int bottom = row_of(screen, "status 1");
        ASSERT_GE(bottom, 0);
        const std::string row = screen.row_text(bottom);
        // Right-aligned, framed by blanks, before the frame's last line and corner.
        EXPECT_NE(row.find(" status 1 \xCD\xBC"), std::string::npos);
    });
    backend.keys({key_f5, key_down});
    backend.check([](const Screen& screen) {
        EXPECT_TRUE(screen_shows(screen, "status 3"));
        const int e4 = row_of(screen, "E4");
        const std::string row = screen.row_text(e4);
        EXPECT_EQ(row[row.find("E4") - 1], '\xFB');
        const std::string e1 = screen.row_text(row_of(screen, "E1"));
        EXPECT_EQ(e1[e1.find("E1") - 1], ' ');
    });
    backend.key(key_escape);
    ui::run_pick_list(kit(), s);

    // Without marking no glyph is drawn, whatever the entry's mark.
    s.marking = false;
    backend.check([](const Screen& screen) {
        const std::string row = screen.row_text(row_of(screen, "E4"));
        EXPECT_EQ(row[row.find("E4") - 1], ' ');
    });
    backend.key(key_escape);
    ui::run_pick_list(kit(), s);
}

}  // namespace
}  // namespace vigilor::ui::testing
