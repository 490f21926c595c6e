// The views of one ABEND, reached from the browser for the selected entry: the options menu,
// the halt message, the saved screens and the registers. Each view opens the history file
// anew, reads the selected row's record at its offset (and the screens after it) and closes
// the file before it shows anything.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "history/history_browser.h"
#include "history/history_file.h"
#include "ui/kit.h"

namespace vigilor::history {

void run_options_menu(ui::Kit& kit, HistorySession& session);

// Each returns 0 when the user leaves it, -1 when it could not open.
int run_abend_message_viewer(ui::Kit& kit, HistorySession& session);
int run_screen_list(ui::Kit& kit, HistorySession& session);
int run_register_window(ui::Kit& kit, HistorySession& session);

// The first saved screen of the selected entry named `screen_name` (letter case aside) over the
// whole screen until a key is pressed; nothing when the entry no longer has it.
int show_saved_screen(ui::Kit& kit, HistorySession& session, std::string_view screen_name);

// Opens the history file and reads the selected row's record at its offset, then the entry's
// saved screens, each handed to `visit`, with the busy notice up; the session's record then
// holds the entry, and the file is closed again. Nothing, after its message, when the file
// cannot be opened or its record read ("Cannot Open File"), or when it is not the entry listed
// ("History File Has Changed": another file stands under the path, the record at the row's
// offset is another, or lies past the end of a file cut short, or the entry no longer reads as
// it did when its options menu opened; another entry's record must never be shown in its
// place). Otherwise whether its saved screens could all be read (a failed read ends them, and
// the entry then cannot be compared).
struct OpenedEntry {
    bool screens_read = true;
};
std::optional<OpenedEntry> open_selected_entry(
    ui::Kit& kit, HistorySession& session,
    const std::function<void(const SavedScreen&)>& visit = {});

}  // namespace vigilor::history
