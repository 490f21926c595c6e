#include "history/browser_reading.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include "platform/dos_path.h"
#include "ui/messages.h"

namespace vigilor::history {

namespace {

std::string_view server_name_of(const RecordBytes& record) {
    const auto* text = reinterpret_cast<const char*>(record.bytes().data() + field::server_name);
    return std::string_view(text, ::strnlen(text, field::server_name_width));
}

// The file's size for the busy notice's progress; 0 (no progress shown) when it cannot be had.
std::uint64_t history_file_size(const std::string& history_path) {
    const auto path = platform::resolve_dos_path(history_path);
    if (!path) return 0;
    std::error_code ec;
    const auto size = std::filesystem::file_size(*path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

void add_texts(ListState& state, const RecordBytes& record) {
    state.texts.add(record.abend_time(), server_name_of(record), record.abend_reason(),
                    record.running_process(), record.exception_number(), record.downtime());
}

// Once the first entries are read, room for as many as the file's size holds at their mean size
// and a little more, so that a long list's vectors do not grow by copying themselves.
void make_room(ui::Kit& kit, ListState& state, const HistoryReader& walk, std::uint64_t size) {
    constexpr std::int64_t sample = 1024;
    if (walk.next_index() != sample || walk.position() == 0 || size <= walk.position()) return;
    const double per_entry = double(walk.position()) / double(sample);
    const auto entries = static_cast<std::size_t>(double(size) / per_entry * 1.05) + 16;
    if (entries > static_cast<std::size_t>(std::numeric_limits<int>::max())) return;
    ui::List& rows = kit.list();
    rows.reserve(entries);
    ui::list_records<EntryRow>(rows).reserve(entries);
    state.texts.reserve(entries, entries / static_cast<std::size_t>(sample) *
                                     std::max<std::size_t>(state.texts.text_bytes(), 1));
}

}  // namespace

void list_entry(ui::Kit& kit, ListState& state, const RecordBytes& record, const EntryRow& row) {
    ui::List& rows = kit.list();
    rows.append({}, ui::keep_record(rows, row));
    add_texts(state, record);
}

void list_whole(ui::List& list, ListState& state, const RecordBytes& record, const EntryRow& listed,
                const EntryRow& row) {
    if (list.entries().empty() || state.texts.size() != list.entries().size()) return;
    std::vector<EntryRow>& rows = ui::list_records<EntryRow>(list);
    const std::int32_t key = list.entries().back().key;
    if (key < 0 || static_cast<std::size_t>(key) >= rows.size() ||
        rows[static_cast<std::size_t>(key)] != listed)
        return;
    rows[static_cast<std::size_t>(key)] = row;
    // The last entry's signature was of its fragment; it is worked out again with the new ones.
    if (state.signatures.size() >= state.texts.size())
        state.signatures.resize(state.texts.size() - 1);
    state.texts.remove_last();
    add_texts(state, record);
}

void read_list(ui::Kit& kit, HistorySession& session, ListState& state, HistoryReader& walk) {
    session.listed_file = walk.identity();
    kit.list().set_order(ui::List::Order::insertion);
    show_rows_of(kit.list(), state.texts);
    kit.show_busy();
    const std::uint64_t file_size = history_file_size(session.history_path);
    ListedHistory listed;
    listed.identity = walk.identity();
    walk.list_entries([&](std::int64_t, const RecordBytes& record) {
        // A row that cannot be had is left out; the others are still listed.
        const EntryRow row = walk.current_row();  // one digest of the record's bytes
        if (!kit.take_alloc_failure(ui::Kit::Alloc::row)) list_entry(kit, state, record, row);
        listed.note(row, record);
        kit.busy_progress(walk.position(), file_size);
        make_room(kit, state, walk, file_size);
        return true;
    });
    const bool read_whole = walk.error() == 0;
    listed.entries = walk.next_index();
    listed.size = std::max(walk.position(), file_size);
    walk = HistoryReader();  // closed before the user gets control
    // The list's vectors grew by doubling; the buffers they left are given back to the system.
    ::malloc_trim(0);
    state.watch.reset();
    if (const auto path = platform::resolve_dos_path(session.history_path); path && read_whole)
        state.watch = std::make_unique<HistoryWatch>(*path, listed, kit.backend().monotonic_ms());
    if (!read_whole) {
        kit.hide_busy();
        ui::show_message(kit, history_unreadable_message);
    }
}

}  // namespace vigilor::history
