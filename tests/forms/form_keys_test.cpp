// Every key code through a form's line edit and its list box: a key that is in neither the
// field's table nor the form's or the kit's own changes nothing the form shows or keeps. And the
// list box's pages, which are the pick list's.
#include <string>

#include "platform/typed_character.h"
#include "tests/forms/form_fixture.h"
#include "tests/ui/dialog_key_codes.h"
#include "ui/key_tables.h"

namespace vigilor::ui {
namespace {

using testing::every_key_code;
using testing::FormFixture;
using testing::same_screen;

class FormKeys : public FormFixture {
  protected:
    // A text field "abc" and a list box of eight rows, three in view.
    std::unique_ptr<Form> form() {
        auto f = Form::create(*kit, "Keys", place_absolute(2), place_absolute(1), 12, 60, 0);
        text = f->define(testing::field_at(FieldType::text, 0, 10));
        f->set_text(text, "abc");
        FieldSpec rows = testing::field_at(FieldType::list_box, 2, 20);
        rows.list_rows = 3;
        rows.action = [](int, ListEntry*) { return keep_open; };
        list = f->define(rows);
        f->field_list(list).set_order(List::Order::insertion);
        for (int i = 0; i < 8; ++i) f->field_list(list).append("row " + std::to_string(i));
        f->field_list(list).current = 0;
        return f;
    }
    // Runs the form with `into` (keys that start the edit), `key`, then `after` and Escape;
    // true when `key` left the screen as it was.
    bool key_shows_nothing(const std::vector<int>& into, int key, const std::vector<int>& after,
                           const std::function<void(Form&)>& look) {
        reset();
        auto f = form();
        Screen shown, then;
        script(into);
        backend->check([&](const Screen& s) { shown = s; });
        backend->key(key);
        backend->check([&](const Screen& s) { then = s; });
        script(after);
        f->run([](Form&) { return 0; });
        look(*f);
        return same_screen(shown, then);
    }
    int text = 0, list = 0;
};

TEST_F(FormKeys, ALineInEditTakesOnlyTheKeysOfItsTables) {
    for (int key : every_key_code()) {
        if (find_key(line_edit_keys, key) || find_key(form_navigation_keys, key) ||
            find_key(kit_keys, key) || key == key_enter || key == key_escape ||
            platform::is_typed_character(key))
            continue;
        // F3 starts the edit on the value as it stands.
        const bool same = key_shows_nothing({key_f3}, key, {key_enter, key_escape}, [&](Form& f) {
            EXPECT_EQ(f.text(text), "abc") << "key " << key;
        });
        EXPECT_TRUE(same) << "key " << key << " changed the line";
    }
}

TEST_F(FormKeys, AListBoxTakesOnlyThePickListsRowsAndItsWayOut) {
    for (int key : every_key_code()) {
        const FormKey* nav = find_key(form_navigation_keys, key);
        if (find_key(pick_list_keys, key) || (nav && nav->leaves_list) || find_key(kit_keys, key))
            continue;
        // Tab onto the list box, F3 into it; Escape out of the list, then out of the form.
        const bool same =
            key_shows_nothing({key_tab, key_f3}, key, {key_escape, key_escape}, [&](Form& f) {
                EXPECT_EQ(f.field_list(list).current, 0) << "key " << key;
                EXPECT_EQ(f.field_list(list).count(), 8) << "key " << key;
            });
        EXPECT_TRUE(same) << "key " << key << " changed the list box";
    }
}

// PgDn and PgUp move the highlight and the rows in view by a page, as in a pick list: the page
// after the one in view comes into view whole.
TEST_F(FormKeys, AListBoxPagesAsAPickListDoes) {
    const struct {
        const char* name;
        std::vector<int> keys;
        int current, top;
    } cases[] = {
        {"a page down", {key_pgdn}, 3, 3},
        {"two pages down", {key_pgdn, key_pgdn}, 6, 5},
        {"past the end", {key_pgdn, key_pgdn, key_pgdn}, 7, 5},
        {"down and up again", {key_pgdn, key_pgdn, key_pgup}, 3, 2},
        {"a page up from the second row", {key_down, key_pgup}, 0, 0},
    };
    for (const auto& c : cases) {
        reset();
        auto f = form();
        script({key_tab, key_f3});
        script(c.keys);
        script({key_escape, key_escape});
        f->run([](Form&) { return 0; });
        EXPECT_EQ(f->field_list(list).current, c.current) << c.name;
        EXPECT_EQ(f->field_list(list).top, c.top) << c.name;
    }
}

}  // namespace
}  // namespace vigilor::ui
