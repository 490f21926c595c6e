// Any key sequence, however odd, leaves a form sound: no crash or undefined behaviour under the
// sanitizers, values within their types' rules, and the kit's lists and help stack given back.
#include <random>

#include "tests/forms/form_fixture.h"
#include "ui/list_ops.h"
#include "ui/messages.h"
#include "ui/screen_scope.h"

namespace vigilor::ui {
namespace {

using testing::FormFixture;

// Queues 400 pseudo-random keys per seed in the backend, then builds a form over the same kit and
// lets run() draw on them until the handler closes the form or the script is exhausted. every_type
// supplies the form; its list actions add, change and delete entries from inside the run, so the
// keys can also reach nested dialogs. The checks afterwards read fields by number, which is their
// order of definition. They apply to both endings, so the state must also hold once an exception
// has unwound the run.
class FormRandomKeys : public FormFixture {};

// Fields are numbered as defined: text 0, integer 1, float 2, toggle 3, time 4, choices 5 and 6,
// list box 7, caption 8. Inserting one in the middle shifts the numbers the test checks. The
// actions capture kit by reference, so it must outlive the form.
std::unique_ptr<Form> every_type(Kit& kit) {
    auto form = Form::create(kit, "Random", place_centre, place_centre, 14, 70, 44);
    FieldSpec text = testing::field_at(FieldType::text, 0, 6);
    text.max_length = 12;
    text.text_case = TextCase::capitalize;
    form->define(text);
    FieldSpec integer = testing::field_at(FieldType::integer, 1, 5);
    integer.min = -50;
    integer.max = 50;
    form->define(integer);
    form->define(testing::field_at(FieldType::floating, 2, 15));
    form->define(testing::field_at(FieldType::toggle, 3, 3));
    form->define(testing::field_at(FieldType::time, 4, 10));
    FieldSpec choice = testing::field_at(FieldType::choice, 5, 10);
    choice.choices = {"COM1", "COM2", "COM3"};
    choice.list_rows = 2;
    form->define(choice);
    FieldSpec days = testing::field_at(FieldType::choice, 6, 10);
    days.editable = true;
    days.choices = {"Monday", "Friday"};
    // Enter gets keep_open here too, unlike in the list box below, whose action returns 0 for it.
    days.action = [&kit](int result, ListEntry*) {
        if (result == result_insert)
            list_add(kit, [](List&, std::string& t, std::int32_t&) {
                t = "Sunday";
                return 0;
            });
        if (result == result_delete) list_delete(kit, "Delete Day ?");
        return keep_open;
    };
    form->define(days);
    FieldSpec rows = testing::field_at(FieldType::list_box, 7, 30);
    rows.list_rows = 3;
    rows.action = [&kit](int result, ListEntry*) {
        if (result == result_insert)
            list_add(kit, [](List&, std::string& t, std::int32_t&) {
                t = "Row";
                return 0;
            });
        if (result == result_enter)
            list_modify(kit, [](List&, std::string& t, std::int32_t&) {
                t += "+";
                return 0;
            });
        if (result == result_delete) list_delete(kit, "Delete Row ?");
        return result == result_enter ? 0 : keep_open;
    };
    form->define(rows);
    FieldSpec caption = testing::field_at(FieldType::caption, 11, 0);
    form->define(caption);
    form->set_clock_format(ClockFormat{true, '.'});
    return form;
}

TEST_F(FormRandomKeys, LeaveTheFormSound) {
    const int pool[] = {
        key_tab,       key_shift_tab, key_up, key_down, key_left,      key_right,     key_enter,
        key_insert,    key_delete,    key_f3, key_home, key_end,       key_pgup,      key_pgdn,
        key_backspace, key_escape,    key_f5, key_f7,   key_ctrl_pgup, key_ctrl_pgdn, ' ',
        '0',           '9',           '-',    '.',      ':',           'a',           'P',
        'N',           'Y',           0xFB,   0x80};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        reset();
        kit->list().append("Menu entry");
        ScreenScope help(*kit, {.help = 7});
        // The seed alone fixes the key sequence, so the traced number is enough to replay a
        // failing case with the same standard library.
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
        for (int i = 0; i < 400; ++i) backend->key(pool[pick(random)]);
        auto form = every_type(*kit);
        int leaves = 0;
        try {
            // The handler keeps the form open for a while so that long sequences run.
            form->run([&](Form& f) { return ++leaves < 20 ? keep_open : f.changed_count(); });
        } catch (const ScriptExhausted&) {
            // The keys ran out inside the form or one of its dialogs.
        }
        EXPECT_GE(form->integer(1), -50);
        EXPECT_LE(form->integer(1), 50);
        EXPECT_LE(form->text(0).size(), 12u);
        EXPECT_LE(form->toggle(3), 1);
        EXPECT_GE(form->time(4).hour, 0);
        EXPECT_LE(form->time(4).hour, 23);
        EXPECT_LE(form->time(4).minute, 59);
        EXPECT_GE(form->choice(5), 0);
        // Fields 0 to 7 can change; the ninth, the caption, takes no input.
        EXPECT_LE(form->changed_count(), 8);
        // Stops the test on a mismatch, because the next line needs an entry to read.
        ASSERT_EQ(kit->list().count(), 1);
        EXPECT_EQ(kit->list().entry_text(0), "Menu entry");
        // The scope is still alive here, so its topic must be on top again, with nothing of the
        // form's left above it.
        EXPECT_EQ(kit->help_stack().back(), 7);
    }
}

}  // namespace
}  // namespace vigilor::ui
