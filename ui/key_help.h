// The key-help line of the bottom row: its variants and their texts.
#pragma once

#include <string_view>

namespace vigilor::ui {

enum class KeyHelp {
    plain,      // F1-Help, ESC-Exit
    report,     // F3-Report and F5-Mark too: the history list
    list_edit,  // INS-Add, DEL-Remove, ENTER-Modify too: the cost category list
};

std::string_view key_help_text(KeyHelp variant);

}  // namespace vigilor::ui
