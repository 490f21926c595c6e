// The history browser: the prompt for the history file, the list of its ABENDs with their marks,
// and the way into one ABEND's views and into the report on the marked ones.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/console_files.h"
#include "history/entry_digest.h"
#include "history/entry_pricing.h"
#include "history/history_file.h"
#include "history/history_record.h"
#include "ui/kit.h"

namespace vigilor::history {

// What the browser and its views keep for the whole run of the console (owned by the shell).
struct HistorySession {
    std::string history_path{files::default_history_path};  // at most 127 characters
    std::int64_t selected_index = 0;
    // The row of the selected entry: the views read its record at its offset.
    EntryRow selected_row;
    // The file the list was read from. Views and reports of another file put under the path
    // (by a rename) show "History File Has Changed", whatever its bytes.
    std::optional<FileIdentity> listed_file;
    // A view or a report found a listed entry no longer the one listed and said "History File
    // Has Changed": the list tells it and reads the file again at Ctrl+R, as for a file replaced.
    bool listed_changed = false;
    // The selected entry as a whole, record and saved screens, as it read when its options
    // menu opened (or at the first view that read it whole): the views after that show "History
    // File Has Changed" when it no longer reads so. A rewrite of the screens in place before
    // the menu opened is not seen: the row keeps a digest of the record alone.
    std::optional<EntryDigest> selected_entry;
    AbendRecord current;  // the record of the last read
    // The last text searched for this run, by the list's Find and the viewers' alike.
    std::string find_text;
    // F3 on the list. It runs while the browser's list is the kit's current list: its rows hold
    // their marks, and the list keeps each row's EntryRow as its record (ui::list_record).
    std::function<void(ui::Kit&)> run_report;
    // What the ABEND Groups (F9) price their groups with, asked each time they open: nothing
    // when the site's business hours and cost categories are not there to price with (the
    // groups are then shown without costs).
    std::function<std::unique_ptr<EntryPricing>()> pricing;
};

// Shown before the list when a read failed during the listing walk: the list then holds the
// entries read before it, which are not the whole history.
constexpr std::string_view history_unreadable_message = "History File Could Not Be Read To Its End";

constexpr std::size_t history_path_limit = 127;

// The ABEND list's keys beside the pick list's moving and marking (ui/key_tables.h), as the pick
// list takes them: each hands its result to the list, which runs the key's row of its table
// (history_browser.cpp).
std::span<const ui::PickKey> browser_keys();

// Returns 0 when the user leaves the list or the prompt, -1 when the file cannot be opened.
int run_history_browser(ui::Kit& kit, HistorySession& session);

}  // namespace vigilor::history
