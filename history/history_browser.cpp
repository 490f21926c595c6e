/*
 * Prompts for a history file, lists its ABENDs and handles the list's keys until the user leaves.
 * One walk through the file fills the kit's list with rows and, in step with it, a ListState with
 * the texts that finding, filtering and ordering work on; the file is then closed. From there
 * on_list_event changes the view or the current row, or stores the chosen EntryRow in the session,
 * from which the detail views read the record again. The ListState is local to one run, so filter
 * and order start afresh each time.
 */
#include "history/history_browser.h"

#include <any>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "history/abend_text.h"
#include "history/browser_entries.h"
#include "history/detail_views.h"
#include "history/filter_form.h"
#include "history/help_topics.h"
#include "history/history_file.h"
#include "platform/dos_path.h"
#include "ui/find_prompt.h"
#include "ui/messages.h"
#include "ui/screen_scope.h"

namespace vigilor::history {

namespace {

// What the list keeps beside its rows for finding, filtering and ordering them.
struct ListState {
    // Added to only when a row is appended, and in the same order, so item n belongs to row n.
    EntryTexts texts;
    FilterFields filter;
    bool newest_first = false;
    // Any one field that is not empty makes the list count as filtered.
    bool filtered() const { return !(filter == FilterFields{}); }
};

std::string_view server_name_of(const RecordBytes& record) {
    const auto* text = reinterpret_cast<const char*>(record.bytes().data() + field::server_name);
    // strnlen stops at the field's width when the NUL is missing. The view points into the
    // record's own bytes and is good only while they stay unchanged.
    return std::string_view(text, ::strnlen(text, field::server_name_width));
}

// The file's size for the busy notice's progress; 0 (no progress shown) when it cannot be had.
std::uint64_t history_file_size(const std::string& history_path) {
    const auto path = platform::resolve_dos_path(history_path);
    if (!path) return 0;
    std::error_code ec;
    // The error_code form does not throw; on failure it returns the largest value of its type, so
    // ec must decide and not the size.
    const auto size = std::filesystem::file_size(*path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

// The rows stay in the list with their marks; only the view over them changes. File order without
// a filter is the list as it was built and needs no view.
void show_entries(ui::Kit& kit, const ListState& state) {
    ui::List& list = kit.list();
    if (!state.filtered() && !state.newest_first) {
        list.clear_view();
        return;
    }
    list.set_view(shown_entries(state.texts, list, entry_filter(state.filter), state.newest_first));
}

void find_next(ui::Kit& kit, const ListState& state) {
    // A hit becomes the current row, from which the next search starts; a negative result leaves
    // the current row where it was.
    const int found = find_next_entry(state.texts, kit.list(),
                                      platform::FoldedNeedle(kit.find_text()), kit.list().current);
    if (found < 0)
        ui::show_message(kit, "Text Not Found");
    else
        kit.list().current = found;
}

int on_list_event(ui::Kit& kit, HistorySession& session, ListState& state, int result,
                  ui::ListEntry* row) {
    switch (result) {
        case ui::result_enter:
            // The pointer form of any_cast gives null rather than throwing when the data is not an
            // EntryRow, so Enter then does nothing.
            if (const auto* entry = row ? std::any_cast<EntryRow>(&row->data) : nullptr) {
                session.selected_index = entry->index;
                // open_selected_entry reads by this copy, so it must be set before the menu runs.
                session.selected_row = *entry;
                run_options_menu(kit, session);
            }
            return ui::keep_open;
        case ui::result_f3:
            // The report reads every marked row, shown or not, in file order.
            if (session.run_report) session.run_report(kit);
            return ui::keep_open;
        case result_find:
            if (ui::ask_find_text(kit)) find_next(kit, state);
            return ui::keep_open;
        case result_find_next:
            // Once a text has been given, this key searches at once, while result_find asks each
            // time.
            if (!kit.find_text().empty() || ui::ask_find_text(kit)) find_next(kit, state);
            return ui::keep_open;
        case result_filter:
            if (run_filter_form(kit, state.filter)) show_entries(kit, state);
            return ui::keep_open;
        case result_newest_first:
            // The first row (the newest ABEND, or the first recorded) is what the user asked
            // to see.
            state.newest_first = !state.newest_first;
            show_entries(kit, state);
            kit.list().current = kit.list().empty() ? -1 : 0;
            kit.list().top = 0;
            return ui::keep_open;
        default:
            return 0;
    }
}

}  // namespace

int run_history_browser(ui::Kit& kit, HistorySession& session) {
    ui::InputSpec prompt;
    prompt.label = "Enter History File Name : ";
    prompt.width = 75;
    prompt.max_length = static_cast<int>(history_path_limit);
    prompt.upper_case = true;
    std::string path = session.history_path;
    int typed;
    {
        ui::ScreenScope scope(kit, {.help = help_topic::file_prompt});
        typed = kit.input_line(prompt, path);
    }
    // Escape leaves before the session's path is touched.
    if (typed & ui::input_escape) return 0;
    if (path.size() > history_path_limit) path.resize(history_path_limit);
    session.history_path = path;
    if (path.empty()) return 0;

    auto reader = HistoryReader::open(session.history_path);
    if (!reader) {
        ui::show_message(kit, "Cannot Open File");
        return -1;
    }
    ui::ScreenScope list_scope(kit, {.fresh_list = true});
    // Keeps the rows in file order, which the texts stored beside them rely on.
    kit.list().set_order(ui::List::Order::insertion);
    kit.show_busy();
    ListState state;
    const std::uint64_t file_size = history_file_size(session.history_path);
    HistoryReader& walk = reader.value;
    walk.list_entries([&](std::int64_t, const RecordBytes& record) {
        // A row that cannot be had is left out; the others are still listed.
        if (!kit.take_alloc_failure(ui::Kit::Alloc::row)) {
            // Row and texts are added together or not at all; one without the other would put
            // every later pair out of step.
            kit.list().append(format_row_text(record), std::any(walk.current_row()));
            state.texts.add(record.abend_time(), server_name_of(record), record.abend_reason());
        }
        kit.busy_progress(walk.position(), file_size);
        return true;
    });
    // Taken before the reader is replaced below, since a new reader's error() is 0.
    const bool read_whole = walk.error() == 0;
    reader.value = HistoryReader();  // closed before the user gets control
    if (!read_whole) {
        kit.hide_busy();
        ui::show_message(kit, history_unreadable_message);
    }

    ui::PickListSpec spec;
    spec.title = "Recorded ABEND Entries";
    spec.rows = 10;
    spec.min_width = 75;
    spec.accept = 0;  // the list's keys are its own table's
    spec.screen_keys = browser_keys;
    spec.marking = true;
    // Refers to the local state, which outlives the run_pick_list call below, so the status
    // follows each change of order or filter.
    spec.status = [&kit, &state] {
        return format_list_status(list_status(kit.list(), state.newest_first, state.filtered()));
    };
    kit.list().title = spec.title;
    ui::ScreenScope scope(kit, {.help = help_topic::entry_list, .key_help = ui::KeyHelp::report});
    kit.hide_busy();
    kit.run_pick_list(spec, [&](int result, ui::ListEntry* row) {
        return on_list_event(kit, session, state, result, row);
    });
    return 0;
}

}  // namespace vigilor::history
