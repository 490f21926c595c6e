// The one-line input: edits a copy of the buffer and hands it back on Enter only.
#include "ui/input_line.h"

#include <algorithm>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/typed_character.h"
#include "ui/field_line.h"
#include "ui/frame.h"
#include "ui/kit.h"

namespace vigilor::ui {
namespace {

using platform::is_typed_character;

std::uint8_t as_typed(int key, bool upper_case) {
    auto c = static_cast<std::uint8_t>(key);
    if (!upper_case) return c;
    if (c == ' ') return '_';
    return static_cast<std::uint8_t>(platform::ascii_upper(static_cast<char>(c)));
}

// Hidden input (a password) is wiped on every way out, Alt+F10 included.
struct WipeOnExit {
    LineEdit& line;
    bool enabled;
    ~WipeOnExit() {
        if (enabled) line.wipe();
    }
};

}  // namespace

int input_line(Kit& kit, const InputSpec& spec, std::string& buffer) {
    const int label_width =
        static_cast<int>(std::min<std::size_t>(spec.label.size(), screen_cols - 8));
    const int line_width = std::clamp(spec.width, label_width + 1, screen_cols - 4);
    const int field_width = line_width - label_width;
    const std::size_t max_length = static_cast<std::size_t>(std::max(spec.max_length, 0));
    Window w = kit.open_window(kit.place(spec.centre_row, spec.centre_col, 3, line_width + 4),
                               spec.title, kit.colour_set());
    const int row = w.rect.row + 1;
    const int label_col = w.rect.col + 2;
    const int field_col = label_col + label_width;
    kit.screen().put_text(row, label_col,
                          spec.label.substr(0, static_cast<std::size_t>(label_width)),
                          kit.attr(Role::normal));

    // The working copy never grows past its first storage, so no copy of a hidden text is left
    // in memory given back.
    LineEdit line;
    line.start_in_place(buffer, static_cast<int>(max_length));
    WipeOnExit wipe{line, spec.hidden};
    // The offered text is taken with Enter or edited with the cursor keys; a character typed
    // before any other key starts a new text in its place, as a form field's value does.
    bool offered = true;
    for (;;) {
        // Hidden echo stores what is typed and shows nothing of it; only the cursor moves.
        const EditView view = line.view(field_width);
        put_field(kit.screen(), row, field_col, field_width,
                  spec.hidden ? std::string() : line.visible(field_width), kit.attr(Role::input));
        kit.screen().cursor_row = row;
        kit.screen().cursor_col = field_col + view.cursor_column;
        const int key = kit.get_key();
        const bool first_key = std::exchange(offered, false);
        if (key == key_escape) {
            kit.screen().cursor_row = -1;
            kit.close_window(w);
            return input_escape;
        }
        if (key == key_enter) {
            int result = input_enter;
            if (line.text() != buffer) result |= input_changed;
            if (line.text().empty()) result |= input_empty;
            buffer = line.text();
            kit.screen().cursor_row = -1;
            kit.close_window(w);
            return result;
        }
        if (const LineKey* edit = find_key(line_edit_keys, key)) {
            line.act(edit->action);
        } else if (is_typed_character(key)) {
            if (first_key) line.clear();
            line.type(as_typed(key, spec.upper_case));
        }
    }
}

}  // namespace vigilor::ui
