// The key-help line of the bottom row: its variants; its text is drawn from the rows of the key
// tables (ui/key_tables.h) that show on the variant.
#pragma once

namespace vigilor::ui {

enum class KeyHelp {
    plain,      // F1-Help, ESC-Exit
    report,     // F3-Report and F5-Mark too: the history list
    list_edit,  // INS-Add, DEL-Remove, ENTER-Modify too: the cost category list
    groups,     // the words of the ABEND Groups list's own keys too (its screen keys)
};
constexpr int key_help_variant_count = 4;

}  // namespace vigilor::ui
