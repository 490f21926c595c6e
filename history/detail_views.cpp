#include "history/detail_views.h"

#include "history/abend_text.h"
#include "history/help_topics.h"
#include "ui/messages.h"
#include "ui/pick_list.h"
#include "ui/screen_scope.h"
#include "ui/text_viewer.h"

namespace vigilor::history {

namespace {

int on_option(ui::Kit& kit, HistorySession& session, int result, ui::ListEntry* row) {
    if (result != ui::result_enter || !row) return 0;
    // The views push lists of their own.
    const std::string text = kit.list().current_text();
    if (text.find("ABEND") != std::string::npos) run_abend_message_viewer(kit, session);
    if (text.find("Screens") != std::string::npos) run_screen_list(kit, session);
    if (text.find("Register") != std::string::npos) run_register_window(kit, session);
    return ui::keep_open;
}

// The selected entry read as the views read it, without a word: what the reading found and, when
// it is the entry listed and every read succeeded, its digest (of the bytes `limit` allows).
struct SelectedRead {
    bool opened = false;
    EntryCheck check = EntryCheck::failed;
    std::optional<EntryDigest> whole;
    AbendRecord record;
};

SelectedRead read_selected(const HistorySession& session, std::uint64_t limit,
                           const std::function<void(const SavedScreen&)>& visit,
                           const std::function<void()>& on_open = {}) {
    SelectedRead read;
    auto reader = HistoryReader::open(session.history_path);
    if (!reader) return read;
    read.opened = true;
    if (on_open) on_open();
    if (session.listed_file && reader.value.identity() != *session.listed_file) {
        read.check = EntryCheck::changed;
        return read;
    }
    read.check = reader.value.read_entry(session.selected_row);
    if (read.check != EntryCheck::same) return read;
    read.record = reader.value.record();
    read.whole = read_whole_entry(reader.value, limit, visit);
    return read;
}

}  // namespace

std::optional<OpenedEntry> open_selected_entry(
    ui::Kit& kit, HistorySession& session, const std::function<void(const SavedScreen&)>& visit) {
    const auto& taken = session.selected_entry;
    SelectedRead read = read_selected(session, taken ? taken->length : whole_entry, visit,
                                      [&kit] { kit.show_busy(); });
    if (!read.opened) {
        ui::show_message(kit, "Cannot Open File");
        return std::nullopt;
    }
    // Another entry's record is never shown in its place: another file under the path, another
    // record at the row's offset, a row past the end of a file cut short (whose walk would hold
    // the last record read) and an entry that no longer reads as when its menu opened all give
    // the message.
    if (read.check == EntryCheck::same && read.whole && taken && *read.whole != *taken)
        read.check = EntryCheck::changed;
    if (read.check != EntryCheck::same) {
        kit.hide_busy();
        if (read.check != EntryCheck::failed) session.listed_changed = true;
        ui::show_message(kit, read.check == EntryCheck::failed
                                  ? std::string_view("Cannot Open File")
                                  : history_changed_message);
        return std::nullopt;
    }
    if (!taken && read.whole) session.selected_entry = read.whole;
    session.current = std::move(read.record);
    return OpenedEntry{read.whole.has_value()};
}

void run_options_menu(ui::Kit& kit, HistorySession& session) {
    // The entry as it stands now guards every view opened from this menu. A file that cannot be
    // read now leaves it to the first view that reads the entry whole.
    kit.show_busy();
    session.selected_entry = read_selected(session, whole_entry, {}).whole;
    kit.hide_busy();
    ui::ScreenScope list_scope(kit, {.fresh_list = true});
    kit.list().append("View ABEND Message");
    kit.list().append("View Server Screens");
    kit.list().append("View Register Contents");
    kit.list().sort();
    ui::PickListSpec spec;
    spec.title = "Available Options";
    spec.rows = 3;
    spec.min_width = 35;
    kit.list().title = spec.title;
    ui::ScreenScope scope(kit, {.help = help_topic::options, .key_help = ui::KeyHelp::plain});
    ui::run_pick_list(kit, spec, [&](int result, ui::ListEntry* row) {
        return on_option(kit, session, result, row);
    });
}

int run_abend_message_viewer(ui::Kit& kit, HistorySession& session) {
    if (!open_selected_entry(kit, session)) return -1;
    if (kit.take_alloc_failure(ui::Kit::Alloc::viewer)) {
        kit.hide_busy();
        ui::show_message(kit, "Unable To Allocate Memory For Viewer");
        return -1;
    }
    const std::string text = format_abend_message(session.current);
    ui::ScreenScope scope(kit, {.help = help_topic::abend_message});
    kit.hide_busy();
    ui::view_text(kit, session.find_text, "ABEND Message", text, 14, 70);
    return 0;
}

int run_register_window(ui::Kit& kit, HistorySession& session) {
    if (!open_selected_entry(kit, session)) return -1;
    kit.hide_busy();
    ui::ScreenScope list_scope(kit, {.fresh_list = true});
    kit.list().set_order(ui::List::Order::insertion);
    for (auto& row : format_register_rows(session.current)) kit.list().append(std::move(row));
    ui::PickListSpec spec;
    spec.title = "Status Registers At Time Of ABEND";
    spec.centre_row = 12;
    spec.centre_col = 50;
    spec.rows = 10;
    spec.min_width = 35;
    spec.text_width = 19;
    kit.list().title = spec.title;
    ui::ScreenScope scope(kit, {.help = help_topic::registers});
    ui::run_pick_list(kit, spec);
    return 0;
}

}  // namespace vigilor::history
