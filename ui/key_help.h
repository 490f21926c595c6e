// The key-help line of the bottom row: its variants, and its text, drawn from the rows of the
// key tables (ui/key_tables.h) that show on the variant.
#pragma once

#include <string>

namespace vigilor::ui {

enum class KeyHelp {
    plain,      // F1-Help, ESC-Exit
    report,     // F3-Report and F5-Mark too: the history list
    list_edit,  // INS-Add, DEL-Remove, ENTER-Modify too: the cost category list
};
constexpr int key_help_variant_count = 3;

// The words of the rows shown on `variant`, each at its column, blanks between; the line is as
// long as its last word reaches.
std::string key_help_text(KeyHelp variant);

}  // namespace vigilor::ui
