/*
 * Picks a variant's fixed text and draws it into the bottom row of the screen buffer; the terminal
 * shows it at the next refresh.
 */
#include "ui/key_help.h"

#include "ui/kit.h"

namespace vigilor::ui {

std::string_view key_help_text(KeyHelp variant) {
    switch (variant) {
        case KeyHelp::report:
            return "F1-Help                     F3-Report   F5-Mark                   ESC-Exit";
        case KeyHelp::list_edit:
            return "F1-Help           INS-Add    DEL-Remove    ENTER-Modify           ESC-Exit";
        case KeyHelp::plain:
            break;
    }
    return "F1-Help                                                           ESC-Exit";
}

void Kit::show_key_help(KeyHelp variant) {
    key_help_ = variant;
    const int row = screen_rows - 1;
    // Wipes the previous variant's text and sets the colours that put_text_keep_attr then leaves
    // in place.
    screen_.fill(Rect{row, 0, 1, screen_cols}, ' ', attr(colours_key_help, Role::key_help));
    const std::string_view text = key_help_text(variant);
    // Centres the text: 74 characters would start at column 39 - 37 = 2.
    screen_.put_text_keep_attr(row, 39 - static_cast<int>(text.size() / 2), text);
}

}  // namespace vigilor::ui
