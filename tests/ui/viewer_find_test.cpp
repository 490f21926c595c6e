// Find in the text viewer: F2 or '/' asks, F8 or 'n' goes on; matches ignore the case of
// letters, code page 437's accented pairs included, and are scrolled into view and highlighted.
#include <gtest/gtest.h>

#include "tests/ui/kit_fixture.h"
#include "ui/text_viewer.h"

namespace vigilor::ui::testing {
namespace {

class ViewerFind : public KitTest {
  protected:
    // 40 lines; lines 5, 25 and 31 hold a fault, line 31 far to the right.
    static std::string text() {
        std::string t;
        for (int i = 0; i < 40; ++i) {
            std::string line = "line " + std::to_string(i);
            if (i == 5) line += " Page Fault";
            if (i == 25) line += " M\x9ALLER PAGE FAULT";
            if (i == 31) line += std::string(100, '.') + "fault";
            t += line + "\r\n";
        }
        return t;
    }
    // The first visible line of the viewer and the text of the highlighted cells.
    static std::string first_line(const Screen& s) {
        const int r = row_of(s, "line ");
        if (r < 0) return {};
        const std::string row = s.row_text(r);
        return row.substr(row.find("line "), 8);
    }
    static std::string highlighted(const Screen& s, std::uint8_t highlight) {
        std::string out;
        for (int r = 3; r < 24; ++r)
            for (int c = 0; c < 80; ++c)
                if (s.at(r, c).attr == highlight) out += static_cast<char>(s.at(r, c).ch);
        return out;
    }
    void view() { view_text(kit(), find_text, "Report Output", text(), 14, 70); }
    std::uint8_t highlight() { return kit().attr(Role::highlight); }
    std::string find_text;
};

TEST_F(ViewerFind, FindsOnAndWrapsWithBothKeys) {
    const std::uint8_t n = highlight();
    backend.key(key_f2);
    backend.check([](const Screen& s) { EXPECT_TRUE(screen_shows(s, "Find : ")); });
    backend.type("fault").key(key_enter);
    // Line 5 is on the first page already: nothing scrolls.
    backend.check([n](const Screen& s) {
        EXPECT_EQ(first_line(s), "line 0  ");
        EXPECT_EQ(highlighted(s, n), "Fault");
        EXPECT_TRUE(screen_shows(s, " 1/40 "));
    });
    backend.key(key_f8);
    backend.check([n](const Screen& s) {
        EXPECT_EQ(first_line(s), "line 25 ");
        EXPECT_EQ(highlighted(s, n), "FAULT");
        EXPECT_TRUE(screen_shows(s, " 26/40 "));
    });
    // Far to the right: the view moves sideways until the match shows.
    backend.key('n');
    backend.check([n](const Screen& s) {
        EXPECT_EQ(highlighted(s, n), "fault");
        EXPECT_FALSE(screen_shows(s, "line 26"));
    });
    // Past the end, back to the first, which is scrolled to the top.
    backend.key('n');
    backend.check([n](const Screen& s) {
        EXPECT_TRUE(screen_shows(s, " 6/40 "));
        EXPECT_EQ(highlighted(s, n), "Fault");
    });
    backend.key(key_escape);
    view();
    EXPECT_EQ(find_text, "fault");
}

TEST_F(ViewerFind, IgnoresTheCaseOfAccentedLettersToo) {
    const std::uint8_t n = highlight();
    // 'm', 'ü', 'l' ... as code page 437 types them.
    backend.key('/').type("m\x81ller").key(key_enter);
    backend.check([n](const Screen& s) {
        EXPECT_EQ(first_line(s), "line 25 ");
        EXPECT_EQ(highlighted(s, n), "M\x9ALLER");
    });
    backend.key(key_escape);
    view();
}

TEST_F(ViewerFind, NothingFoundOrNothingAskedLeavesTheView) {
    backend.keys({key_pgdn, key_f2}).type("zebra").key(key_enter);
    backend.check([](const Screen& s) {
        EXPECT_TRUE(screen_shows(s, "Text Not Found"));
        EXPECT_TRUE(screen_shows(s, "<<< INFORM >>>"));
    });
    backend.key(key_escape);  // acknowledges the message
    backend.check([](const Screen& s) { EXPECT_EQ(first_line(s), "line 14 "); });
    // The prompt offers the last text; Escape there changes nothing, and an emptied text finds
    // nothing either.
    backend.key('/');
    backend.check([](const Screen& s) { EXPECT_TRUE(screen_shows(s, "Find : zebra")); });
    backend.keys({key_escape, '/', key_end, key_backspace, key_backspace, key_backspace,
                  key_backspace, key_backspace, key_enter});
    backend.check([](const Screen& s) {
        EXPECT_EQ(first_line(s), "line 14 ");
        EXPECT_FALSE(screen_shows(s, "Text Not Found"));
    });
    backend.key(key_escape);
    view();
    EXPECT_EQ(find_text, "zebra");
    EXPECT_EQ(backend.bells(), 1);
}

}  // namespace
}  // namespace vigilor::ui::testing
