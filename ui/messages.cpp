/*
 * Puts the console's message title and colours on the kit's message box, passes key-help requests
 * on, and turns the answer about unsaved form changes into an exit code.
 */
#include "ui/messages.h"

namespace vigilor::ui {
namespace {

// A message text is at most 2047 characters, as the kit's box takes it.
constexpr std::size_t max_message_length = 2047;

}  // namespace

int show_message(ui::Kit& kit, std::string_view text, bool wait) {
    if (text.size() > max_message_length) text = text.substr(0, max_message_length);
    kit.close_message();
    return kit.message_box(kit.identity().message_title, std::string(text) + "\n", colours_message,
                           wait);
}

void show_key_help(ui::Kit& kit, KeyHelp variant) {
    kit.show_key_help(variant);
}

int save_changes_check(ui::Form& form) {
    if (form.changed_count() == 0) return save_unchanged;
    switch (form.kit().ask_yes_no("Save Changes ?", true)) {
        case 1:
            return save_yes;
        case 0:
            return save_no;
        default:
            // Escape makes the question return -1 and lands here, so the form stays open.
            return ui::keep_open;
    }
}

}  // namespace vigilor::ui
