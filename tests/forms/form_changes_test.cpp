// The changed flag and the save-changes check on top of it: which ways of leaving a form ask
// "Save Changes ?", the check's four results, and Escape on the question keeping the edits.
#include "tests/forms/form_fixture.h"
#include "ui/messages.h"

namespace vigilor::ui {
namespace {

using testing::FormFixture;
using testing::keys;
using testing::shows;

// Drives a three-field form with scripted keys and compares the changed count, the screen and the
// value run() returns. Keys and screen checks are queued on the backend before run() works through
// them, so a check sees the screen as the keys ahead of it left it. Leaving the form calls the
// handler given to run(); its keep_open answer sends the user back to the fields.
class FormChanges : public FormFixture {
  protected:
    // The define order numbers the fields the tests refer to: 0 text, 1 floating, 2 toggle. The
    // toggle starts at 1, so a flip shows as 0.
    std::unique_ptr<Form> small_form() {
        auto form =
            Form::create(*kit, "Cost Category", place_absolute(8), place_absolute(8), 4, 60, -1);
        FieldSpec text = testing::field_at(FieldType::text, 0, 25);
        text.max_length = 24;
        form->define(text);
        form->define(testing::field_at(FieldType::floating, 1, 15));
        form->define(testing::field_at(FieldType::toggle, 2, 3));
        form->set_text(0, "Alpha");  // set by the program: no edit
        form->set_float(1, 2.5F);
        form->set_toggle(2, 1);
        return form;
    }
};

TEST_F(FormChanges, WhichWaysOfLeavingAsk) {
    const struct {
        const char* what;
        std::vector<int> keys;  // up to the first Escape that leaves the form
        int changed;
    } cases[] = {
        {"moving only", keys({key_tab, key_down, key_shift_tab, key_up, key_right}), 0},
        {"an edit left unaltered", keys({key_enter, key_enter}), 1},
        {"an edit left with Tab", keys({key_f3, key_tab}), 1},
        {"an edit started by Insert and left with Escape", keys({key_insert}), 1},
        {"a blank typed on a toggle", keys({key_tab, key_tab, " "}), 1},
        {"two fields edited", keys({"Beta", key_enter, "3", key_enter}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        auto form = small_form();
        script(c.keys);
        // On an open text edit this one Escape both ends the edit and leaves the form, so the
        // Insert case needs no second one.
        backend->key(key_escape);
        bool asked = false;
        // Escape on the question returns to a form that still counts as changed, so the next
        // Escape asks again and N ends the run. An unchanged form closes at once and would leave
        // these keys unread.
        if (c.changed > 0) {
            backend->check([&](const Screen& s) { asked = shows(s, "Save Changes ?"); });
            backend->key(key_escape);  // back to the form
            backend->key(key_escape);  // and leave again
            backend->key('N');
        }
        const int result = form->run(ui::save_changes_check);
        EXPECT_EQ(form->changed_count(), c.changed);
        EXPECT_EQ(asked, c.changed > 0);
        EXPECT_EQ(result, c.changed > 0 ? ui::save_no : ui::save_unchanged);
        EXPECT_EQ(backend->keys_left(), 0u);
    }
}

TEST_F(FormChanges, TheChecksFourResults) {
    const struct {
        const char* what;
        std::vector<int> keys;
        int result;
    } cases[] = {
        {"nothing changed", keys({key_escape}), ui::save_unchanged},
        {"No", keys({"x", key_enter, key_escape, key_right, key_enter}), ui::save_no},
        {"Yes, where the cursor starts", keys({"x", key_enter, key_escape, key_enter}),
         ui::save_yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        auto form = small_form();
        script(c.keys);
        EXPECT_EQ(form->run(ui::save_changes_check), c.result);
        EXPECT_EQ(backend->keys_left(), 0u);
    }
}

TEST_F(FormChanges, EscapeOnTheQuestionReturnsToTheFormWithTheEdits) {
    auto form = small_form();
    // Enter takes Zeta and moves to field 1, where 12.5 is still being typed when Escape leaves;
    // the check below finds it as 12.50 with the edit closed.
    script(keys({"Zeta", key_enter, "12.5", key_escape}));
    backend->check([](const Screen& s) { EXPECT_TRUE(shows(s, "Save Changes ?")); });
    backend->key(key_escape);
    backend->check([&](const Screen& s) {
        EXPECT_FALSE(shows(s, "Save Changes ?"));
        EXPECT_TRUE(shows(s, "Cost Category"));
        EXPECT_TRUE(shows(s, "Zeta"));
        EXPECT_TRUE(shows(s, "12.50"));
        EXPECT_EQ(form->current_field(), 1);
        EXPECT_FALSE(form->editing());
    });
    std::vector<int> answers;
    script(keys({key_tab, "x", key_escape, key_enter}));
    const int result = form->run([&](Form& f) {
        answers.push_back(ui::save_changes_check(f));
        return answers.back();
    });
    EXPECT_EQ(answers, (std::vector<int>{keep_open, ui::save_yes}));
    EXPECT_EQ(result, ui::save_yes);
    EXPECT_EQ(form->text(0), "Zeta");
    EXPECT_EQ(form->floating(1), 12.5F);
    EXPECT_EQ(form->toggle(2), 0);
}

TEST_F(FormChanges, SettingValuesNeverMarks) {
    auto form = small_form();
    script(keys({"x", key_enter, key_escape, key_escape}));
    int calls = 0;
    // The first Escape brings calls to 1 and gets keep_open; the second gets 99, which run()
    // returns unaltered.
    EXPECT_EQ(form->run([&](Form& f) {
        // The program may set values while the form runs, as well as before.
        f.set_text(0, "Set");
        f.set_toggle(2, 0);
        return ++calls == 1 ? keep_open : 99;
    }),
              99);
    // Field 0 keeps the mark from the typed x although set_text replaced its value, and the toggle
    // went from 1 to 0 without gaining one.
    EXPECT_EQ(form->changed_count(), 1);
    EXPECT_TRUE(form->changed(0));
    EXPECT_FALSE(form->changed(2));
}

}  // namespace
}  // namespace vigilor::ui
