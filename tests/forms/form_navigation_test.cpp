// Links between fields: the defaults (definition order without wrapping, position for the
// arrows), explicit links, the keys that follow them, and the help topic of the current field.
#include "tests/forms/form_fixture.h"
#include "ui/screen_scope.h"

namespace vigilor::ui {
namespace {

using testing::FormFixture;
using testing::keys;

class FormNavigation : public FormFixture {
  protected:
    // A(0,10) B(0,40) on one row, C(2,12), D(3,5), and a caption E(3,30) that takes no input.
    std::unique_ptr<Form> layout() {
        auto form = Form::create(*kit, "Links", place_centre, place_centre, 6, 60, 44);
        auto at = [&](FieldType type, int row, int col, int help) {
            FieldSpec spec;
            spec.type = type;
            spec.prompt = "x";
            spec.prompt_row = row;
            spec.data_row = row;
            spec.data_col = col;
            spec.width = 5;
            spec.help_topic = help;
            return form->define(spec);
        };
        at(FieldType::text, 0, 10, 12);
        at(FieldType::integer, 0, 40, -1);
        at(FieldType::toggle, 2, 12, 13);
        at(FieldType::time, 3, 5, 14);
        at(FieldType::caption, 3, 30, 15);
        return form;
    }

    // The current field after each key of a script (and the run's end with Escape).
    std::vector<int> walk(Form& form, const std::vector<int>& script_keys) {
        std::vector<int> seen;
        for (int key : script_keys) {
            backend->key(key);
            backend->check([&](const Screen&) { seen.push_back(form.current_field()); });
        }
        backend->key(key_escape);
        form.run([](Form&) { return 0; });
        return seen;
    }
};

constexpr int none = no_link;

TEST_F(FormNavigation, DefaultLinks) {
    auto form = layout();
    const struct {
        int field;
        FieldLinks links;  // up, down, left, right, previous, next
    } expected[] = {
        {0, {none, 2, none, 1, none, 1}},
        {1, {none, 2, 0, none, 0, 2}},
        {2, {0, 3, none, none, 1, 3}},
        {3, {2, none, none, none, 2, none}},  // the caption is no field to go to
        {4, {none, none, none, none, none, none}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE("field " + std::to_string(e.field));
        const FieldLinks got = form->links(e.field);
        EXPECT_EQ(got.up, e.links.up);
        EXPECT_EQ(got.down, e.links.down);
        EXPECT_EQ(got.left, e.links.left);
        EXPECT_EQ(got.right, e.links.right);
        EXPECT_EQ(got.previous, e.links.previous);
        EXPECT_EQ(got.next, e.links.next);
    }
}

TEST_F(FormNavigation, KeysFollowTheLinksWithoutWrapping) {
    const struct {
        const char* what;
        std::vector<int> keys;
        std::vector<int> fields;
    } cases[] = {
        {"Tab to the end and no further",
         keys({key_tab, key_tab, key_tab, key_tab, key_tab}),
         {1, 2, 3, 3, 3}},
        {"Shift+Tab at the first field stays",
         keys({key_shift_tab, key_tab, key_shift_tab}),
         {0, 1, 0}},
        {"arrows by position",
         keys({key_up, key_right, key_down, key_down, key_down, key_up}),
         {0, 1, 2, 3, 3, 2}},
        {"left and right stay on the row",
         keys({key_left, key_right, key_right, key_left}),
         {0, 1, 1, 0}},
        {"other keys do not move", keys({key_pgdn, key_home, key_f5}), {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        auto form = layout();
        EXPECT_EQ(walk(*form, c.keys), c.fields);
        EXPECT_EQ(form->changed_count(), 0);
    }
}

TEST_F(FormNavigation, ExplicitLinksReplaceTheDefaults) {
    auto form = layout();
    form->set_links(0, FieldLinks{none, 3, none, none, none, 3});
    form->set_links(3, FieldLinks{0, 200, 4, none, 0, 4});  // out of range and a caption
    form->define(FieldSpec{});  // a later definition keeps the explicit links
    EXPECT_EQ(form->links(0).next, 3);
    EXPECT_EQ(walk(*form, keys({key_tab, key_tab, key_down, key_left, key_shift_tab, key_down})),
              (std::vector<int>{3, 3, 3, 3, 0, 3}));
}

TEST_F(FormNavigation, OpensOnTheFirstInputFieldNotInEdit) {
    auto form = Form::create(*kit, "Caption First", place_centre, place_centre, 4, 40, -1);
    FieldSpec caption;
    caption.type = FieldType::caption;
    caption.prompt = "Note";
    form->define(caption);
    form->define(testing::field_at(FieldType::text, 1));
    backend->check([&](const Screen& s) {
        EXPECT_EQ(form->current_field(), 1);
        EXPECT_FALSE(form->editing());
        EXPECT_EQ(s.cursor_row, -1);
        EXPECT_TRUE(testing::shows(s, "Caption First"));
        EXPECT_TRUE(testing::shows(s, "Note"));
    });
    backend->key(key_escape);
    EXPECT_EQ(form->run([](Form&) { return 5; }), 5);
    EXPECT_FALSE(testing::shows(kit->screen(), "Caption First"));  // the window is gone
}

TEST_F(FormNavigation, HelpTopicOfTheCurrentFieldOrTheForm) {
    auto form = layout();
    ScreenScope help(*kit, {.help = 7});
    std::vector<int> topics;
    auto note = [&] {
        backend->check([&](const Screen&) { topics.push_back(kit->help_stack().back()); });
    };
    note();
    for (int k : {key_tab, key_tab, key_tab}) {
        backend->key(k);
        note();
    }
    backend->key(key_f1);  // shows the topic: its text is on screen until Escape
    backend->check([](const Screen& s) { EXPECT_TRUE(testing::shows(s, "Help topic 14")); });
    script(keys({key_escape, key_escape}));
    form->run([](Form&) { return 0; });
    EXPECT_EQ(topics, (std::vector<int>{12, 44, 13, 14}));
    EXPECT_EQ(kit->help_stack(), std::vector<int>{7});
}

}  // namespace
}  // namespace vigilor::ui
