/*
 * Runs the yes/no question, the message box, the one-line input, the text viewer and the word
 * wrap, and compares what they return and draw with what is expected. A test first queues keys and
 * screen checks on the scripted backend, in the order they are to happen, and then calls the
 * dialog, which works through that queue. A check therefore sees the screen as the keys queued
 * before it have left it, and whatever a dialog needs must be queued before its call. Many tests
 * also compare the screen image from before and after, as a closed dialog gives back the cells it
 * covered.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "tests/ui/kit_fixture.h"
#include "ui/input_line.h"
#include "ui/message_box.h"
#include "ui/term/word_wrap.h"
#include "ui/text_viewer.h"
#include "ui/yes_no.h"

namespace vigilor::ui::testing {
namespace {

// One run of the question: where the cursor starts, the keys fed to it and the answer, which is 1
// for Yes, 0 for No and -1 for Escape.
struct YesNoCase {
    const char* name;
    bool cursor_on_yes;
    std::vector<int> keys;
    int answer;
};

// KitTest is a gtest test class already, so the case comes in through WithParamInterface;
// TestWithParam would bring a second Test base with it.
class YesNo : public KitTest, public ::testing::WithParamInterface<YesNoCase> {};

TEST_P(YesNo, Answers) {
    const auto& c = GetParam();
    for (int k : c.keys) backend.key(k);
    // Taken before the question opens; queueing keys draws nothing, so this is the image that must
    // be back once the answer is given.
    const auto before = kit().screen().image();
    EXPECT_EQ(ui::ask_yes_no(kit(), "Save Changes ?", c.cursor_on_yes), c.answer);
    EXPECT_EQ(kit().screen().image(), before);
}

// A letter answers without Enter and wherever the cursor stands: 'n' gives 0 with the cursor on
// Yes, 'Y' gives 1 with it on No. In the last case 'q' and F3 neither answer nor move the cursor,
// so the Enter still finds Yes. The lambda makes each case's name part of the test's name, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, YesNo,
    ::testing::Values(YesNoCase{"EnterOnYes", true, {key_enter}, 1},
                      YesNoCase{"EnterOnNo", false, {key_enter}, 0},
                      YesNoCase{"RightThenEnter", true, {key_right, key_enter}, 0},
                      YesNoCase{"RightLeftEnter", true, {key_right, key_left, key_enter}, 1},
                      YesNoCase{"Escape", true, {key_escape}, -1},
                      YesNoCase{"LetterN", true, {'n'}, 0}, YesNoCase{"LetterY", false, {'Y'}, 1},
                      YesNoCase{"OtherKeysIgnored", true, {'q', key_f3, key_enter}, 1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(KitTest, YesNoShowsTheQuestionCentredWithTheCursorOnYes) {
    backend.check([this](const Screen& s) {
        // row_of gives a negative row when the text is not on the screen. A failed ASSERT leaves
        // this lambda at once, so such a row is never used as an index, but the test itself goes
        // on.
        const int r = row_of(s, "Exit ABEND History Viewer ?");
        ASSERT_GE(r, 0);
        const int yes_row = row_of(s, " Yes ");
        ASSERT_GT(yes_row, r);
        const int col = static_cast<int>(s.row_text(yes_row).find(" Yes "));
        EXPECT_EQ(s.at(yes_row, col).attr, kit().attr(Role::highlight));
        const int text_col = static_cast<int>(s.row_text(r).find("Exit"));
        // The question is 27 characters long, so its middle lies 13 columns after its start. A
        // text centred on 80 columns starts at (80 - 27) / 2 = 26 and has its middle at 39; the
        // margin of 2 allows starts from 25 to 29.
        const int half_text = 27 / 2;
        EXPECT_NEAR(text_col + half_text, 40, 2);
    });
    backend.key(key_escape);
    ui::ask_yes_no(kit(), "Exit ABEND History Viewer ?", true);
}

// Texts of any length: the box stays on the screen and closing it gives back every cell.
TEST_F(KitTest, OverlongTextsStayInsideTheirWindows) {
    // Sixty short lines are more than the screen has rows, and the closing word of 3000 letters
    // has no blank to break at, so the text is too much both in height and in width.
    std::string text;
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\n";
    text += std::string(3000, 'w');
    const auto before = kit().screen().image();
    // One Escape for the question and one for the message box, which waits because its last
    // argument is true. The input line and the viewer get theirs just before their own calls.
    backend.keys({key_escape, key_escape});
    ui::ask_yes_no(kit(), text);
    EXPECT_EQ(kit().screen().image(), before);
    ui::message_box(kit(), std::string(200, 'T'), text, ColourSet::message, true);
    EXPECT_EQ(kit().screen().image(), before);
    InputSpec spec;
    spec.label = std::string(200, 'L');
    spec.title = std::string(200, 'T');
    // Label, title, field and text are all wider than the 80 columns, so no part of the window can
    // keep the size it asks for.
    spec.width = 500;
    std::string buffer(300, 'b');
    backend.keys({key_escape});
    ui::input_line(kit(), spec, buffer);
    EXPECT_EQ(kit().screen().image(), before);
    backend.keys({key_escape});
    std::string find_text;
    // The viewer is asked for 100 rows by 200 columns at position 70 both ways, so the place as
    // well as the size has to give way.
    view_text(kit(), find_text, text, text, 100, 200, place_absolute(70), place_absolute(70));
    EXPECT_EQ(kit().screen().image(), before);
}

TEST_F(KitTest, AltF10AsksTheExitQuestionFromAnyDialog) {
    backend.keys({key_alt_f10});
    backend.check([](const Screen& s) { EXPECT_TRUE(screen_shows(s, "Exit VIGILOR ?")); });
    // 'n' turns down the exit question, which gives control back to the inner one; Enter then
    // answers that with its cursor on No, hence 0.
    backend.keys({'n', key_enter});
    EXPECT_EQ(ui::ask_yes_no(kit(), "Inner ?", false), 0);
    // Enter alone accepts the exit question, so its cursor starts on Yes. The exception passes
    // through the inner question, which returns no answer.
    backend.keys({key_alt_f10, key_enter});
    EXPECT_THROW(ui::ask_yes_no(kit(), "Inner ?", false), ExitRequest);
}

// While the terminal is too small to show the screen, a key would act unseen: only Alt+F10
// is taken, and its exit question can be answered.
TEST_F(KitTest, TooSmallTerminalTakesNoKeyButAltF10) {
    backend.set_too_small(true);
    // The first three keys must be dropped. Had 'a' been taken, the buffer would hold it at the
    // end; had Enter or Escape been taken, the input would have returned before the exit question
    // came up.
    backend.keys({'a', key_enter, key_escape, key_alt_f10});
    backend.check([](const Screen& s) { EXPECT_TRUE(screen_shows(s, "Exit VIGILOR ?")); });
    backend.key(key_escape);  // No
    // This check also changes the state in mid-script: the terminal grows back between two keys,
    // so the 'b' and the Enter that follow are taken again.
    backend.check([this](const Screen& s) {
        EXPECT_FALSE(screen_shows(s, "Exit VIGILOR ?"));
        backend.set_too_small(false);
    });
    backend.keys({'b', key_enter});
    InputSpec spec;
    spec.label = "Name : ";
    std::string buffer;
    EXPECT_EQ(ui::input_line(kit(), spec, buffer), input_enter | input_changed);
    EXPECT_EQ(buffer, "b");
}

TEST_F(KitTest, MessageBoxWaitsForEscapeRingsAndCloses) {
    const auto before = kit().screen().image();
    backend.check([](const Screen& s) {
        EXPECT_TRUE(screen_shows(s, "<<< INFORM >>>"));
        EXPECT_TRUE(screen_shows(s, "Cannot Open File"));
        EXPECT_TRUE(screen_shows(s, "Press ESC To Continue"));
    });
    // Enter and 'x' must leave the box open. If either closed it, keys would be left over in the
    // script, which the count below would show.
    backend.keys({key_enter, 'x', key_escape});
    // A box that waited for its key gives -1, which tells it from one left standing.
    EXPECT_EQ(
        ui::message_box(kit(), "<<< INFORM >>>", "Cannot Open File\n", ColourSet::message, true),
        -1);
    EXPECT_EQ(backend.bells(), 1);
    EXPECT_EQ(backend.keys_left(), 0u);
    EXPECT_EQ(kit().screen().image(), before);
    // No message may count as open after a box that waited, or later code would take it for one
    // still on the screen.
    EXPECT_FALSE(ui::message_open(kit()));
}

TEST_F(KitTest, MessageBoxIsAcknowledgedByAClick) {
    // Mouse reports are on only while the box waits, so the terminal's text selection works
    // everywhere else.
    EXPECT_FALSE(backend.mouse_reporting());
    // Runs while the box waits for its key, the one time at which reporting must be on; the
    // expectations around the call cover the time before and after.
    backend.check([this](const Screen&) { EXPECT_TRUE(backend.mouse_reporting()); });
    backend.key(key_mouse_click);
    EXPECT_EQ(ui::message_box(kit(), "T", "text", ColourSet::message, true), -1);
    EXPECT_FALSE(backend.mouse_reporting());
}

TEST_F(KitTest, MessageBoxWithoutWaitStaysUntilTheNextOne) {
    const auto before = kit().screen().image();
    // With false as its last argument the call returns at once and rings no bell; a result other
    // than -1 says that the box is still up. No key is queued yet, so a box that waited would run
    // the script out.
    EXPECT_NE(ui::message_box(kit(), "T", "first box", ColourSet::message, false), -1);
    EXPECT_TRUE(ui::message_open(kit()));
    EXPECT_TRUE(screen_shows(kit().screen(), "first box"));
    EXPECT_EQ(backend.bells(), 0);
    // This Escape is for the second box. Opening that one takes the first away, so after a single
    // key the screen is back to its state before either box.
    backend.key(key_escape);
    ui::message_box(kit(), "T", "second box", ColourSet::message, true);
    EXPECT_FALSE(screen_shows(kit().screen(), "first box"));
    EXPECT_EQ(kit().screen().image(), before);
}

TEST_F(KitTest, MessageBoxWrapsLongTextAtWords) {
    // The text has 103 characters, more than a row of 80 can hold, so it has to be wrapped;
    // finding its beginning and its last word shows that neither end was cut off.
    const std::string text =
        "The cost category file could not be written because the disk is full; the edits of "
        "this visit are lost.";
    backend.check([](const Screen& s) {
        EXPECT_TRUE(screen_shows(s, "The cost category"));
        EXPECT_TRUE(screen_shows(s, "lost."));
        for (int r = 0; r < screen_rows; ++r)
            EXPECT_EQ(s.row_text(r).find("wri tten"), std::string::npos);
    });
    backend.key(key_escape);
    ui::message_box(kit(), "T", text, ColourSet::message, true);
}

// A text, the width to wrap it to and the lines expected from it.
struct WrapCase {
    const char* text;
    int width;
    std::vector<std::string> lines;
};

// Shown in the test's name instead of the case's bytes, which hold pointers and change from
// build to build: the text, with a '_' for every character a test name should not hold, and
// the width.
void PrintTo(const WrapCase& c, std::ostream* os) {
    // The cast matters: isalnum is undefined for a negative char, which a byte above 0x7F is where
    // char is signed. "one two three" with width 7 comes out as one_two_three_in_7.
    for (const char* p = c.text; *p; ++p)
        *os << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    *os << "_in_" << c.width;
}

// Wrapping needs no screen, so this runs without the kit.
class WordWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WordWrap, BreaksAtBlanks) {
    EXPECT_EQ(word_wrap(GetParam().text, GetParam().width), GetParam().lines) << GetParam().text;
}

// A line may fill the width exactly: "one two" is 7 long and stays whole at 7. A word longer than
// the width is cut, 10 letters at width 4 giving 4, 4 and 2. Runs of blanks shrink to one and
// those at either end go. A newline at the end adds no line, while an empty line in the middle is
// kept, and an empty text still gives one empty line.
INSTANTIATE_TEST_SUITE_P(Texts, WordWrap,
                         ::testing::Values(WrapCase{"one two three", 7, {"one two", "three"}},
                                           WrapCase{"one two three", 80, {"one two three"}},
                                           WrapCase{"abc\n", 10, {"abc"}},
                                           WrapCase{"a\nb\n\nc", 10, {"a", "b", "", "c"}},
                                           WrapCase{"abcdefghij", 4, {"abcd", "efgh", "ij"}},
                                           WrapCase{"  lead  and   gaps ", 20, {"lead and gaps"}},
                                           WrapCase{"", 10, {""}}));

// The text offered, the keys typed, the limits of the field, and then the result bits and the text
// expected afterwards. The bits are combined: Enter on a text edited down to nothing gives enter,
// changed and empty together.
struct InputCase {
    const char* name;
    std::string start;
    std::vector<int> keys;
    bool upper;
    int max_length;
    int result;
    std::string buffer;
};

class InputLine : public KitTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputLine, EditsAndReportsBits) {
    const auto& c = GetParam();
    for (int k : c.keys) backend.key(k);
    InputSpec spec;
    spec.label = "Enter History File Name : ";
    // The width counts the label too: its 26 characters leave 49 of the 75 columns for the text.
    // The length limit of 127 is separate from that, as a longer text scrolls.
    spec.width = 75;
    spec.max_length = c.max_length;
    spec.upper_case = c.upper;
    std::string buffer = c.start;
    EXPECT_EQ(ui::input_line(kit(), spec, buffer), c.result);
    EXPECT_EQ(buffer, c.buffer);
}

// The first key decides what happens to an offered text: a typed character replaces it, while
// Backspace, Left, Home or End keeps it for editing. So End then 'b' makes SYS:\AB from SYS:\A,
// and Left then 'b' makes SYS:\BA. With upper case on, a blank is stored as an underscore. Escape
// drops the edit: the buffer keeps its old text and the changed bit stays off. At the length limit
// further characters are dropped, so "abcd" with a limit of 3 leaves "abc".
INSTANTIATE_TEST_SUITE_P(
    Keys, InputLine,
    ::testing::Values(
        InputCase{"UpperCaseAndUnderscore",
                  "",
                  {'x', ' ', 'y', key_enter},
                  true,
                  127,
                  input_enter | input_changed,
                  "X_Y"},
        InputCase{"AsTyped",
                  "",
                  {'x', ' ', 'y', key_enter},
                  false,
                  127,
                  input_enter | input_changed,
                  "x y"},
        InputCase{
            "EscapeLeavesBuffer", "SYS:\\A", {'q', key_escape}, true, 127, input_escape, "SYS:\\A"},
        InputCase{"EnterUnchanged", "SYS:\\A", {key_enter}, true, 127, input_enter, "SYS:\\A"},
        InputCase{"EnterOnEmptied",
                  "AB",
                  {key_backspace, key_backspace, key_enter},
                  true,
                  127,
                  input_enter | input_changed | input_empty,
                  ""},
        InputCase{"EnterOnEmpty", "", {key_enter}, true, 127, input_enter | input_empty, ""},
        InputCase{"MaxLength",
                  "",
                  {'a', 'b', 'c', 'd', key_enter},
                  false,
                  3,
                  input_enter | input_changed,
                  "abc"},
        // 0x7F is no key code: the key decoder gives the DEL byte as Backspace.
        InputCase{"ControlCharactersRefused",
                  "",
                  {7, 'a', 0x1B - 1, 0x7F, 'b', key_enter},
                  false,
                  127,
                  input_enter | input_changed,
                  "ab"},
        InputCase{"HighCodesEntered",
                  "",
                  {0x81, key_enter},
                  true,
                  127,
                  input_enter | input_changed,
                  "\x81"},
        InputCase{"CursorMovesAndInserts",
                  "AC",
                  {key_left, 'b', key_enter},
                  true,
                  127,
                  input_enter | input_changed,
                  "ABC"},
        InputCase{"TypedFirstReplacesTheOfferedText",
                  "SYS:\\VIGILOR\\ABEND.HST",
                  {'d', ':', '\\', 'x', key_enter},
                  true,
                  127,
                  input_enter | input_changed,
                  "D:\\X"},
        InputCase{"EndFirstAppends",
                  "SYS:\\A",
                  {key_end, 'b', key_enter},
                  true,
                  127,
                  input_enter | input_changed,
                  "SYS:\\AB"},
        InputCase{"BackspaceFirstEditsTheOfferedText",
                  "SYS:\\A",
                  {key_backspace, 'b', key_enter},
                  true,
                  127,
                  input_enter | input_changed,
                  "SYS:\\B"},
        InputCase{"LeftFirstEditsTheOfferedText",
                  "SYS:\\A",
                  {key_left, 'b', key_enter},
                  true,
                  127,
                  input_enter | input_changed,
                  "SYS:\\BA"},
        InputCase{"HomeDeleteEnd",
                  "XAB",
                  {key_home, key_delete, key_end, 'c', key_enter},
                  false,
                  127,
                  input_enter | input_changed,
                  "ABc"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(KitTest, HiddenEchoStoresWhatIsTypedAndShowsNothing) {
    InputSpec spec;
    spec.title = "Enter New Password";
    spec.width = 65;
    spec.hidden = true;
    spec.upper_case = true;
    std::string buffer;
    backend.type("se");
    backend.check([](const Screen& s) {
        const int r = row_of(s, "Enter New Password");
        ASSERT_GE(r, 0);
        // The letters are looked for in upper case, since that is how they are stored and how an
        // echo would show them.
        EXPECT_EQ(s.row_text(r + 1).find('S'), std::string::npos);
        EXPECT_EQ(s.row_text(r + 1).find('E'), std::string::npos);
        EXPECT_EQ(s.cursor_row, r + 1);
        // The cursor moves although nothing is shown. The window takes 69 columns for a width of
        // 65 and starts at (80 - 69) / 2 = 5; the field begins two columns further in, and the two
        // characters typed so far put the cursor at 9.
        EXPECT_EQ(s.cursor_col, (80 - 69) / 2 + 2 + 2);
    });
    // The blank becomes an underscore in hidden input as well, as upper case is on.
    backend.type("c r");
    backend.key(key_enter);
    EXPECT_EQ(ui::input_line(kit(), spec, buffer), input_enter | input_changed);
    EXPECT_EQ(buffer, "SEC_R");
}

TEST_F(KitTest, InputShowsLabelAndScrollsALongText) {
    InputSpec spec;
    spec.label = "Path : ";
    // Less the 7 characters of the label, 10 columns are left for a text of 16. With the cursor
    // behind the text, the last 9 characters and one blank are shown.
    spec.width = 17;
    std::string buffer = "ABCDEFGHIJKLMNOP";
    backend.check([](const Screen& s) {
        EXPECT_TRUE(screen_shows(s, "Path : HIJKLMNOP "));  // room for the cursor
    });
    backend.key(key_home);
    backend.check([](const Screen& s) { EXPECT_TRUE(screen_shows(s, "Path : ABCDEFGHIJ")); });
    backend.key(key_escape);
    ui::input_line(kit(), spec, buffer);
}

// Once a text fits the field again it is shown from its first character; one exactly as wide
// as the field is shown whole, the cursor on its last character.
TEST_F(KitTest, InputScrollsBackOnceTheTextFits) {
    InputSpec spec;
    spec.label = "Path : ";
    spec.width = 17;
    std::string buffer = "ABCDEFGHIJKLMNOP";
    // Seven of the 16 characters go, leaving 9, which fit the 10 columns together with the cursor.
    // As Backspace comes first, the offered text is being edited and the 'J' typed later is added
    // to it.
    for (int i = 0; i < 7; ++i) backend.key(key_backspace);
    backend.check([](const Screen& s) {
        const int r = row_of(s, "Path : ");
        ASSERT_GE(r, 0);
        EXPECT_TRUE(screen_shows(s, "Path : ABCDEFGHI "));
        EXPECT_EQ(s.cursor_col, static_cast<int>(s.row_text(r).find("Path : ")) + 7 + 9);
    });
    backend.key('J');
    backend.check([](const Screen& s) {
        const int r = row_of(s, "Path : ");
        ASSERT_GE(r, 0);
        EXPECT_TRUE(screen_shows(s, "Path : ABCDEFGHIJ"));
        // The same column as before the 'J': the tenth character fills the last cell of the field,
        // so the cursor stays on it and does not leave the field.
        EXPECT_EQ(s.cursor_col, static_cast<int>(s.row_text(r).find("Path : ")) + 7 + 9);
    });
    backend.key(key_enter);
    ui::input_line(kit(), spec, buffer);
    EXPECT_EQ(buffer, "ABCDEFGHIJ");
}

TEST_F(KitTest, ViewerScrollsAndStopsAtTheEnds) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
    text += std::string(10, '\0');  // a zero-filled buffer ends the text
    backend.check([](const Screen& s) {
        EXPECT_TRUE(screen_shows(s, "line 0 "));
        EXPECT_TRUE(screen_shows(s, "line 13"));
        EXPECT_FALSE(screen_shows(s, "line 14"));
    });
    backend.keys({key_down, key_pgdn});
    backend.check([](const Screen& s) {
        EXPECT_TRUE(screen_shows(s, "line 15"));
        EXPECT_FALSE(screen_shows(s, "line 14"));
    });
    backend.keys({key_end, key_down});
    backend.check([](const Screen& s) {
        EXPECT_TRUE(screen_shows(s, "line 39"));
        EXPECT_TRUE(screen_shows(s, "line 26"));
        EXPECT_FALSE(screen_shows(s, "line 25"));
    });
    backend.keys({key_home, key_up});
    backend.check([](const Screen& s) { EXPECT_TRUE(screen_shows(s, "line 0 ")); });
    backend.key(key_escape);
    const auto before = kit().screen().image();
    std::string find_text;
    view_text(kit(), find_text, "ABEND Message", text, 14, 70);
    EXPECT_EQ(kit().screen().image(), before);
}

// The report viewer's 78 columns fit the screen: a report line of 78 characters shows whole
// inside the frame, without scrolling sideways.
TEST_F(KitTest, ViewerTextAreaAsWideAsAReport) {
    const std::string line = "<" + std::string(76, '=') + ">";
    backend.check([&](const Screen& s) {
        const int r = row_of(s, line);
        ASSERT_GE(r, 0);
        // The frame takes columns 0 and 79, so the 78 characters lie in columns 1 to 78 with no
        // margin to either side.
        EXPECT_EQ(s.row_text(r).find(line), 1u);
        EXPECT_EQ(s.at(r, 0).ch, 0xBA);
        EXPECT_EQ(s.at(r, 79).ch, 0xBA);
    });
    backend.key(key_escape);
    std::string find_text;
    view_text(kit(), find_text, "Report Output", line + "\r\n", 17, 78);
}

TEST_F(KitTest, BusyNoticeGoesWhenTheNextWindowOpens) {
    // Nothing here takes the notice down by hand; opening the question has to do it, and closing
    // the question must not bring it back.
    kit().show_busy();
    EXPECT_TRUE(screen_shows(kit().screen(), "Please Wait"));
    backend.check([](const Screen& s) { EXPECT_FALSE(screen_shows(s, "Please Wait")); });
    backend.key(key_escape);
    ui::ask_yes_no(kit(), "Q ?");
    EXPECT_FALSE(screen_shows(kit().screen(), "Please Wait"));
}

TEST_F(KitTest, HeaderShowsTitleVersionAndTheClock) {
    backend.set_now(762624303);  // 16:05:03 UTC on 2 March 1994
    kit().refresh();
    const std::string row = backend.shown().row_text(1);
    EXPECT_NE(row.find("Vigilor Console  v5.10"), std::string::npos);
    EXPECT_NE(row.find("Wed Mar 02, 1994  04:05:03 PM"), std::string::npos);
    backend.set_now(762624304);
    // key_none is the clock ticking, not a key: it brings the new second to the header and leaves
    // the question open for the Escape.
    backend.key(key_none);
    backend.check([](const Screen& s) { EXPECT_TRUE(screen_shows(s, "04:05:04 PM")); });
    backend.key(key_escape);
    ui::ask_yes_no(kit(), "Q ?");
}

// A window as tall as the screen covers the clock: the clock's refresh while a key is awaited
// must not write over it, and comes back when the window has closed.
TEST_F(KitTest, ClockLeavesAWindowOverItAlone) {
    std::string text;
    // Together with its frame, 23 lines make 25 rows, the full height. The first line, all 'a',
    // lands on row 1, where the header has its clock, and each line has its own letter so that a
    // wrong row would show.
    for (int i = 0; i < 23; ++i) text += std::string(76, static_cast<char>('a' + i)) + "\n";
    backend.check([](const Screen& s) {
        EXPECT_EQ(s.row_text(1).substr(2, 76), std::string(76, 'a'));
        EXPECT_EQ(s.row_text(1).find("1994"), std::string::npos);
    });
    backend.key(key_escape);
    std::string find_text;
    view_text(kit(), find_text, "Tall", text, 23, 76);
    // The question leaves row 1 free, so the clock must be seen again. This test sets no time and
    // expects the one the fixture starts with.
    backend.check([](const Screen& s) { EXPECT_TRUE(screen_shows(s, "04:05:03 PM")); });
    backend.key(key_escape);
    ui::ask_yes_no(kit(), "Q ?");
}

TEST_F(KitTest, MonochromeBackendGetsPlainColours) {
    backend.set_monochrome(true);
    for (Role r : {Role::normal, Role::highlight, Role::marked, Role::key_help}) {
        const std::uint8_t a = kit().attr(ColourSet::standard, r);
        // These are the plain, bright and reversed attributes and reversed with bright text; none
        // of them relies on a colour.
        EXPECT_TRUE(a == 0x07 || a == 0x0F || a == 0x70 || a == 0x7F) << static_cast<int>(a);
    }
}

// Without colours a field's cells must still be told from a title's or a marked row's: the
// terminal backend underlines blue on black, as a monochrome adapter does, and the fields of
// every colour set are drawn so; nothing else is.
TEST_F(KitTest, MonochromeFieldsHaveTheUnderlinedAttributeAlone) {
    backend.set_monochrome(true);
    for (ColourSet set : {ColourSet::standard, ColourSet::key_help, ColourSet::message,
                          ColourSet::pick_list, ColourSet::form}) {
        for (int r = 0; r < role_count; ++r) {
            const std::uint8_t a = kit().attr(set, static_cast<Role>(r));
            // The mask 0x77 drops the bright and blink bits and keeps the two colours, so 0x01 and
            // 0x09 both count as blue on black, while 0x07 and 0x70 do not. Comparing the two
            // truths checks both ways: an input field must match and any other role must not.
            EXPECT_EQ((a & 0x77) == 0x01, static_cast<Role>(r) == Role::input) << r;
        }
    }
}

TEST_F(KitTest, ScriptThatRunsOutFailsInsteadOfHanging) {
    // No key is queued, so the question asks for one that is not there. The exception makes a test
    // with too few keys fail at once, and tests may also use it to stop while a window is still
    // open.
    EXPECT_THROW(ui::ask_yes_no(kit(), "Q ?"), ScriptExhausted);
}

}  // namespace
}  // namespace vigilor::ui::testing
