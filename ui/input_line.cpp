// The one-line input: edits a copy of the buffer and hands it back on Enter only.
#include <algorithm>
#include <utility>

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
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
    return c;
}

// Overwrites a text's whole storage, so that hidden input (a password) leaves nothing behind in
// memory that is freed or reused.
void wipe_text(std::string& text) {
    text.resize(text.capacity());
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

struct WipeOnExit {
    std::string& text;
    bool enabled;
    ~WipeOnExit() {
        if (enabled) wipe_text(text);
    }
};

}  // namespace

int Kit::input_line(const InputSpec& spec, std::string& buffer) {
    const int label_width =
        static_cast<int>(std::min<std::size_t>(spec.label.size(), screen_cols - 8));
    const int line_width = std::clamp(spec.width, label_width + 1, screen_cols - 4);
    const int field_width = line_width - label_width;
    const std::size_t max_length = static_cast<std::size_t>(std::max(spec.max_length, 0));
    Window w = open_window(place(spec.centre_row, spec.centre_col, 3, line_width + 4), spec.title,
                           colour_set_);
    const int row = w.rect.row + 1;
    const int label_col = w.rect.col + 2;
    const int field_col = label_col + label_width;
    screen_.put_text(row, label_col, spec.label.substr(0, static_cast<std::size_t>(label_width)),
                     attr(Role::normal));

    // The working copy never grows past its first storage, so no copy of a hidden text is left
    // in memory given back; it is wiped on every way out, Alt+F10 included.
    std::string text;
    text.reserve(max_length + 1);
    text.assign(buffer, 0, std::min(buffer.size(), max_length));
    WipeOnExit wipe{text, spec.hidden};
    std::size_t cursor = text.size();
    int scroll = 0;
    // The offered text is taken with Enter or edited with the cursor keys; a character typed
    // before any other key starts a new text in its place, as a form field's value does.
    bool offered = true;
    for (;;) {
        const EditView view = scroll_edit_view(static_cast<int>(text.size()),
                                               static_cast<int>(cursor), field_width, scroll);
        scroll = view.offset;
        // Hidden echo stores what is typed and shows nothing of it; only the cursor moves.
        const std::string shown =
            spec.hidden ? std::string()
                        : text.substr(std::min(static_cast<std::size_t>(scroll), text.size()));
        put_field(screen_, row, field_col, field_width, shown, attr(Role::input));
        screen_.cursor_row = row;
        screen_.cursor_col = field_col + view.cursor_column;
        const int key = get_key();
        const bool first_key = std::exchange(offered, false);
        if (key == key_escape) {
            screen_.cursor_row = -1;
            close_window(w);
            return input_escape;
        }
        if (key == key_enter) {
            int result = input_enter;
            if (text != buffer) result |= input_changed;
            if (text.empty()) result |= input_empty;
            buffer = text;
            screen_.cursor_row = -1;
            close_window(w);
            return result;
        }
        switch (key) {
            case key_left:
                if (cursor > 0) --cursor;
                break;
            case key_right:
                if (cursor < text.size()) ++cursor;
                break;
            case key_home:
                cursor = 0;
                break;
            case key_end:
                cursor = text.size();
                break;
            case key_backspace:
            case 0x7F:
                if (cursor > 0) text.erase(--cursor, 1);
                break;
            case key_delete:
                if (cursor < text.size()) text.erase(cursor, 1);
                break;
            default:
                if (is_typed_character(key) && first_key) {
                    text.clear();
                    cursor = 0;
                }
                if (is_typed_character(key) && text.size() < max_length) {
                    text.insert(cursor, 1, static_cast<char>(as_typed(key, spec.upper_case)));
                    ++cursor;
                }
                break;
        }
    }
}

}  // namespace vigilor::ui
