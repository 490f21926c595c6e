// Keys as data: each of the kit's dialogs takes its keys from one table of (key, what it does,
// the name its help gives the key, its word on the key-help line). The dialog dispatches through
// its table, the key-help line is drawn from the rows that show on it, and the tests hold the
// help pages to the tables, so that a key a text names does what the text says.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "ui/key_help.h"
#include "ui/keys.h"

namespace vigilor::ui {

// A key's word on the key-help line of the bottom row: the text, the column it starts at on the
// line, and the variants of the line that show it (none: the key is not on the line).
struct KeyHelpWord {
    std::string_view text;
    int column = 0;
    unsigned variants = 0;
};
constexpr unsigned on_every_line = (1u << key_help_variant_count) - 1;
constexpr unsigned on_line(KeyHelp variant) {
    return 1u << static_cast<unsigned>(variant);
}

// A row of a key table: the key, what it does, its name in the help, and its word on the
// key-help line.
template <typename Action>
struct KeyBinding {
    int key;
    Action action;
    std::string_view label;
    KeyHelpWord help = {};
};

// The row of `table` for `key`, or nullptr.
template <typename Table>
constexpr auto find_key(const Table& table, int key) -> decltype(&*std::begin(table)) {
    for (const auto& row : table)
        if (row.key == key) return &row;
    return nullptr;
}

// The kit's own keys, taken in every dialog's key loop.
enum class KitAction { help, exit_question };
using KitKey = KeyBinding<KitAction>;
inline constexpr std::array<KitKey, 2> kit_keys = {{
    {key_f1, KitAction::help, "F1", {"F1-Help", 0, on_every_line}},
    {key_alt_f10, KitAction::exit_question, "Alt+F10"},
}};

// The pick list. A give_result row hands its result to the screen's handler when the screen
// accepts it (PickListSpec::accept); a screen adds keys of its own in PickListSpec::screen_keys,
// each giving a result code of the screen's (always accepted).
enum class PickAction {
    up,
    down,
    page_up,
    page_down,
    first,
    last,
    toggle_mark,  // with PickListSpec::marking only
    clear_marks,  // likewise
    give_result,
};
struct PickKey {
    int key;
    PickAction action;
    int result;  // give_result: the code the handler gets
    std::string_view label;
    KeyHelpWord help = {};
};
inline constexpr std::array<PickKey, 16> pick_list_keys = {{
    {key_up, PickAction::up, 0, "Up"},
    {key_down, PickAction::down, 0, "Down"},
    {key_pgup, PickAction::page_up, 0, "PgUp"},
    {key_pgdn, PickAction::page_down, 0, "PgDn"},
    {key_home, PickAction::first, 0, "Home"},
    {key_ctrl_pgup, PickAction::first, 0, "Ctrl+PgUp"},
    {key_end, PickAction::last, 0, "End"},
    {key_ctrl_pgdn, PickAction::last, 0, "Ctrl+PgDn"},
    {key_f5, PickAction::toggle_mark, 0, "F5", {"F5-Mark", 40, on_line(KeyHelp::report)}},
    {key_f7, PickAction::clear_marks, 0, "F7"},
    {key_escape, PickAction::give_result, result_escape, "Esc", {"ESC-Exit", 66, on_every_line}},
    {key_insert,
     PickAction::give_result,
     result_insert,
     "Ins",
     {"INS-Add", 18, on_line(KeyHelp::list_edit)}},
    {key_delete,
     PickAction::give_result,
     result_delete,
     "Del",
     {"DEL-Remove", 29, on_line(KeyHelp::list_edit)}},
    {key_f3, PickAction::give_result, result_f3, "F3", {"F3-Report", 28, on_line(KeyHelp::report)}},
    {key_enter,
     PickAction::give_result,
     result_enter,
     "Enter",
     {"ENTER-Modify", 43, on_line(KeyHelp::list_edit)}},
    {key_tab, PickAction::give_result, result_tab, "Tab"},
}};
// The results that act on the highlighted entry: an empty list gives none of them.
constexpr int results_on_entry = result_delete | result_enter | result_f3;

// The key-help line of `variant`: the words of the kit's and the pick list's rows shown on it,
// then those of a screen's own keys (PickListSpec::screen_keys) shown on it, each at its column,
// blanks between; the line is as long as its last word reaches.
std::string key_help_text(KeyHelp variant, std::span<const PickKey> screen_keys = {});

// A form's navigation between fields: the link each key follows, and whether it also ends the
// edit of a line (text, number, time) or of a list box, where the other keys move inside.
enum class FieldMove { next, previous, up, down, left, right };
struct FormKey {
    int key;
    FieldMove move;
    bool leaves_line;
    bool leaves_list;
    std::string_view label;
};
inline constexpr std::array<FormKey, 6> form_navigation_keys = {{
    {key_tab, FieldMove::next, true, true, "Tab"},
    {key_shift_tab, FieldMove::previous, true, true, "Shift+Tab"},
    {key_up, FieldMove::up, true, false, "Up"},
    {key_down, FieldMove::down, true, false, "Down"},
    {key_left, FieldMove::left, false, false, "Left"},
    {key_right, FieldMove::right, false, false, "Right"},
}};

// The yes/no question.
enum class YesNoAction { other_answer, take_highlighted, escape, yes, no };
using YesNoKey = KeyBinding<YesNoAction>;
inline constexpr std::array<YesNoKey, 13> yes_no_keys = {{
    {key_left, YesNoAction::other_answer, "Left"},
    {key_right, YesNoAction::other_answer, "Right"},
    {key_up, YesNoAction::other_answer, "Up"},
    {key_down, YesNoAction::other_answer, "Down"},
    {key_tab, YesNoAction::other_answer, "Tab"},
    {key_shift_tab, YesNoAction::other_answer, "Shift+Tab"},
    {key_space, YesNoAction::other_answer, "Space"},
    {key_enter, YesNoAction::take_highlighted, "Enter"},
    {key_escape, YesNoAction::escape, "Esc"},
    {'y', YesNoAction::yes, "Y"},
    {'Y', YesNoAction::yes, "Y"},
    {'n', YesNoAction::no, "N"},
    {'N', YesNoAction::no, "N"},
}};

// Editing a line: the form's text, number and time fields and the one-line input take these
// keys besides the characters they type (LineEdit::act runs a row).
enum class LineAction { backspace, erase, left, right, home, end };
using LineKey = KeyBinding<LineAction>;
inline constexpr std::array<LineKey, 6> line_edit_keys = {{
    {key_backspace, LineAction::backspace, "Backspace"},
    {key_delete, LineAction::erase, "Del"},
    {key_left, LineAction::left, "Left"},
    {key_right, LineAction::right, "Right"},
    {key_home, LineAction::home, "Home"},
    {key_end, LineAction::end, "End"},
}};

// The text viewer.
enum class ViewAction {
    leave,
    find,
    find_next,
    line_up,
    line_down,
    page_up,
    page_down,
    first,  // the first line, scrolled back to the left edge
    last,
    left,
    right,
};
using ViewKey = KeyBinding<ViewAction>;
inline constexpr std::array<ViewKey, 15> viewer_keys = {{
    {key_escape, ViewAction::leave, "Esc"},
    {key_f2, ViewAction::find, "F2"},
    {'/', ViewAction::find, "/"},
    {key_f8, ViewAction::find_next, "F8"},
    {'n', ViewAction::find_next, "n"},
    {key_up, ViewAction::line_up, "Up"},
    {key_down, ViewAction::line_down, "Down"},
    {key_pgup, ViewAction::page_up, "PgUp"},
    {key_pgdn, ViewAction::page_down, "PgDn"},
    {key_home, ViewAction::first, "Home"},
    {key_ctrl_pgup, ViewAction::first, "Ctrl+PgUp"},
    {key_end, ViewAction::last, "End"},
    {key_ctrl_pgdn, ViewAction::last, "Ctrl+PgDn"},
    {key_left, ViewAction::left, "Left"},
    {key_right, ViewAction::right, "Right"},
}};

// The help window (F1 inside it lists these keys: the kit's key loop takes it).
enum class HelpAction { leave, next_page, next_or_first, previous_page };
using HelpKey = KeyBinding<HelpAction>;
inline constexpr std::array<HelpKey, 4> help_window_keys = {{
    {key_escape, HelpAction::leave, "Esc"},
    {key_pgdn, HelpAction::next_page, "PgDn"},
    {key_tab, HelpAction::next_or_first, "Tab"},
    {key_pgup, HelpAction::previous_page, "PgUp"},
}};

}  // namespace vigilor::ui
