#include "ui/messages.h"

#include <array>

namespace vigilor::ui {
namespace {

constexpr std::array<std::string_view, 3> key_help_texts = {
    "F1-Help                                                           ESC-Exit",
    "F1-Help                     F3-Report   F5-Mark                   ESC-Exit",
    "F1-Help           INS-Add    DEL-Remove    ENTER-Modify           ESC-Exit",
};

// A message text is at most 2047 characters, as the kit's box takes it.
constexpr std::size_t max_message_length = 2047;

}  // namespace

int show_message(ui::Kit& kit, std::string_view text, bool wait) {
    if (text.size() > max_message_length) text = text.substr(0, max_message_length);
    kit.close_message();
    return kit.message_box(kit.identity().message_title, std::string(text) + "\n", 2, wait);
}

void show_key_help(ui::Kit& kit, int variant) {
    if (variant < 0 || variant >= static_cast<int>(key_help_texts.size())) variant = 0;
    const int remembered = kit.colour_set();
    kit.select_colour_set(1);
    auto& screen = kit.screen();
    const int row = ui::screen_rows - 1;
    screen.fill(ui::Rect{row, 0, 1, ui::screen_cols}, ' ', kit.attr(1, ui::Role::key_help));
    std::string_view text = key_help_texts[static_cast<std::size_t>(variant)];
    screen.put_text_keep_attr(row, 39 - static_cast<int>(text.size() / 2), text);
    kit.select_colour_set(remembered);
}

int save_changes_check(ui::Form& form) {
    if (form.changed_count() == 0) return save_unchanged;
    switch (form.kit().ask_yes_no("Save Changes ?", true)) {
        case 1:
            return save_yes;
        case 0:
            return save_no;
        default:
            return ui::keep_open;
    }
}

}  // namespace vigilor::ui
