#include <optional>

#include "ui/form_impl.h"
#include "ui/list_mover.h"
#include "ui/message_box.h"
#include "ui/screen_scope.h"

namespace vigilor::ui {
namespace {

// The form's window and the current field's help topic, both given back on every way out of
// the run (the exit request's unwinding included).
class RunScope {
  public:
    explicit RunScope(FormState& form) : form_(form) {
        // Two extra rows and columns for the frame: a form of 10 by 40 asks for 12 by 42, and the
        // data area is what lies inside. The placed rectangle is the one measured, with sizes kept
        // from going negative.
        const Rect outer = form.kit.place(form.row, form.col, form.rows + 2, form.cols + 2);
        window_ = form.kit.open_window(outer, form.title, form_colour_set);
        form.data = Rect{outer.row + 1, outer.col + 1, std::max(outer.rows - 2, 0),
                         std::max(outer.cols - 2, 0)};
        // After the window: a warning about the topic shows over the form.
        screen_.emplace(form.kit, ScreenSetup{.help = form.help_of(form.current)});
    }
    // The help scope is a member, so it is released after this body, when the window is already
    // closed.
    ~RunScope() {
        form_.editing = false;
        form_.kit.close_window(window_);
        form_.kit.screen().cursor_row = -1;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    // The help topic follows the current field.
    void help_for(int field) { screen_->set_help(form_.help_of(field)); }

  private:
    FormState& form_;
    Window window_;
    // Optional so that it can be built in the constructor's body, after the window, rather than
    // before it.
    std::optional<ScreenScope> screen_;
};

class Runner {
  public:
    Runner(Form& form, FormState& impl, RunScope& scope,
           const std::function<int(Form&)>& exit_handler)
        : form_(form), f_(impl), scope_(scope), exit_handler_(exit_handler) {}

    // The value that closes the form, or nothing while it stays open.
    std::optional<int> key(int key) {
        // With no input field `current` is -1 and current() would throw, so only Escape is handled
        // here.
        if (!f_.is_input(f_.current)) return key == key_escape ? leave() : std::nullopt;
        return f_.editing ? edit_key(key) : navigate_key(key);
    }

  private:
    Field& current() { return f_.field(f_.current); }

    // The exit handler decides while the window is still open; keep_open from it lets the form run
    // on. Without a handler the form closes with 0.
    std::optional<int> leave() {
        const int value = exit_handler_ ? exit_handler_(form_) : 0;
        if (value == keep_open) return std::nullopt;
        return value;
    }

    // A link that leads nowhere, or to a field without input, leaves the highlight where it is.
    // Current field and help topic change together here.
    void move_to(int target) {
        if (!f_.is_input(target) || target == f_.current) return;
        f_.current = target;
        scope_.help_for(target);
    }

    static int link_of(const FieldLinks& links, FieldMove move) {
        switch (move) {
            case FieldMove::next:
                return links.next;
            case FieldMove::previous:
                return links.previous;
            case FieldMove::up:
                return links.up;
            case FieldMove::down:
                return links.down;
            case FieldMove::left:
                return links.left;
            case FieldMove::right:
                break;
        }
        return links.right;
    }

    // Follows the link of a navigation key; false for any other key.
    bool follow_link(int key) {
        const FormKey* nav = find_key(form_navigation_keys, key);
        if (!nav) return false;
        // The key counts as used even when its link leads nowhere, so it cannot go on to start an
        // edit.
        move_to(link_of(current().links, nav->move));
        return true;
    }

    // Marks the field changed even if its value stayed the same. Call it before move_to, as it
    // acts on the current field.
    void end_edit() {
        current().changed = true;
        f_.editing = false;
    }

    std::optional<int> navigate_key(int key) {
        if (key == key_escape) return leave();
        if (follow_link(key)) return std::nullopt;
        if (key == key_enter || key == key_insert || key == key_delete || key == key_f3 ||
            is_typed_character(key))
            start_edit(key);
        return std::nullopt;
    }

    void start_edit(int key) {
        Field& field = current();
        f_.editing = true;
        switch (field.spec.type) {
            case FieldType::toggle:
                // The typed character that opens the edit already acts on the toggle; Enter,
                // Insert, Delete and F3 only open it.
                if (is_typed_character(key)) toggle_key(key);
                break;
            case FieldType::choice:
                draw_form(f_);
                // The pop-up reads its own keys until it closes, so a choice field's edit begins
                // and ends within this one key.
                run_choice_popup(f_, field);
                end_edit();
                break;
            case FieldType::list_box:
                if (key == key_insert || key == key_delete || key == key_enter) list_key(key);
                break;
            default: {
                // Delete or a typed character starts from an empty line; Enter, Insert and F3 load
                // the present value. A fresh edit leaves `line_start` empty, so line_key always
                // commits its text, even an empty one.
                const bool fresh = key == key_delete || is_typed_character(key);
                f_.line_start.reset();
                if (!fresh) f_.line_start = field_value_text(field, f_.clock);
                f_.line.start(f_.line_start.value_or(std::string()), line_max_chars(field));
                if (is_typed_character(key)) {
                    // A character the field would refuse (a letter in a number) starts nothing,
                    // rather than an edit that has already thrown the value away.
                    if (!line_accept(field, f_.line, key, f_.clock)) {
                        f_.editing = false;
                        break;
                    }
                    line_key(key);
                }
                break;
            }
        }
    }

    std::optional<int> edit_key(int key) {
        switch (current().spec.type) {
            case FieldType::toggle:
                return toggle_key(key);
            case FieldType::list_box:
                return list_key(key);
            default:
                return line_key(key);
        }
    }

    std::optional<int> toggle_key(int key) {
        Field& field = current();
        if (is_typed_character(key)) {
            // A blank is taken without flipping the mark.
            if (key != key_space) field.toggle = field.toggle ? 0 : 1;
            return std::nullopt;
        }
        return finish(key);
    }

    // Ends the edit for a key that leaves the field: Enter moves on, the navigation keys follow
    // their links, Escape leaves the form.
    std::optional<int> finish(int key) {
        if (key == key_enter) {
            // On a field without a next link the edit still ends and the highlight stays.
            end_edit();
            move_to(current().links.next);
            return std::nullopt;
        }
        if (key == key_escape) {
            // The edit ends before the exit handler is asked, so a form kept open goes on in
            // navigation.
            end_edit();
            return leave();
        }
        // A toggle has no cursor to move: every navigation key leaves it.
        const FormKey* nav = find_key(form_navigation_keys, key);
        if (nav && (nav->leaves_line || current().spec.type == FieldType::toggle)) {
            end_edit();
            follow_link(key);
        }
        return std::nullopt;
    }

    std::optional<int> line_key(int key) {
        LineEdit& line = f_.line;
        if (const auto ch = line_accept(current(), line, key, f_.clock)) {
            line.type(*ch);
            return std::nullopt;
        }
        if (const LineKey* edit = find_key(line_edit_keys, key)) {
            line.act(edit->action);
            return std::nullopt;
        }
        const FormKey* nav = find_key(form_navigation_keys, key);
        if (key != key_enter && key != key_escape && !(nav && nav->leaves_line))
            return std::nullopt;
        if (f_.line_start == line.text()) return finish(key);
        // Escape from a day or an hour that does not exist: the edit ends with the value the
        // field had before it, without a word, and the form is left. The form is drawn once
        // more first, so that what the exit handler asks ("Save Changes ?") stands over the
        // value put back rather than over the text that was typed and thrown away.
        if (key == key_escape && names_no_date_or_time(current(), line.text(), f_.clock)) {
            end_edit();
            draw_form(f_);
            return leave();
        }
        if (const auto refusal = line_commit(current(), line.text(), f_.clock)) {
            message_box(f_.kit, f_.kit.identity().message_title, *refusal + "\n",
                        ColourSet::message, true);
            return std::nullopt;
        }
        return finish(key);
    }

    std::optional<int> list_key(int key) {
        Field& field = current();
        // A list box takes the pick list's rows: its movement, and Ins, Del and Enter for the
        // field's action.
        const PickKey* row = find_key(pick_list_keys, key);
        if (row && move_highlight(field.list, row->action, field.spec.list_rows))
            return std::nullopt;
        constexpr int row_results = result_insert | result_delete | result_enter;
        if (row && row->action == PickAction::give_result && (row->result & row_results) != 0) {
            if (run_list_action(f_, field, row->result) != keep_open) end_edit();
            return std::nullopt;
        }
        if (row && row->result == result_escape) {
            end_edit();
            return std::nullopt;
        }
        if (const FormKey* nav = find_key(form_navigation_keys, key); nav && nav->leaves_list) {
            end_edit();
            follow_link(key);
        }
        return std::nullopt;
    }

    Form& form_;
    FormState& f_;
    RunScope& scope_;
    const std::function<int(Form&)>& exit_handler_;
};

}  // namespace

int Form::run(const std::function<int(Form&)>& exit_handler) {
    FormState& f = *impl_;
    f.editing = false;
    // The first input field has to be found before the RunScope is built, as its constructor asks
    // for the help topic of `current`.
    f.current = -1;
    for (int i = 0; i < field_count(); ++i) {
        if (f.is_input(i)) {
            f.current = i;
            break;
        }
    }
    RunScope scope(f);
    Runner runner(*this, f, scope, exit_handler);
    for (;;) {
        draw_form(f);
        f.kit.refresh();
        const int key = f.kit.get_key();
        // Returning destroys the scope, which closes the window.
        if (const auto value = runner.key(key)) return *value;
    }
}

}  // namespace vigilor::ui
