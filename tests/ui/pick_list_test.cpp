/*
 * Runs pick lists against scripted keys and compares the returned result, the highlighted entry,
 * the marks and the drawn cells. Entries go into the kit's current list first, then the script is
 * queued, and run_pick_list uses it up until an accepted key or the handler ends the list. The
 * list outlives the run, so highlight, top and marks can be read afterwards and carry over into a
 * second run. The last tests nest ScreenScopes to see that a covered list comes back when the
 * scope above it ends.
 */
#include "ui/pick_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/kit_fixture.h"
#include "ui/screen_scope.h"

namespace vigilor::ui::testing {
namespace {

// The first letters matter to the type-ahead cases: V, M, D, S, S. The last two entries share
// \"Set\" and part only at the fourth character, a blank against 'u'.
const std::initializer_list<const char*> menu = {
    "View ABEND History Database", "Manage Cost Reporting Catagories", "Define Business Hours",
    "Set Vigilor Unload Password", "Setup Pager Options"};

// The geometry test depends on these numbers: 36 columns of text and 6 of frame and margins make a
// window 42 wide, and 5 rows with 4 more make it 9 high.
PickListSpec menu_spec() {
    PickListSpec spec;
    spec.title = "Available Topics";
    spec.centre_row = 9;
    spec.centre_col = 25;
    spec.rows = 5;
    spec.min_width = 35;
    spec.text_width = 36;
    return spec;
}

// One scripted run: the keys must end with one that the accept mask lets through, or the list
// would go on asking after the script is used up.
struct MoveCase {
    const char* name;
    std::vector<int> keys;
    int rows;
    int accept;
    int result;   // what run_pick_list returns
    int current;  // highlighted entry afterwards
};

class PickListMoves : public KitTest, public ::testing::WithParamInterface<MoveCase> {};

// Fills the current list with rows whose texts it makes when they are asked for, no more of
// each than the head asked for: a row drawn from less than its whole text shows cut.
void fill_made(List& list, std::initializer_list<const char*> texts) {
    const std::vector<std::string> kept(texts.begin(), texts.end());
    // The entries stay empty and serve for the count alone; what is drawn comes from the function
    // set below.
    for (std::size_t i = 0; i < kept.size(); ++i) list.append({});
    // The function captures its own copy of the texts, since it is called long after this helper
    // has returned. It appends to out, and the closing 40 is the width the list is told to expect.
    list.set_row_text(
        [kept](std::size_t i, std::string& out, std::size_t head) {
            out += std::string_view(kept.at(i)).substr(0, head);
        },
        40);
}

// Each case with the texts kept in the entries and with the texts made when asked for.
TEST_P(PickListMoves, EndsWithResultAndHighlight) {
    const MoveCase& c = GetParam();
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "rows made when shown" : "texts kept");
        kit().list().clear();
        if (made)
            fill_made(kit().list(), menu);
        else
            fill(menu);
        // The first pass leaves its highlight and scroll position behind, so both are set back
        // before the second pass plays the same keys.
        kit().list().current = 0;
        kit().list().top = 0;
        for (int k : c.keys) backend.key(k);
        PickListSpec spec = menu_spec();
        spec.rows = c.rows;
        spec.accept = c.accept;
        EXPECT_EQ(ui::run_pick_list(kit(), spec), c.result);
        EXPECT_EQ(kit().list().current, c.current);
    }
}

// Results are bits, so accept is a mask: a Tab or Insert whose bit is missing is ignored and the
// list stays open.
constexpr int esc_enter = result_escape | result_enter;
// Paging moves by the visible rows: with 3 rows PgDn goes from 0 to 3, and PgUp from 4 to 1. Typed
// letters build up a prefix: S finds entry 3, and Setu goes on to 4. When the longer prefix
// matches nothing, the last letter starts a new one, so S then m ends on entry 1. A letter that
// fits no entry leaves the highlight where it was.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickListMoves,
    ::testing::Values(
        MoveCase{"EnterOnFirst", {key_enter}, 5, esc_enter, result_enter, 0},
        MoveCase{"DownTwice", {key_down, key_down, key_enter}, 5, esc_enter, result_enter, 2},
        MoveCase{"UpStopsAtFirst", {key_up, key_enter}, 5, esc_enter, result_enter, 0},
        MoveCase{"DownStopsAtLast", {key_end, key_down, key_enter}, 5, esc_enter, result_enter, 4},
        MoveCase{
            "HomeAfterEnd", {key_ctrl_pgdn, key_home, key_enter}, 5, esc_enter, result_enter, 0},
        MoveCase{"CtrlPgUp", {key_end, key_ctrl_pgup, key_enter}, 5, esc_enter, result_enter, 0},
        MoveCase{"PgDnByVisibleRows", {key_pgdn, key_enter}, 3, esc_enter, result_enter, 3},
        MoveCase{
            "PgUpByVisibleRows", {key_end, key_pgup, key_enter}, 3, esc_enter, result_enter, 1},
        MoveCase{"EscapeKeepsHighlight", {key_down, key_escape}, 5, esc_enter, result_escape, 1},
        MoveCase{"UnacceptedInsertIgnored",
                 {key_insert, key_tab, key_escape},
                 5,
                 esc_enter,
                 result_escape,
                 0},
        MoveCase{"AcceptedTab", {key_down, key_tab}, 5, result_tab | esc_enter, result_tab, 1},
        MoveCase{"AcceptedDelete", {key_delete}, 5, result_delete | esc_enter, result_delete, 0},
        MoveCase{"TypeAheadIgnoresCase", {'d', key_enter}, 5, esc_enter, result_enter, 2},
        MoveCase{
            "TypeAheadExtends", {'S', 'e', 't', 'u', key_enter}, 5, esc_enter, result_enter, 4},
        MoveCase{"TypeAheadRestartsOnMiss", {'S', 'm', key_enter}, 5, esc_enter, result_enter, 1},
        MoveCase{
            "TypeAheadNoMatchStays", {key_down, 'x', key_enter}, 5, esc_enter, result_enter, 1},
        MoveCase{
            "TypeAheadResetByMove", {'S', key_up, 'S', key_enter}, 5, esc_enter, result_enter, 3}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(KitTest, MenuGeometryIsNineByFortyTwoAtRowFourColumnFour) {
    fill(menu);
    // A check runs when the list comes to ask for its next key, so it sees the finished frame;
    // queued after the Escape it would come too late.
    backend.check([](const Screen& s) {
        // The four codes are the double-line corners of code page 437, at rows 4 and 12 and
        // columns 4 and 45, which makes 9 rows by 42 columns.
        EXPECT_EQ(s.at(4, 4).ch, 0xC9);
        EXPECT_EQ(s.at(4, 45).ch, 0xBB);
        EXPECT_EQ(s.at(12, 4).ch, 0xC8);
        EXPECT_EQ(s.at(12, 45).ch, 0xBC);
        EXPECT_NE(s.row_text(4).find("Available Topics"), std::string::npos);
        EXPECT_EQ(row_of(s, "View ABEND History Database"), 6);
        EXPECT_EQ(row_of(s, "Setup Pager Options"), 10);
    });
    backend.key(key_escape);
    ui::run_pick_list(kit(), menu_spec());
}

TEST_F(KitTest, ClosingRestoresWhatTheWindowCovered) {
    fill(menu);
    // The picture is taken after fill, which changes the list, and before the window opens;
    // characters and attributes are both compared.
    const auto before = kit().screen().image();
    backend.key(key_escape);
    ui::run_pick_list(kit(), menu_spec());
    EXPECT_EQ(kit().screen().image(), before);
}

TEST_F(KitTest, WindowWidensToItsLongestEntry) {
    kit().list().append(std::string(60, 'x'));
    PickListSpec spec;
    // The minimum of 20 is far below the 60 characters of the entry, so the entry has to decide
    // the width.
    spec.min_width = 20;
    backend.check([](const Screen& s) {
        EXPECT_NE(s.row_text(row_of(s, std::string(60, 'x'))).find(std::string(60, 'x')),
                  std::string::npos);
    });
    backend.key(key_escape);
    ui::run_pick_list(kit(), spec);
}

// A list of made rows: the window is as wide as the widest row it was told of, and a frame makes
// the texts of the rows it shows, not of every entry.
TEST_F(KitTest, MadeRowsAreMadeForTheRowsShown) {
    List& list = kit().list();
    int made = 0;
    for (int i = 0; i < 1000; ++i) list.append({});
    list.set_row_text(
        [&made](std::size_t i, std::string& out, std::size_t) {
            ++made;
            out += "row " + std::to_string(i);
        },
        60);
    // The list starts with its top at 0 and has to scroll down to the highlight. With 10 rows,
    // entry 500 becomes the last one shown and 491 the first.
    list.current = 500;
    PickListSpec spec;
    spec.rows = 10;
    backend.check([](const Screen& s) {
        EXPECT_TRUE(screen_shows(s, "row 500"));
        EXPECT_TRUE(screen_shows(s, "row 491"));
        EXPECT_FALSE(screen_shows(s, "row 490"));
        EXPECT_FALSE(screen_shows(s, "row 501"));
        const int row = row_of(s, "row 500");
        // The frame's edges stand around the 60 columns of text and their margins.
        const std::string text = s.row_text(row);
        // Edges 65 columns apart leave 64 between them: the 60 of text and 4 of margin.
        EXPECT_EQ(text.rfind('\xBA'), text.find('\xBA') + 65) << text;
    });
    backend.key(key_escape);
    ui::run_pick_list(kit(), spec);
    // One frame of 10 rows is drawn before Escape, so measuring the width or drawing must not ask
    // for a single text beyond those.
    EXPECT_LE(made, 10);
}

TEST_F(KitTest, HandlerKeepsListOpenUntilItReturnsOtherThanMinusOne) {
    fill(menu);
    std::vector<std::pair<int, std::string>> calls;
    backend.keys({key_enter, key_down, key_enter, key_escape});
    const int r = ui::run_pick_list(kit(), menu_spec(), [&](int result, ListEntry* e) {
        calls.emplace_back(result, e ? kit().list().entry_text(kit().list().current) : "");
        // Escape reaches the handler like other accepted keys, and it is the handler's 7, not
        // result_escape, that run_pick_list returns.
        return result == result_escape ? 7 : keep_open;
    });
    EXPECT_EQ(r, 7);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (std::pair<int, std::string>{result_enter, "View ABEND History Database"}));
    EXPECT_EQ(calls[1].second, "Manage Cost Reporting Catagories");
    EXPECT_EQ(calls[2].first, result_escape);
}

// Enter, Delete and F3 act on an entry and are dropped when there is none, while Insert and Escape
// still arrive, with a null entry.
TEST_F(KitTest, EmptyListDeliversInsertButNotEntryResults) {
    std::vector<int> seen;
    backend.keys({key_enter, key_delete, key_f3, key_insert, key_escape});
    PickListSpec spec;
    // All five keys are accepted here, so the three that go missing do so because the list is
    // empty and not because of the mask.
    spec.accept = result_escape | result_enter | result_delete | result_f3 | result_insert;
    ui::run_pick_list(kit(), spec, [&](int result, ListEntry* e) {
        EXPECT_EQ(e, nullptr);
        seen.push_back(result);
        return result == result_escape ? 0 : keep_open;
    });
    EXPECT_EQ(seen, (std::vector<int>{result_insert, result_escape}));
}

// Marking as the history browser relies on it.
class PickListMarking : public KitTest {
  protected:
    void SetUp() override { fill({"a0", "a1", "a2", "a3"}); }
    PickListSpec spec() {
        PickListSpec s;
        s.accept = result_escape | result_enter | result_f3;
        s.marking = true;
        return s;
    }
    std::vector<bool> marks() {
        std::vector<bool> m;
        for (const auto& e : kit().list().entries()) m.push_back(e.mark);
        return m;
    }
    // Runs the list and records the marks the handler saw at each F3 or Enter.
    std::vector<std::vector<bool>> run() {
        std::vector<std::vector<bool>> seen;
        ui::run_pick_list(kit(), spec(), [&](int result, ListEntry*) {
            // Returning 0 ends the list. F3 and Enter keep it open, so a script for run must
            // finish with Escape.
            if (result == result_escape) return 0;
            // The marks are copied during the call, because the list may change them for the
            // handler and put them back once it returns.
            seen.push_back(marks());
            return keep_open;
        });
        return seen;
    }
};

TEST_F(PickListMarking, F5TogglesWithoutMovingAndF7ClearsAll) {
    // F5 marks a0, two moves down lead to a2, and F5 marks that. Enter finds a2 still highlighted,
    // so marking did not move it.
    backend.keys({key_f5, key_down, key_down, key_f5, key_enter});
    // The second F5 on a2 takes its mark away again, which leaves a0 alone marked.
    backend.keys({key_f5, key_escape});
    ui::run_pick_list(kit(), spec(), [&](int result, ListEntry* e) {
        if (result == result_enter) {
            EXPECT_NE(e, nullptr);
            EXPECT_EQ(kit().list().entry_text(kit().list().current), "a2");
        }
        return result == result_escape ? 0 : keep_open;
    });
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false, false}));
    // The highlight is still on a2 from the run before, so F5 marks a second entry and F7 has two
    // marks to clear.
    backend.keys({key_f5, key_f7, key_escape});
    ui::run_pick_list(kit(), spec(), [](int, ListEntry*) { return 0; });
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(PickListMarking, F5WithoutMarkingDoesNothing) {
    backend.keys({key_f5, key_escape});
    PickListSpec s = spec();
    s.marking = false;
    ui::run_pick_list(kit(), s);
    EXPECT_FALSE(kit().list().at(0).mark);
}

TEST_F(PickListMarking, F3WithMarksSeesThemAsSet) {
    // The marks go on a0 and a2, and F3 is pressed on a3. Since marks exist, the highlighted a3 is
    // not added to them.
    backend.keys({key_f5, key_down, key_down, key_f5, key_down, key_f3, key_escape});
    const auto seen = run();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, true, false}));
}

// With no mark set, F3 lends one to the highlighted entry, here a1, so the handler can go by marks
// alone; it is gone again after the call.
TEST_F(PickListMarking, F3WithoutMarksCoversTheHighlightedEntryForTheCall) {
    backend.keys({key_down, key_f3, key_escape});
    const auto seen = run();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(PickListMarking, EnterSetsMarksAsideAndPutsThemBack) {
    // a0 and a1 are marked and Enter is pressed on a3: the handler sees a3 alone, and the first
    // two marks are back afterwards.
    backend.keys({key_f5, key_down, key_f5, key_down, key_down, key_enter, key_escape});
    const auto seen = run();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false, false}));
}

TEST_F(PickListMarking, MarkedRowsUseTheirColours) {
    backend.keys({key_f5, key_down});
    backend.check([this](const Screen& s) {
        const int r = row_of(s, "a0");
        // A row's text has one byte per cell, so the offset of the text is also its screen column,
        // and the colour is read on the text itself and not on the margin.
        const int c = static_cast<int>(s.row_text(r).find("a0"));
        EXPECT_EQ(s.at(r, c).attr, kit().attr(ColourSet::pick_list, Role::marked));
        const int r1 = row_of(s, "a1");
        EXPECT_EQ(s.at(r1, c).attr, kit().attr(ColourSet::pick_list, Role::highlight));
    });
    backend.keys({key_up});
    backend.check([this](const Screen& s) {
        const int r = row_of(s, "a0");
        const int c = static_cast<int>(s.row_text(r).find("a0"));
        EXPECT_EQ(s.at(r, c).attr, kit().attr(ColourSet::pick_list, Role::marked_highlight));
    });
    backend.key(key_escape);
    ui::run_pick_list(kit(), spec());
}

TEST_F(PickListMarking, ScrollsToKeepTheHighlightVisible) {
    // With the four entries from SetUp this makes 30, numbered 0 to 29.
    for (int i = 4; i < 30; ++i) kit().list().append("row " + std::to_string(i));
    PickListSpec s = spec();
    s.rows = 10;
    backend.keys({key_ctrl_pgdn});
    backend.check([](const Screen& sc) {
        EXPECT_TRUE(screen_shows(sc, "row 29"));
        EXPECT_FALSE(screen_shows(sc, "a0"));
    });
    backend.key(key_escape);
    ui::run_pick_list(kit(), s);
    EXPECT_EQ(kit().list().current, 29);
    // The list scrolls just far enough: 29 as the last of 10 rows puts the top at 20.
    EXPECT_EQ(kit().list().top, 20);
}

TEST_F(KitTest, ListStackGivesEveryScreenItsListBack) {
    fill({"m0", "m1", "m2"});
    kit().list().current = 2;
    kit().list().at(1).mark = true;
    {
        // A fresh list starts empty and sorted, whatever the covered list held. The inner scope
        // hides this one in turn, and its end must bring back \"inner\" and not the outermost
        // entries.
        ScreenScope outer(kit(), {.fresh_list = true});
        EXPECT_TRUE(kit().list().empty());
        EXPECT_EQ(kit().list().order(), List::Order::sorted);
        kit().list().append("inner");
        { ScreenScope inner(kit(), {.fresh_list = true}); }
        EXPECT_EQ(kit().list().entry_text(0), "inner");
    }
    ASSERT_EQ(kit().list().count(), 3);
    EXPECT_EQ(kit().list().current, 2);
    EXPECT_TRUE(kit().list().at(1).mark);
}

// Twelve scopes cover twelve lists, the base and levels 0 to 10, one more than is kept. The
// oldest, the base, is the one given up, so the loop checks eleven returns and stops at level 0.
TEST_F(KitTest, ListStackKeepsTheNewestElevenSaved) {
    kit().list().append("base");
    std::vector<std::unique_ptr<ScreenScope>> scopes;
    for (int i = 0; i < 12; ++i) {
        scopes.push_back(std::make_unique<ScreenScope>(kit(), ScreenSetup{.fresh_list = true}));
        kit().list().append("level " + std::to_string(i));
    }
    for (int i = 10; i >= 0; --i) {
        // Scopes have to end newest first, which pop_back ensures; the first one closed uncovers
        // level 10.
        scopes.pop_back();
        EXPECT_EQ(kit().list().entry_text(0), "level " + std::to_string(i));
    }
}

}  // namespace
}  // namespace vigilor::ui::testing
