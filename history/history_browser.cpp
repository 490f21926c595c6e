#include "history/history_browser.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <span>

#include "history/abend_text.h"
#include "history/browser_entries.h"
#include "history/browser_groups.h"
#include "history/browser_reading.h"
#include "history/detail_views.h"
#include "history/filter_form.h"
#include "history/group_list.h"
#include "history/help_topics.h"
#include "history/history_file.h"
#include "history/history_watch.h"
#include "platform/dos_path.h"
#include "ui/find_prompt.h"
#include "ui/input_line.h"
#include "ui/messages.h"
#include "ui/pick_list.h"
#include "ui/screen_scope.h"

namespace vigilor::history {

namespace {

// The watch as the list's key loop looks after it.
struct ListWatch : ui::KeyWait {
    explicit ListWatch(ListState& s) : state(s) {}
    int fd() const override { return state.watch ? state.watch->fd() : -1; }
    std::int64_t due_ms() const override {
        return state.watch ? state.watch->due_ms() : std::numeric_limits<std::int64_t>::max();
    }
    bool look(std::int64_t now_ms) override { return state.watch && state.watch->look(now_ms); }
    ListState& state;
};

void show_entries(ui::Kit& kit, const ListState& state) {
    ui::List& list = kit.list();
    if (!state.filtered() && !state.newest_first && !state.group) {
        list.clear_view();
        return;
    }
    auto shown = shown_entries(state.texts, list, entry_filter(state.filter), state.newest_first);
    if (state.group)
        std::erase_if(shown, [&state](int i) {
            return state.signatures[static_cast<std::size_t>(i)] != *state.group;
        });
    list.set_view(std::move(shown));
}

void find_next(ui::Kit& kit, const HistorySession& session, const ListState& state) {
    const int found = find_next_entry(
        state.texts, kit.list(), platform::FoldedNeedle(session.find_text), kit.list().current);
    if (found < 0)
        ui::show_message(kit, "Text Not Found");
    else
        kit.list().current = found;
}

// What a key of the list works on.
struct Browser {
    ui::Kit& kit;
    HistorySession& session;
    ListState& state;
};

// `run` (a view or a report), and the list marked changed when it found a listed record that is
// no longer the one listed.
template <typename Run>
void noting_change(Browser& b, const Run& run) {
    b.session.listed_changed = false;
    run();
    if (b.session.listed_changed && b.state.watch) b.state.watch->mark_changed();
}

// Enter: the options menu of the highlighted entry.
int open_entry(Browser& b, ui::ListEntry* row) {
    if (const auto* entry = row ? ui::list_record<EntryRow>(b.kit.list(), *row) : nullptr) {
        b.session.selected_index = entry->index;
        b.session.selected_row = *entry;
        noting_change(b, [&b] { run_options_menu(b.kit, b.session); });
    }
    return ui::keep_open;
}

// F3: the report reads every marked row, shown or not, in file order.
int report(Browser& b, ui::ListEntry*) {
    if (b.session.run_report) noting_change(b, [&b] { b.session.run_report(b.kit); });
    return ui::keep_open;
}

int leave(Browser&, ui::ListEntry*) {
    return 0;
}

int find(Browser& b, ui::ListEntry*) {
    if (ui::ask_find_text(b.kit, b.session.find_text)) find_next(b.kit, b.session, b.state);
    return ui::keep_open;
}

int find_again(Browser& b, ui::ListEntry*) {
    if (!b.session.find_text.empty() || ui::ask_find_text(b.kit, b.session.find_text))
        find_next(b.kit, b.session, b.state);
    return ui::keep_open;
}

// F4: a Server field that starts no server name of the history is said so, and the list and the
// filter in force stay as they were.
int filter(Browser& b, ui::ListEntry*) {
    FilterFields fields = b.state.filter;
    if (!run_filter_form(b.kit, fields)) return ui::keep_open;
    if (!fields.server.empty() && !names_a_server(b.state.texts, fields.server)) {
        ui::show_message(b.kit, "No Server Named " + fields.server);
        return ui::keep_open;
    }
    b.state.filter = std::move(fields);
    show_entries(b.kit, b.state);
    return ui::keep_open;
}

// F6: the highlight stays on its ABEND, which stays where it stood on the screen as far as the
// list allows (the filter and Ctrl+R keep it too).
int newest_first(Browser& b, ui::ListEntry*) {
    ui::List& list = b.kit.list();
    const int was_at = list.current;
    b.state.newest_first = !b.state.newest_first;
    show_entries(b.kit, b.state);
    if (was_at >= 0 && list.current >= 0) list.top = std::max(0, list.top + list.current - was_at);
    return ui::keep_open;
}

// Ctrl+R: the entries appended since the list was read join it where the order puts them, the
// highlight and every mark staying on their entries. A file replaced or cut short is read again
// from the start, marks cleared (they would name other records).
int read_new_entries(Browser& b, ui::ListEntry*) {
    ListState& state = b.state;
    if (!state.watch) return ui::keep_open;
    ui::List& list = b.kit.list();
    const int highlighted = list.current >= 0 ? list.stored_index(list.current) : -1;
    const int was_at = list.current;
    // One open of the file checks it is still the one listed and reads what is new; a file found
    // replaced is read again from the start by that same open.
    HistoryReader replaced;
    bool read = false;
    const auto reading = [&] {
        if (!read) b.kit.show_busy();
        read = true;
    };
    const int error = state.watch->read_new(
        b.kit.backend().monotonic_ms(),
        [&](const RecordBytes& record, const EntryRow& row) {
            reading();
            if (!b.kit.take_alloc_failure(ui::Kit::Alloc::row))
                list_entry(b.kit, state, record, row);
        },
        [&](const RecordBytes& record, const EntryRow& listed, const EntryRow& row) {
            reading();
            list_whole(list, state, record, listed, row);
        },
        &replaced);
    if (state.watch->open_error()) {
        ui::show_message(b.kit, "Cannot Open File");
        return ui::keep_open;
    }
    if (state.watch->changed()) {
        ui::show_message(b.kit, history_changed_message);
        if (replaced.descriptor() < 0) {
            auto reader = HistoryReader::open(b.session.history_path);
            if (!reader) {
                ui::show_message(b.kit, "Cannot Open File");
                return ui::keep_open;
            }
            replaced = std::move(reader.value);
        }
        list.clear();
        state.texts.clear();
        state.signatures.clear();
        read_list(b.kit, b.session, state, replaced);
        if (state.group) state.signatures = entry_signatures(state.texts);
        show_entries(b.kit, state);
        list.current = list.empty() ? -1 : 0;
        list.top = 0;
        return ui::keep_open;
    }
    if (!read) {
        if (error) ui::show_message(b.kit, history_unreadable_message);
        return ui::keep_open;
    }
    b.kit.hide_busy();
    if (state.group) add_entry_signatures(state.texts, state.signatures);
    show_entries(b.kit, state);
    if (highlighted >= 0) {
        const int now_at = list.shown_position(highlighted);
        if (now_at >= 0) {
            list.current = now_at;
            // The highlighted row stays where it stood on the screen.
            list.top = std::max(0, list.top + now_at - was_at);
        }
    }
    if (error) ui::show_message(b.kit, history_unreadable_message);
    return ui::keep_open;
}

// F3 in the group list: the report of the group's entries among `base`, as if they were the
// marked ones; the user's marks are put back after it.
void report_group(Browser& b, std::span<const int> base, SignatureId id) {
    std::vector<ui::ListEntry>& entries = b.kit.list().entries();
    std::vector<bool> marks;
    marks.reserve(entries.size());
    for (auto& e : entries) {
        marks.push_back(e.mark);
        e.mark = false;
    }
    for (int i : base)
        if (b.state.signatures[static_cast<std::size_t>(i)] == id)
            entries[static_cast<std::size_t>(i)].mark = true;
    if (b.session.run_report) noting_change(b, [&b] { b.session.run_report(b.kit); });
    std::vector<ui::ListEntry>& after = b.kit.list().entries();
    for (std::size_t i = 0; i < after.size() && i < marks.size(); ++i) after[i].mark = marks[i];
}

// F9: the groups of what the filter lets through; Enter there shows one group, Esc every entry,
// F3 reports the highlighted group and opens the list again on it.
int groups(Browser& b, ui::ListEntry*) {
    ListState& state = b.state;
    add_entry_signatures(state.texts, state.signatures);
    const auto base = shown_entries(state.texts, b.kit.list(), entry_filter(state.filter), false);
    std::optional<SignatureId> highlighted = state.group;
    GroupChoice choice;
    for (;;) {
        const std::unique_ptr<EntryPricing> pricing =
            b.session.pricing ? b.session.pricing() : nullptr;
        choice =
            run_group_list(b.kit, state.texts, state.signatures, base, highlighted, pricing.get());
        if (!choice.report) break;
        report_group(b, base, choice.id);
        highlighted = choice.id;
    }
    state.group = choice.chosen ? std::optional(choice.id) : std::nullopt;
    show_entries(b.kit, state);
    return ui::keep_open;
}

// A key of the list: the pick list's row for it (the result it hands over) and what it does,
// ui::keep_open or the value that closes the list. Enter, F3 and Esc give the pick list's own
// results, whose marking rules the report relies on; the others a result of their own.
struct BrowserKey {
    ui::PickKey pick;
    int (*run)(Browser&, ui::ListEntry* row);
};

// A new key of the list is one row here: a key still free (F9, Ctrl+R), a result of its own (the
// next bit up) and the function it runs; then its line in help topic 1, in the README's keys and
// in vigilor(1). The key-help line stays as it is: its words are the pick list's rows'.
constexpr std::array<BrowserKey, 9> browser_key_rows = {{
    {{ui::key_enter, ui::PickAction::give_result, ui::result_enter, "Enter"}, open_entry},
    {{ui::key_f3, ui::PickAction::give_result, ui::result_f3, "F3"}, report},
    {{ui::key_escape, ui::PickAction::give_result, ui::result_escape, "Esc"}, leave},
    {{ui::key_f2, ui::PickAction::give_result, 256, "F2"}, find},
    {{ui::key_f4, ui::PickAction::give_result, 512, "F4"}, filter},
    {{ui::key_f6, ui::PickAction::give_result, 1024, "F6"}, newest_first},
    {{ui::key_f8, ui::PickAction::give_result, 2048, "F8"}, find_again},
    {{ui::key_f9, ui::PickAction::give_result, 4096, "F9"}, groups},
    {{ui::key_ctrl_r, ui::PickAction::give_result, 8192, "Ctrl+R"}, read_new_entries},
}};

constexpr std::array<ui::PickKey, browser_key_rows.size()> browser_pick_keys = [] {
    std::array<ui::PickKey, browser_key_rows.size()> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = browser_key_rows[i].pick;
    return keys;
}();

int on_list_key(Browser& b, int result, ui::ListEntry* row) {
    for (const BrowserKey& key : browser_key_rows)
        if (key.pick.result == result) return key.run(b, row);
    return 0;
}

}  // namespace

std::span<const ui::PickKey> browser_keys() {
    return browser_pick_keys;
}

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
        typed = ui::input_line(kit, prompt, path);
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
    ListState state;  // the list's rows are made from its texts while it is shown
    ui::ScreenScope list_scope(kit, {.fresh_list = true});
    read_list(kit, session, state, reader.value);

    ui::PickListSpec spec;
    spec.title = "Recorded ABEND Entries";
    spec.rows = 10;
    spec.min_width = 75;
    spec.accept = 0;  // the list's keys are its own table's
    spec.screen_keys = browser_pick_keys;
    spec.marking = true;
    spec.status = [&kit, &state](std::size_t room) {
        ListStatus status = list_status(kit.list(), state.newest_first, state.filtered());
        if (state.group) status.group = short_signature_id(*state.group);
        if (state.watch) {
            status.new_entries = state.watch->new_entries();
            status.file_changed = state.watch->changed();
        }
        return format_list_status(status, room);
    };
    ListWatch watch(state);
    spec.wait = &watch;
    kit.list().title = spec.title;
    ui::ScreenScope scope(kit, {.help = help_topic::entry_list, .key_help = ui::KeyHelp::report});
    kit.hide_busy();
    Browser browser{kit, session, state};
    ui::run_pick_list(kit, spec, [&browser](int result, ui::ListEntry* row) {
        return on_list_key(browser, result, row);
    });
    return 0;
}

}  // namespace vigilor::history
