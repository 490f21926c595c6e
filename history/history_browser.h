// The history browser: the prompt for the history file, the list of its ABENDs with their marks,
// and the way into one ABEND's views and into the report on the marked ones.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "history/history_file.h"
#include "history/history_record.h"
#include "ui/kit.h"

namespace vigilor::history {

// What the browser and its views keep for the whole run of the console (owned by the shell).
struct HistorySession {
    std::string history_path = "SYS:\\VIGILOR\\ABEND.HST";  // at most 127 characters
    std::int64_t selected_index = 0;
    // The row of the selected entry: the views read its record at its offset.
    EntryRow selected_row;
    AbendRecord current;  // the record of the last read
    // F3 on the list. It runs while the browser's list is the kit's current list: its rows hold
    // their marks and, as data, their EntryRow.
    std::function<void(ui::Kit&)> run_report;
};

// Shown before the list when a read failed during the listing walk: the list then holds the
// entries read before it, which are not the whole history.
constexpr std::string_view history_unreadable_message = "History File Could Not Be Read To Its End";

constexpr std::size_t history_path_limit = 127;

// The results of the ABEND list's own keys, beyond those of the kit's pick list.
constexpr int result_find = 256;
constexpr int result_filter = 512;
constexpr int result_newest_first = 1024;
constexpr int result_find_next = 2048;

// The keys of the ABEND list besides the pick list's moving and marking (ui/key_tables.h): each
// hands its result to the list's handler. A new key takes a result of its own (a bit from 256
// up), a branch in the handler, and a line in help topic 1 and in the README's keys.
inline constexpr std::array<ui::PickKey, 7> browser_keys = {{
    {ui::key_enter, ui::PickAction::give_result, ui::result_enter, "Enter"},
    {ui::key_f3, ui::PickAction::give_result, ui::result_f3, "F3"},
    {ui::key_escape, ui::PickAction::give_result, ui::result_escape, "Esc"},
    {ui::key_f2, ui::PickAction::give_result, result_find, "F2"},
    {ui::key_f4, ui::PickAction::give_result, result_filter, "F4"},
    {ui::key_f6, ui::PickAction::give_result, result_newest_first, "F6"},
    {ui::key_f8, ui::PickAction::give_result, result_find_next, "F8"},
}};

// Returns 0 when the user leaves the list or the prompt, -1 when the file cannot be opened.
int run_history_browser(ui::Kit& kit, HistorySession& session);

}  // namespace vigilor::history
