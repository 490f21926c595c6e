// The typing rules of every field type, run through a form with one field of each type.
#include <cstdio>
#include <functional>

#include "tests/forms/form_fixture.h"
#include "ui/field_date.h"
#include "ui/field_number.h"

namespace vigilor::ui {
namespace {

using testing::FormFixture;
using testing::keys;
using testing::shows;

// Scripts keys and screen checks into a backend, then runs a form that consumes them in order, and
// compares the stored values, the change marks and the text on screen. The enumerators are the
// field numbers of the form one_of_each builds, so their order must match its define() calls. Most
// tests are tables whose rows each get a reset() and a new form. A check queued between two keys
// sees the form as the earlier keys left it, and nothing happens until run() is called, so a
// script has to end with keys that leave the form.
enum : int { f_text, f_integer, f_float, f_toggle, f_time, f_choice, f_list, f_caption };

// The clock is set to 24 hours with a colon so that the expected times do not depend on a default
// format. A new field goes in at the place its enumerator has above, since callers address fields
// by those numbers.
std::unique_ptr<Form> one_of_each(Kit& kit) {
    auto form = Form::create(kit, "Every Field", place_absolute(3), place_absolute(2), 12, 70, 44);
    FieldSpec text = testing::field_at(FieldType::text, 0, 8);
    text.max_length = 10;
    text.text_case = TextCase::capitalize;
    form->define(text);
    FieldSpec integer = testing::field_at(FieldType::integer, 1, 5);
    // One character fewer than -32768 needs, which a test below uses to hold a value that could
    // not be typed.
    integer.max_chars = 5;
    form->define(integer);
    form->define(testing::field_at(FieldType::floating, 2, 15));
    form->define(testing::field_at(FieldType::toggle, 3, 3));
    form->define(testing::field_at(FieldType::time, 4, 10));
    FieldSpec choice = testing::field_at(FieldType::choice, 5, 10);
    choice.list_title = "Ports";
    choice.list_rows = 4;
    choice.list_min_width = 20;
    choice.choices = {"COM1", "COM2", "COM3", "COM4"};
    form->define(choice);
    FieldSpec list = testing::field_at(FieldType::list_box, 6, 30);
    list.list_rows = 3;
    form->define(list);
    FieldSpec caption = testing::field_at(FieldType::caption, 10, 0);
    caption.prompt = "minutes";
    form->define(caption);
    form->set_clock_format(ClockFormat{false, ':'});
    return form;
}

// The value of a field of one_of_each as a text.
std::string value_of(const Form& form, int field) {
    switch (field) {
        case f_text:
            return form.text(field);
        case f_integer:
            return std::to_string(form.integer(field));
        case f_float:
            return format_float(form.floating(field));
        case f_toggle:
            return std::to_string(form.toggle(field));
        // Written out with the second, which format_time_of_day leaves out, so that a case can
        // tell whether an edit carried the second over.
        case f_time: {
            const TimeOfDay t = form.time(field);
            char out[32];
            std::snprintf(out, sizeof out, "%02d:%02d:%02d", t.hour, t.minute, t.second);
            return out;
        }
        case f_choice:
            return form.choice_text(field);
        // The list box and the caption have no value to compare here.
        default:
            return {};
    }
}

// One row of the rules table: setup stores a starting value before the run, the keys act on the
// field, and expected is compared with what value_of returns afterwards.
struct TypingCase {
    const char* what;
    int field;
    std::function<void(Form&)> setup;
    std::vector<int> keys;  // typed once the field is current; Escape follows
    std::string expected;
};

class FormTyping : public FormFixture {};

TEST_F(FormTyping, EachTypeFollowsItsRules) {
    const auto none = [](Form&) {};
    // Capitalizing acts on a character as it is typed and is not redone later. In the cursor key
    // case "abcd" is held as "Abcd", loses d and then b to leave "Ac", and x typed at the start
    // gives "XAc", the A staying large. Deleting the A of "Abc" likewise leaves "bc". Characters
    // that break a rule are dropped one by one: "1a2-3." leaves 123, and the third decimal of
    // 12.345 is refused, not rounded.
    const TypingCase cases[] = {
        {"text capitalizes word starts, cut to its size", f_text, none,
         keys({"hello world", key_enter}), "Hello Worl"},
        {"text: a typed character replaces the value", f_text,
         [](Form& f) { f.set_text(f_text, "Acme"); }, keys({"zeta", key_enter}), "Zeta"},
        {"text: Enter edits the value as it stands", f_text,
         [](Form& f) { f.set_text(f_text, "Acme"); }, keys({key_enter, " co", key_enter}),
         "Acme Co"},
        {"text: Delete starts on an empty value", f_text,
         [](Form& f) { f.set_text(f_text, "Acme"); }, keys({key_delete, "b", key_enter}), "B"},
        {"text: cursor keys and Backspace", f_text, none,
         keys({"abcd", key_backspace, key_left, key_backspace, key_home, "x", key_enter}), "XAc"},
        {"text: Delete in edit removes under the cursor", f_text, none,
         keys({"abc", key_home, key_delete, key_enter}), "bc"},
        {"integer", f_integer, none, keys({"123", key_enter}), "123"},
        {"integer: negative", f_integer, none, keys({"-45", key_enter}), "-45"},
        {"integer: only a leading sign and digits are taken", f_integer, none,
         keys({"1a2-3.", key_enter}), "123"},
        {"integer: at most max_chars characters", f_integer, none, keys({"123456", key_enter}),
         "12345"},
        {"integer: Enter edits the value as it stands", f_integer,
         [](Form& f) { f.set_integer(f_integer, 7); }, keys({key_enter, "5", key_enter}), "75"},
        {"integer: a refused character starts no edit", f_integer,
         [](Form& f) { f.set_integer(f_integer, 7); }, keys({"x", key_enter, key_enter}), "7"},
        {"integer: an empty value is 0", f_integer, [](Form& f) { f.set_integer(f_integer, 7); },
         keys({key_delete, key_enter}), "0"},
        {"float: two decimals at most", f_float, none, keys({"12.345", key_enter}), "12.34"},
        {"float", f_float, none, keys({"-0.25", key_enter}), "-0.25"},
        {"float: seven digits before the point", f_float, none, keys({"1234567.5", key_enter}),
         "1234567.50"},
        {"toggle: a typed character switches it", f_toggle, none, keys({"x"}), "1"},
        {"toggle: twice switches it back", f_toggle, none, keys({"xy"}), "0"},
        {"toggle: a blank changes nothing", f_toggle, none, keys({" "}), "0"},
        {"toggle: a blank leaves a set box set", f_toggle,
         [](Form& f) { f.set_toggle(f_toggle, 1); }, keys({key_enter, " ", key_enter}), "1"},
        {"toggle: Enter starts and ends the edit", f_toggle, none,
         keys({key_enter, "*", key_enter}), "1"},
        {"time: hour and minute typed, the second carried", f_time,
         [](Form& f) {
             // The typed "8:05" names no second, so the 25 set here has to survive in the result.
             f.set_time(f_time, TimeOfDay{16, 39, 25});
         },
         keys({"8:05", key_enter}), "08:05:25"},
        {"time: edited as shown", f_time,
         [](Form& f) {
             // The edit opens on "16:39" with the cursor at its end, so two Backspaces take off
             // the 39 and "05" completes 16:05.
             f.set_time(f_time, TimeOfDay{16, 39, 25});
         },
         keys({key_enter, key_backspace, key_backspace, "05", key_enter}), "16:05:25"},
        {"time: four digits without a separator", f_time, none, keys({"1730", key_enter}),
         "17:30:00"},
        {"choice: Enter opens the list, Enter picks", f_choice, none,
         keys({key_enter, key_down, key_down, key_enter}), "COM3"},
        {"choice: Escape in the list keeps the choice", f_choice,
         [](Form& f) { f.set_choice(f_choice, 1); }, keys({key_enter, key_down, key_escape}),
         "COM2"},
        {"choice: a typed character opens the list", f_choice, none,
         keys({"x", key_end, key_enter}), "COM4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        auto form = one_of_each(*kit);
        c.setup(*form);
        // Tab moves one field on, so as many Tabs as the field's number reach it from field 0.
        // This works because the caption, which Tab skips, is defined last.
        for (int i = 0; i < c.field; ++i) backend->key(key_tab);
        script(c.keys);
        backend->key(key_escape);
        int checked = 0;
        // Returning 0 closes the form and becomes the result of run(). The count shows that the
        // handler is asked once: in the case with Escape inside the choice list, the first Escape
        // only closes the list and the second one leaves the form.
        const int result = form->run([&](Form&) {
            ++checked;
            return 0;
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(checked, 1);
        EXPECT_EQ(value_of(*form, c.field), c.expected);
        // The mark records that an edit took place, not that the value differs: a blank typed on
        // the toggle leaves 0 and still counts as a change. The fields passed with Tab on the way
        // must not be marked, hence the count of one.
        EXPECT_TRUE(form->changed(c.field));
        EXPECT_EQ(form->changed_count(), 1);
        // A key left over would mean that the form closed earlier than the script intended.
        EXPECT_EQ(backend->keys_left(), 0u);
    }
}

// An edit that is opened and closed without typing must keep the stored value and not read it back
// from the text shown. Reading back would lose the third decimal of 0.125 and would refuse hour
// 99.
TEST_F(FormTyping, PassingThroughAnEditKeepsTheValueExactly) {
    auto form = one_of_each(*kit);
    form->set_text(f_text, "Acme");
    form->set_integer(f_integer, -32768);          // six characters in a field typed in five
    form->set_float(f_float, 0.125F);              // shown as two decimals only
    form->set_time(f_time, TimeOfDay{99, 61, 7});  // as a damaged file may give it
    // Enter opens and ends the text edit and moves to the integer, F3 and Enter do the same there,
    // and Insert opens the float, which the first Tab ends. The second Tab passes the toggle,
    // Enter twice handles the time, and Escape leaves from the choice.
    script(keys({key_enter, key_enter, key_f3, key_enter, key_insert, key_tab, key_tab, key_enter,
                 key_enter, key_escape}));
    form->run([](Form&) { return 0; });
    EXPECT_EQ(form->text(f_text), "Acme");
    EXPECT_EQ(form->integer(f_integer), -32768);
    // Exact comparison is sound here because 0.125 is a power of two and has an exact float
    // representation.
    EXPECT_EQ(form->floating(f_float), 0.125F);
    EXPECT_EQ(form->time(f_time), (TimeOfDay{99, 61, 7}));
    EXPECT_EQ(form->changed_count(), 4);  // the toggle was passed over with Tab
}

TEST_F(FormTyping, TextCaseOptions) {
    // A word starts at the beginning or after a blank, so the n after the apostrophe in "o'neil"
    // stays small while the m after two blanks is raised. Capitalizing lowers nothing: "ABC" keeps
    // its capitals. Upper case leaves digits and the ampersand as they are.
    const struct {
        TextCase text_case;
        const char* typed;
        const char* expected;
    } cases[] = {
        {TextCase::as_typed, "mIxed case", "mIxed case"},
        {TextCase::upper, "com1 at&t", "COM1 AT&T"},
        {TextCase::capitalize, "o'neil  mc", "O'neil  Mc"},
        {TextCase::capitalize, "ABC def", "ABC Def"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        reset();
        auto form = Form::create(*kit, "Case", place_centre, place_centre, 3, 50, -1);
        FieldSpec spec = testing::field_at(FieldType::text, 0, 25);
        spec.text_case = c.text_case;
        form->define(spec);
        script(keys({c.typed, key_enter, key_escape}));
        form->run([](Form&) { return 0; });
        EXPECT_EQ(form->text(0), c.expected);
    }
}

TEST_F(FormTyping, LongTextScrollsInItsWidth) {
    auto form = Form::create(*kit, "Scroll", place_absolute(5), place_absolute(0), 3, 60, -1);
    FieldSpec spec = testing::field_at(FieldType::text, 0, 10);
    // Far more than the ten columns shown, so the width limits only the view and not what can be
    // typed.
    spec.max_length = 254;
    form->define(spec);
    form->set_text(0, "abcdefghijklmnopqrstuvwxyz");
    // Data area row 6, columns from 1; the field from column 21, ten wide.
    auto field_shown = [](const Screen& s) { return s.row_text(6).substr(21, 10); };
    // Queued before the first key, so it sees the field outside an edit, where a long text is
    // shown from its start. The lambdas hold references to locals and run only inside form->run()
    // below.
    backend->check([&](const Screen& s) { EXPECT_EQ(field_shown(s), "abcdefghij"); });
    script(keys({key_enter}));
    backend->check([&](const Screen& s) {
        // The cursor stands at position 26, after the z. Ten columns ending there begin at
        // position 17, the r, which gives nine letters and a blank for the cursor.
        EXPECT_EQ(field_shown(s), "rstuvwxyz ");  // the cursor after the end stays in view
        EXPECT_EQ(s.cursor_row, 6);
        // The last of the field's ten columns: 21 + 9.
        EXPECT_EQ(s.cursor_col, 30);
    });
    script(keys({key_home}));
    backend->check([&](const Screen& s) { EXPECT_EQ(field_shown(s), "abcdefghij"); });
    script(keys({key_end, "!", key_enter}));
    // Ending the edit drops the scroll position, so the new "!" is stored but out of view.
    backend->check([&](const Screen& s) { EXPECT_EQ(field_shown(s), "abcdefghij"); });
    script(keys({key_escape}));
    form->run([](Form&) { return 0; });
    EXPECT_EQ(form->text(0), "abcdefghijklmnopqrstuvwxyz!");
}

// What a field of a given width shows while it is edited: a text that fits again after
// deleting is shown from its start, and one as wide as the field is shown whole.
TEST_F(FormTyping, EditedTextThatFitsIsShownWhole) {
    // While the text fits, the window starts at 0 and a cursor past the last column is held on it:
    // "12345" in five columns puts it at 4. One character more and the window makes room for the
    // cursor after the end, so "abcdef" shows from position 2 as "cdef" and a blank.
    const struct {
        const char* what;
        FieldType type;
        int width;
        int max_chars;
        // The same script length can end in different windows. Fourteen letters less two leave
        // twelve, and with the cursor after them the window starts at 12 - 9 = 3, the d. Moving
        // the cursor two to the left instead keeps all fourteen, so the window starts at 4, the e,
        // and the cursor stands at 12 - 4 = 8.
        std::vector<int> keys;
        // Padded with blanks to the field's width, since the comparison covers all of its columns.
        const char* shown;
        int cursor;  // column in the field
    } cases[] = {
        {"a number as wide as its field", FieldType::integer, 5, 6, keys({"12345"}), "12345", 4},
        {"and one character less", FieldType::integer, 5, 6, keys({"12345", key_backspace}),
         "1234 ", 4},
        {"six typed in five columns", FieldType::text, 5, 6, keys({"abcdef"}), "cdef ", 4},
        {"a text as wide as its field", FieldType::text, 10, 25, keys({"abcdefghij"}), "abcdefghij",
         9},
        {"a long text shortened until it fits", FieldType::text, 10, 25,
         keys({"abcdefghijklmn", key_backspace, key_backspace, key_backspace, key_backspace,
               key_backspace}),
         "abcdefghi ", 9},
        {"a long text shortened at its start", FieldType::text, 10, 25,
         keys(
             {"abcdefghijklmn", key_home, key_delete, key_delete, key_delete, key_delete, key_end}),
         "efghijklmn", 9},
        {"still too long: the window slides back with the end", FieldType::text, 10, 25,
         keys({"abcdefghijklmn", key_backspace, key_backspace}), "defghijkl ", 9},
        {"a cursor moved back off the end fills the window", FieldType::text, 10, 25,
         keys({"abcdefghijklmn", key_left, key_left}), "efghijklmn", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        auto form = Form::create(*kit, "Window", place_absolute(5), place_absolute(0), 3, 60, -1);
        FieldSpec spec = testing::field_at(c.type, 0, c.width);
        // Both limits get the same number because the table mixes types: typing in an integer
        // field is bounded by max_chars, in a text field by max_length.
        spec.max_chars = c.max_chars;
        spec.max_length = c.max_chars;
        form->define(spec);
        script(c.keys);
        // No Enter comes before this check, so the field is still in its edit and the cursor is on
        // screen.
        backend->check([&](const Screen& s) {
            EXPECT_EQ(s.row_text(6).substr(21, static_cast<std::size_t>(c.width)), c.shown);
            EXPECT_EQ(s.cursor_row, 6);
            EXPECT_EQ(s.cursor_col, 21 + c.cursor);
        });
        script(keys({key_escape}));
        form->run([](Form&) { return 0; });
    }
}

// A number wider than its field is never shown cut: outside an edit the field is filled with
// '*', in an edit the whole number scrolls, and showing it changes nothing of the value.
TEST_F(FormTyping, NumberWiderThanItsFieldShowsStars) {
    auto form = Form::create(*kit, "Numbers", place_absolute(5), place_absolute(0), 4, 60, -1);
    FieldSpec integer = testing::field_at(FieldType::integer, 0, 5);
    // Limits typing only: set_integer below stores -32768, which needs six characters.
    integer.max_chars = 5;
    form->define(integer);
    form->define(testing::field_at(FieldType::floating, 1, 15));
    form->define(testing::field_at(FieldType::floating, 2, 15));
    form->set_integer(0, -32768);
    // The largest finite float, 39 digits before the point and so 42 characters with its two
    // decimals.
    form->set_float(1, 3.4028234e38F);
    form->set_float(2, 1234567.5F);
    auto field = [](const Screen& s, int row, std::size_t width) {
        return s.row_text(6 + row).substr(21, width);
    };
    backend->check([&](const Screen& s) {
        EXPECT_EQ(field(s, 0, 5), "*****");
        EXPECT_EQ(field(s, 1, 15), "***************");
        // Ten characters fit in fifteen columns and are shown from the left, with blanks behind.
        EXPECT_EQ(field(s, 2, 15), "1234567.50     ");
    });
    script(keys({key_enter}));
    // The cursor is after the sixth character, so the five columns start at position 2 and show
    // "2768" and a blank. Home then brings the sign back into view.
    backend->check([&](const Screen& s) { EXPECT_EQ(field(s, 0, 5), "2768 "); });
    script(keys({key_home}));
    backend->check([&](const Screen& s) { EXPECT_EQ(field(s, 0, 5), "-3276"); });
    // The first Enter ends the integer's edit and moves to the float below; the second opens that
    // one.
    script(keys({key_enter, key_enter}));
    backend->check([&](const Screen& s) {
        EXPECT_EQ(field(s, 0, 5), "*****");
        EXPECT_EQ(field(s, 1, 15), "84516925440.00 ");  // the end of 340282346638...440.00
    });
    // Enter ends the edit and moves on to field 2, Up returns to field 1, and the first digit
    // typed there replaces the old value. The fifteen digits would fit, but the nearest float with
    // its decimals takes eighteen characters, hence the stars.
    script(keys({key_enter, key_up, "999999999999999", key_enter}));
    backend->check([&](const Screen& s) {
        EXPECT_EQ(field(s, 1, 15), "***************");  // 999999986991104.00
    });
    script(keys({key_escape}));
    form->run([](Form&) { return 0; });
    EXPECT_EQ(form->integer(0), -32768);
    // The literal is rounded to float just as the typed digits are, so the two compare equal.
    EXPECT_EQ(form->floating(1), 999999999999999.0F);
    EXPECT_EQ(form->floating(2), 1234567.5F);
}

TEST_F(FormTyping, RefusedValuesStayInEditWithTheRangeMessage) {
    const struct {
        FieldType type;
        const char* typed;
        const char* message;
        // Keys that mend the refused text in place, which works only if the edit kept both text
        // and cursor. "25:00" loses its first character and becomes 5:00; "12:60" loses its last
        // two and gets 55; the lone "-" becomes -1.
        std::vector<int> repair;
        std::string expected;
    } cases[] = {
        {FieldType::integer, "9", "Enter A Number From 1 To 4", keys({key_backspace, "3"}), "3"},
        {FieldType::time, "25:00", "Enter A Time Of Day From 00:00 To 23:59",
         keys({key_home, key_delete}), "05:00"},
        {FieldType::time, "12:60", "Enter A Time Of Day",
         keys({key_backspace, key_backspace, "55"}), "12:55"},
        {FieldType::floating, "-", "Enter A Number", keys({"1"}), "-1.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        reset();
        auto form = Form::create(*kit, "Refusals", place_centre, place_centre, 3, 50, -1);
        FieldSpec spec = testing::field_at(c.type, 0, 10);
        // The range is set for each row but matters to the integer one: the float row ends with
        // -1.00, below the minimum, and is accepted.
        spec.min = 1;
        spec.max = 4;
        form->define(spec);
        // The starting value that the check during the refusal must still find.
        form->set_integer(0, 2);
        form->set_clock_format(ClockFormat{false, ':'});
        Form* f = form.get();
        script(keys({c.typed, key_enter}));
        backend->check([&](const Screen& s) {
            EXPECT_TRUE(shows(s, c.message));
            EXPECT_TRUE(shows(s, "<<< INFORM >>>"));
        });
        // Goes to the message and not to the form, which the next check finds still in its edit.
        backend->key(key_escape);  // acknowledges the message
        backend->check([&](const Screen& s) {
            EXPECT_FALSE(shows(s, c.message));
            EXPECT_TRUE(f->editing());
            EXPECT_FALSE(f->changed(0));
            EXPECT_EQ(f->integer(0), 2);  // the old value stands until one is taken
        });
        script(c.repair);
        script(keys({key_enter, key_escape}));
        form->run([](Form&) { return 0; });
        // Reads the value by the field's type, in the same text form as the expected column.
        const std::string value = c.type == FieldType::integer ? std::to_string(form->integer(0))
                                  : c.type == FieldType::time
                                      ? format_time_of_day(form->time(0), {})
                                      : format_float(form->floating(0));
        EXPECT_EQ(value, c.expected);
        EXPECT_TRUE(form->changed(0));
        // One refusal rings once; neither the repair nor the final Enter rings again.
        EXPECT_EQ(backend->bells(), 1);
    }
}

// Escape in the middle of an edit that names no day or hour ends it with the old value, without
// a message, and leaves the form: a form can always be left. A real day the form's own rule
// refuses, and every refusal on Enter, still keep the edit.
TEST_F(FormTyping, EscapeFromADayOrHourThatDoesNotExistPutsTheOldValueBack) {
    // Returning a text refuses the value with that message; nullopt accepts it. Year, month and
    // day are zero padded and in that order, so comparing the strings gives calendar order.
    const auto not_after_2025 = [](const std::string& value) -> std::optional<std::string> {
        if (value > "2025-12-31") return date_range_message(first_field_date, {2025, 12, 31});
        return std::nullopt;
    };
    const struct {
        FieldType type;
        // Rows that begin with Enter edit the stored value: the day 15 becomes 31, which June does
        // not have, and 08:30 becomes 08:75. The other rows replace the value with what they type.
        std::vector<int> keys;  // from the form's first key on
        bool left;              // Escape ended the edit and left the form
        // Null exactly in the rows where left is true; the code below uses it only in the others.
        const char* message;    // shown instead when the edit stays
    } cases[] = {
        {FieldType::date, keys({"2025-02-30", key_escape}), true, nullptr},
        {FieldType::date,
         keys({key_enter, key_end, key_backspace, key_backspace, "31", key_escape}), true, nullptr},
        {FieldType::date, keys({"1969-12-31", key_escape}), true, nullptr},
        {FieldType::date, keys({"2024-1", key_escape}), true, nullptr},
        {FieldType::date, keys({"2026-03-01", key_escape}), false,
         "Enter A Date From 1970-01-01 To 2025-12-31"},
        {FieldType::date, keys({"2025-02-30", key_enter}), false,
         "Enter A Date From 1970-01-01 To 2038-01-19"},
        {FieldType::time, keys({"25:00", key_escape}), true, nullptr},
        {FieldType::time,
         keys({key_enter, key_end, key_backspace, key_backspace, "75", key_escape}), true, nullptr},
        {FieldType::time, keys({"25:00", key_enter}), false,
         "Enter A Time Of Day From 00:00 To 23:59"},
    };
    for (const auto& c : cases) {
        // The rows have no label, so the trace gives the row's index. The subtraction needs c to
        // be a reference into the array, not a copy.
        SCOPED_TRACE(static_cast<int>(&c - cases));
        reset();
        auto form = Form::create(*kit, "Escape", place_centre, place_centre, 3, 50, -1);
        FieldSpec spec = testing::field_at(c.type, 0, 10);
        if (c.type == FieldType::date) spec.check = not_after_2025;
        form->define(spec);
        form->set_clock_format(ClockFormat{false, ':'});
        // Both values are set whatever the type, so one setup serves date and time rows; the
        // checks read the one that belongs to the type.
        form->set_text(0, "2025-06-15");
        form->set_time(0, TimeOfDay{8, 30, 0});
        Form* f = form.get();
        int leaves = 0;
        script(c.keys);
        if (!c.left) {
            backend->check([&](const Screen& s) { EXPECT_TRUE(shows(s, c.message)); });
            backend->key(key_escape);  // acknowledges the message
            backend->check([&](const Screen&) { EXPECT_TRUE(f->editing()); });
            // A value the field takes, typed over what was refused, and Escape.
            const bool date = c.type == FieldType::date;
            // Delete removes the character under the cursor, so the cursor goes to the start
            // first. Ten Deletes clear a full date and five clear "25:00".
            script(std::vector<int>(1, key_home));
            script(std::vector<int>(date ? 10 : 5, key_delete));
            script(keys({date ? "1996-01-09" : "09:45", key_escape}));
        }
        // What the exit handler shows its question over: the value the field keeps, never a
        // text the edit threw away.
        bool value_shown = false;
        // The screen has to be read inside the handler, while the form's window is still open.
        form->run([&](Form& shown) {
            ++leaves;
            const std::string value =
                c.type == FieldType::date ? shown.text(0) : format_time_of_day(shown.time(0), {});
            value_shown = shows(kit->screen(), value);
            return 0;
        });
        // Where the edit stays, the refused key must not have reached the handler: only the last
        // Escape does.
        EXPECT_EQ(leaves, 1);
        EXPECT_TRUE(value_shown);
        // Holds for the rows that got their old value back as well.
        EXPECT_TRUE(form->changed(0));
        if (c.left) {
            // Putting the old value back is silent, while a refusal rings once.
            EXPECT_EQ(backend->bells(), 0);
            if (c.type == FieldType::date) {
                EXPECT_EQ(form->text(0), "2025-06-15");
            } else {
                EXPECT_EQ(format_time_of_day(form->time(0), {}), "08:30");
            }
        } else {
            EXPECT_EQ(backend->bells(), 1);
        }
        EXPECT_EQ(backend->keys_left(), 0u);
    }
}

TEST_F(FormTyping, TimeShownAndTypedOnTheLocaleClock) {
    // The clock's first member selects twelve hours, its second the separator. Typed hours are
    // read on that clock: 12:10 with p stays hour 12, while 12:10 with a becomes hour 0. The
    // expected 25 is the second of the starting time, which the typed text never names.
    const struct {
        ClockFormat clock;
        const char* shown;
        const char* typed;
        TimeOfDay expected;
    } cases[] = {
        {{false, ':'}, "16:39", "8:05", {8, 5, 25}},
        {{false, '.'}, "16.39", "8.05", {8, 5, 25}},
        {{true, ':'}, "04:39 PM", "4:39a", {4, 39, 25}},
        {{true, ':'}, "04:39 PM", "12:10 p", {12, 10, 25}},
        {{true, ':'}, "04:39 PM", "12:10a", {0, 10, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        reset();
        auto form = Form::create(*kit, "Clock", place_absolute(5), place_absolute(0), 3, 60, -1);
        form->define(testing::field_at(FieldType::time, 1, 10));
        form->set_time(0, TimeOfDay{16, 39, 25});
        form->set_clock_format(c.clock);
        backend->check([&](const Screen& s) {
            // The field's row 1 is screen row 7, as the data area starts at row 6. The expected
            // text is padded to the field's ten columns.
            EXPECT_EQ(s.row_text(7).substr(21, 10),
                      (std::string(c.shown) + "          ").substr(0, 10));
        });
        script(keys({c.typed, key_enter, key_escape}));
        form->run([](Form&) { return 0; });
        EXPECT_EQ(form->time(0), c.expected);
    }
}

TEST_F(FormTyping, ToggleShowsCheckMark) {
    auto form = Form::create(*kit, "Days", place_absolute(5), place_absolute(0), 3, 60, -1);
    form->define(testing::field_at(FieldType::toggle, 1, 3));
    backend->check([](const Screen& s) { EXPECT_EQ(s.row_text(7).substr(21, 3), "   "); });
    script(keys({"x"}));
    // The mark stands in the middle of the three columns. The blank after \xFB also ends the
    // escape, which would otherwise take in any hex digit that followed.
    backend->check([](const Screen& s) { EXPECT_EQ(s.row_text(7).substr(21, 3), " \xFB "); });
    script(keys({key_escape}));
    form->run([](Form&) { return 0; });
    EXPECT_EQ(form->toggle(0), 1);
}

TEST_F(FormTyping, CreationFailsThroughTheKitsSeam) {
    // The injected failure is used up by one creation: the first call returns null and the same
    // call made again succeeds.
    kit->inject_alloc_failure(Kit::Alloc::form);
    EXPECT_EQ(Form::create(*kit, "Cost Category", place_absolute(8), place_absolute(8), 4, 60, -1),
              nullptr);
    EXPECT_NE(Form::create(*kit, "Cost Category", place_absolute(8), place_absolute(8), 4, 60, -1),
              nullptr);
}

}  // namespace
}  // namespace vigilor::ui
