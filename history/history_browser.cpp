#include "history/history_browser.h"

#include <any>

#include "history/abend_text.h"
#include "history/detail_views.h"
#include "history/history_file.h"
#include "ui/messages.h"
#include "ui/screen_scope.h"

namespace vigilor::history {

namespace {

constexpr int help_prompt = 0;
constexpr int help_list = 1;

int on_list_event(ui::Kit& kit, HistorySession& session, int result, ui::ListEntry* row) {
    if (result == ui::result_enter) {
        if (const auto* entry = row ? std::any_cast<EntryRow>(&row->data) : nullptr) {
            session.selected_index = entry->index;
            session.selected_row = *entry;
            run_options_menu(kit, session);
        }
        return ui::keep_open;
    }
    if (result == ui::result_f3) {
        if (session.run_report) session.run_report(kit);
        return ui::keep_open;
    }
    return 0;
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
        ui::ScreenScope scope(kit, {.help = help_prompt});
        typed = kit.input_line(prompt, path);
    }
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
    kit.list().set_order(ui::List::Order::insertion);
    kit.show_busy();
    HistoryReader& walk = reader.value;
    walk.list_entries([&](std::int64_t, const RecordBytes& record) {
        // A row that cannot be had is left out; the others are still listed.
        if (!kit.take_alloc_failure(ui::Kit::Alloc::row))
            kit.list().append(format_row_text(record), std::any(walk.current_row()));
        return true;
    });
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
    spec.accept = ui::result_escape | ui::result_f3 | ui::result_enter;
    spec.marking = true;
    kit.list().title = spec.title;
    ui::ScreenScope scope(kit, {.help = help_list, .key_help = ui::KeyHelp::report});
    kit.hide_busy();
    kit.run_pick_list(spec, [&](int result, ui::ListEntry* row) {
        return on_list_event(kit, session, result, row);
    });
    return 0;
}

}  // namespace vigilor::history
