// The fields backed by a list: the choice pop-up, the choice whose list is edited in its pop-up
// (the pager form's "Days"), and the list_box with its action handler.

#include "tests/forms/form_fixture.h"
#include "ui/list_ops.h"
#include "ui/messages.h"
#include "ui/screen_scope.h"
#include "ui/yes_no.h"

namespace vigilor::ui {
namespace {

using testing::FormFixture;
using testing::keys;
using testing::shows;

// Keeps an entry in the kit's own list while a form runs. A field's list takes the place of that
// list during its action, so the tests can tell whether the caller's list came back.
class FormLists : public FormFixture {
  protected:
    // The base builds the kit, so it has to run first. A later reset() makes a new kit without
    // "Menu entry", and a test that calls it cannot use expect_list_below_intact().
    void SetUp() override {
        FormFixture::SetUp();
        kit->list().append("Menu entry");  // the list of the screen below the form
    }

    void expect_list_below_intact() {
        ASSERT_EQ(kit->list().count(), 1);
        EXPECT_EQ(kit->list().entry_text(0), "Menu entry");
    }

    // A text field, then a list_box of pagers whose action adds, changes and deletes rows
    // through the kit's list operations.
    std::unique_ptr<Form> pager_form() {
        auto form = Form::create(*kit, "Paging Module Parameters", place_absolute(2),
                                 place_absolute(1), 17, 75, 34);
        // Fields are numbered in the order they are defined: this one is 0 and the list box is 1,
        // the index the tests pass to field_list() and changed().
        form->define(testing::field_at(FieldType::text, 0, 10));
        FieldSpec pagers = testing::field_at(FieldType::list_box, 2, 40);
        pagers.list_rows = 3;
        pagers.action = [this](int result, ListEntry* current) {
            actions.push_back(result);
            // The field's list is the kit's current list while its action runs.
            seen_rows.push_back(kit->list().count());
            if (current) {
                // Compares addresses, so the handler must be given the highlighted entry itself
                // and not a copy. It is done before the operations below, which alter the list.
                EXPECT_EQ(current, &kit->list().at(kit->list().current));
            }
            if (result == result_insert) {
                // The callback stands in for an input form: it fills in the text, and its 0 lets
                // the kit go on and add the row.
                list_add(*kit, [this](List&, std::string& text, std::int32_t&) {
                    text = next_name;
                    return 0;
                });
            } else if (result == result_enter) {
                list_modify(*kit, [](List&, std::string& text, std::int32_t&) {
                    text += " (changed)";
                    return 0;
                });
            } else if (result == result_delete) {
                list_delete(*kit, "Delete Pager ?");
            }
            // Keeps the list in edit after each operation, so it takes an Escape to get out of it.
            return keep_open;
        };
        form->define(pagers);
        return form;
    }

    // Filled by the actions and not emptied by reset(); a test that runs several cases has to
    // clear it itself.
    std::vector<int> actions;
    std::vector<int> seen_rows;
    // Read when the action runs, not when the form is built, so a test may still change it after
    // creating the form.
    std::string next_name = "Ned";
};

TEST_F(FormLists, ListBoxAddThroughTheHandlerMarksAndEscapeLeavesTheList) {
    auto form = pager_form();
    form->field_list(1).append("Zoe");
    form->field_list(1).append("Adam");  // loaded rows keep their order
    bool asked = false;
    // Insert works straight after Tab: it starts the edit and reaches the handler in one key.
    script(keys({key_tab, key_insert}));
    backend->check([&](const Screen& s) {
        EXPECT_TRUE(form->editing());
        // The field counts as changed while the list is still being edited, before Escape leaves
        // it.
        EXPECT_TRUE(form->changed(1));
        EXPECT_TRUE(shows(s, "Ned"));
    });
    backend->key(key_escape);  // leaves the list, not the form
    backend->check([&](const Screen&) {
        EXPECT_FALSE(form->editing());
        EXPECT_EQ(form->current_field(), 1);
    });
    backend->key(key_escape);
    backend->check([&](const Screen& s) { asked = shows(s, "Save Changes ?"); });
    backend->key(key_enter);
    EXPECT_EQ(form->run(ui::save_changes_check), ui::save_yes);
    EXPECT_TRUE(asked);
    EXPECT_EQ(actions, std::vector<int>{result_insert});
    // The count was taken before the add, hence 2 and not 3.
    EXPECT_EQ(seen_rows, std::vector<int>{2});
    const List& rows = form->field_list(1);
    ASSERT_EQ(rows.count(), 3);
    // The kit's add sorts the list and highlights the new row.
    EXPECT_EQ(rows.entry_text(0), "Adam");
    EXPECT_EQ(rows.entry_text(1), "Ned");
    EXPECT_EQ(rows.entry_text(2), "Zoe");
    EXPECT_EQ(rows.current, 1);
    expect_list_below_intact();
}

// Runs each key script on a new form with four rows. Every case ends in 'N' and save_no, even the
// one that only moves, because entering the list already counts as an edit and brings up the
// question.
TEST_F(FormLists, ListBoxKeys) {
    const struct {
        const char* what;
        std::vector<int> keys;  // on the list field; Escape twice follows
        std::vector<int> actions;
        std::vector<std::string> rows;
    } cases[] = {
        {"Enter changes the highlighted row",
         keys({key_f3, key_down, key_enter}),
         {result_enter},
         {"Amy", "Bob (changed)", "Cid", "Dan"}},
        {"Delete asks and removes on Yes",
         keys({key_f3, key_end, key_delete, key_enter}),
         {result_delete},
         {"Amy", "Bob", "Cid"}},
        {"Delete answered No keeps the row",
         keys({key_delete, 'N'}),
         {result_delete},
         {"Amy", "Bob", "Cid", "Dan"}},
        {"movement keys only move",
         keys({"x", key_pgdn, key_up, key_home, key_down}),
         {},
         {"Amy", "Bob", "Cid", "Dan"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The form of the previous case was destroyed at the end of its loop pass, so no form is
        // left on the kit that is replaced here.
        reset();
        actions.clear();
        auto form = pager_form();
        for (const char* name : {"Amy", "Bob", "Cid", "Dan"}) form->field_list(1).append(name);
        backend->key(key_tab);
        script(c.keys);
        script(keys({key_escape, key_escape, 'N'}));
        EXPECT_EQ(form->run(ui::save_changes_check), ui::save_no);
        EXPECT_EQ(actions, c.actions);
        // Read after the answer No, and "Bob (changed)" is still there: No decides what run()
        // returns and does not take back what was done to the rows.
        std::vector<std::string> rows;
        const ui::List& list = form->field_list(1);
        for (int i = 0; i < list.count(); ++i) rows.push_back(list.entry_text(i));
        EXPECT_EQ(rows, c.rows);
        // A key left over would mean that a question or a list closed earlier than the script
        // assumes.
        EXPECT_EQ(backend->keys_left(), 0u);
    }
}

TEST_F(FormLists, ListBoxScrollsItsRows) {
    auto form = pager_form();
    for (const char* name : {"Amy", "Bob", "Cid", "Dan", "Eve"}) form->field_list(1).append(name);
    // Data area from row 3, column 2: the list's rows 5 to 7 from column 22.
    auto rows_shown = [](const Screen& s) {
        return s.row_text(5).substr(22, 3) + s.row_text(6).substr(22, 3) +
               s.row_text(7).substr(22, 3);
    };
    script(keys({key_tab, key_f3}));
    backend->check([&](const Screen& s) { EXPECT_EQ(rows_shown(s), "AmyBobCid"); });
    script(keys({key_end}));
    // End highlights index 4 of five rows. With three in view the first one shown is 5 - 3 = 2,
    // Cid.
    backend->check([&](const Screen& s) { EXPECT_EQ(rows_shown(s), "CidDanEve"); });
    script(keys({key_escape, key_escape, 'N'}));
    form->run(ui::save_changes_check);
    EXPECT_EQ(form->field_list(1).current, 4);
}

TEST_F(FormLists, EmptyListBoxGivesOnlyInsert) {
    auto form = pager_form();
    // Enter and Delete need a row, so on an empty list they do not reach the handler. The first
    // Escape leaves the list, the second the form.
    script(keys({key_tab, key_enter, key_delete, key_escape, key_escape, 'N'}));
    EXPECT_EQ(form->run(ui::save_changes_check), ui::save_no);
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(form->changed(1));  // the list was entered: an edit of the field
}

// The same list operations as in the pager form, but run inside the pop-up of an editable choice
// field, where a pick also sets the field's value.
class DaysField : public FormLists {
  protected:
    std::unique_ptr<Form> days_form() {
        auto form = Form::create(*kit, "Pager Information", place_absolute(6), place_absolute(10),
                                 6, 55, 45);
        FieldSpec days = testing::field_at(FieldType::choice, 4, 10);
        days.list_title = "Day Of The Week";
        days.list_rows = 5;
        days.list_min_width = 20;
        days.editable = true;
        days.choices = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
        // Insert and Delete keep the pop-up open after their work. A pick with Enter is not
        // reported here: the next test picks a day and finds only result_insert recorded.
        days.action = [this](int result, ListEntry*) {
            actions.push_back(result);
            if (result == result_insert) {
                list_add(*kit, [this](List&, std::string& text, std::int32_t&) {
                    text = next_name;
                    return 0;
                });
                return keep_open;
            }
            if (result == result_delete) {
                list_delete(*kit, "Delete Day ?");
                return keep_open;
            }
            return 0;
        };
        form->define(days);
        return form;
    }
};

TEST_F(DaysField, InsertInThePopUpGoesToTheHandlerAndEnterPicks) {
    auto form = days_form();
    next_name = "Sunday";
    backend->check([](const Screen& s) { EXPECT_TRUE(shows(s, "Monday")); });
    script(keys({key_enter}));
    backend->check([](const Screen& s) { EXPECT_TRUE(shows(s, "Day Of The Week")); });
    // Insert adds Sunday and highlights it, so the Enter that follows picks it without any
    // movement. Escape then leaves the form and Enter answers Yes.
    script(keys({key_insert, key_enter, key_escape, key_enter}));
    EXPECT_EQ(form->run(ui::save_changes_check), ui::save_yes);
    EXPECT_EQ(actions, std::vector<int>{result_insert});
    const List& days = form->field_list(0);
    ASSERT_EQ(days.count(), 6);
    EXPECT_EQ(days.entry_text(5), "Sunday");  // never sorted: added at the end
    EXPECT_EQ(form->choice_text(0), "Sunday");
    expect_list_below_intact();
}

TEST_F(DaysField, DeleteInThePopUpAndEscapeKeepsTheChoice) {
    auto form = days_form();
    // Index 2 is Wednesday. Deleting Monday moves the rows up by one, so the same index stands for
    // Thursday at the end.
    form->set_choice(0, 2);
    script(keys({key_enter, key_home, key_delete}));
    backend->check([](const Screen& s) { EXPECT_TRUE(shows(s, "Delete Day ?")); });
    script(keys({key_enter, key_escape}));
    // Escape gave up the pick but not the deletion, so the field is changed.
    backend->check([&](const Screen&) { EXPECT_TRUE(form->changed(0)); });
    script(keys({key_escape, key_enter}));
    EXPECT_EQ(form->run(ui::save_changes_check), ui::save_yes);
    EXPECT_EQ(form->field_list(0).count(), 4);
    EXPECT_EQ(form->field_list(0).entry_text(0), "Tuesday");
    EXPECT_EQ(form->choice(0), 2);  // Escape: the index chosen before
    EXPECT_EQ(form->choice_text(0), "Thursday");
}

TEST_F(DaysField, EmptyDayListShowsNothingChosen) {
    auto form = days_form();
    form->field_list(0).clear();
    // No row means index -1 and an empty text, not a stale index into the cleared list.
    EXPECT_EQ(form->choice(0), -1);
    EXPECT_EQ(form->choice_text(0), "");
    script(keys({key_enter, key_delete, key_escape, key_escape, 'N'}));
    EXPECT_EQ(form->run(ui::save_changes_check), ui::save_no);
    EXPECT_TRUE(actions.empty());  // Delete needs a row
}

TEST_F(FormLists, ExitRequestInsideAnActionGivesEverythingBack) {
    // This scope is still alive at the checks, so its topic 7 must be all that remains on the help
    // stack; anything the form and the question put there has to be gone.
    ScreenScope help(*kit, {.help = 7});
    auto form = Form::create(*kit, "Unwind", place_centre, place_centre, 6, 40, 34);
    FieldSpec pagers = testing::field_at(FieldType::list_box, 0, 20);
    pagers.action = [this](int, ListEntry*) {
        // The answer is not used. The question is here to have a dialog open inside an action
        // inside a running form when the exit request is thrown.
        ask_yes_no(*kit, "Delete Pager ?");
        return keep_open;
    };
    form->define(pagers);
    form->field_list(0).append("Amy");
    // Alt+F10 in the question the action asks, then Yes to the kit's exit question.
    script(keys({key_delete, key_alt_f10, key_enter}));
    EXPECT_THROW(form->run(ui::save_changes_check), ExitRequest);
    expect_list_below_intact();
    // The form's list must have its row back as well, since the kit was working on that list when
    // the exception passed through.
    ASSERT_EQ(form->field_list(0).count(), 1);
    EXPECT_EQ(form->field_list(0).entry_text(0), "Amy");
    EXPECT_EQ(kit->help_stack(), std::vector<int>{7});
    // The form object still exists here, so the screen has to be restored by the unwinding of
    // run() and not by the form's destructor.
    EXPECT_FALSE(shows(kit->screen(), "Unwind"));
}

}  // namespace
}  // namespace vigilor::ui
