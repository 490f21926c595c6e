// The screen list of one entry and the full-screen display of one saved screen.
#include <string>
#include <vector>

#include "history/detail_views.h"
#include "history/help_topics.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/pick_list.h"
#include "ui/screen_scope.h"

namespace vigilor::history {

int run_screen_list(ui::Kit& kit, HistorySession& session) {
    std::vector<std::string> names;
    const auto opened = open_selected_entry(
        kit, session, [&names](const SavedScreen& screen) { names.push_back(screen.screen_name); });
    if (!opened) return -1;
    ui::ScreenScope list_scope(kit, {.fresh_list = true});
    kit.list().set_order(ui::List::Order::insertion);
    for (std::string& name : names) kit.list().append(std::move(name));
    const bool read_all = opened->screens_read;
    kit.hide_busy();
    // The screens read before a failed read are listed, after the message that they may not
    // be all of them.
    if (!read_all) ui::show_message(kit, history_unreadable_message);
    ui::PickListSpec spec;
    spec.title = "Available Screens";
    spec.centre_row = 9;
    spec.centre_col = 35;
    spec.rows = 5;
    spec.min_width = 35;
    kit.list().title = spec.title;
    ui::ScreenScope scope(kit, {.help = help_topic::saved_screens});
    ui::run_pick_list(kit, spec, [&](int result, ui::ListEntry* row) {
        if (result != ui::result_enter) return 0;
        if (row) {
            const std::string name = kit.list().current_text();
            show_saved_screen(kit, session, name);
        }
        return ui::keep_open;
    });
    return 0;
}

int show_saved_screen(ui::Kit& kit, HistorySession& session, std::string_view screen_name) {
    SavedScreen screen;
    bool found = false;
    {
        // The first screen of the name; the rest are read for the entry's digest only.
        const auto opened = open_selected_entry(kit, session, [&](const SavedScreen& read) {
            if (found || !screen_name_matches(read.screen_name, screen_name)) return;
            screen = read;
            found = true;
        });
        if (!opened) return -1;
        kit.hide_busy();
        if (!found && !opened->screens_read) {
            ui::show_message(kit, history_unreadable_message);
            return -1;
        }
        if (!found) return 0;
    }
    ui::Screen& live = kit.screen();
    const auto backup = live.image();
    const int cursor_row = live.cursor_row, cursor_col = live.cursor_col;
    live.set_image(screen.screen_image);
    live.cursor_row = -1;
    ui::Backend& backend = kit.backend();
    // Keys typed while the file was read must not dismiss the screen unseen; they go before it
    // is shown, so a key pressed once it is on the terminal always counts.
    backend.discard_pending_keys();
    backend.present(live);
    for (;;) {
        int key = backend.read_key(-1);
        if (key == ui::key_resize) {
            backend.present(live);
            continue;
        }
        // While the terminal is too small it shows its notice, not this screen: a key then
        // would send the screen away unseen. Alt+F10, the one key such a terminal takes, still
        // ends it.
        if (backend.too_small() && key != ui::key_alt_f10) continue;
        if (key != ui::key_none) break;
    }
    live.set_image(backup);
    live.cursor_row = cursor_row;
    live.cursor_col = cursor_col;
    kit.refresh();
    return 0;
}

}  // namespace vigilor::history
