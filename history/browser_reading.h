// The history list's state beside its rows (the texts for find, filter and order, the groups'
// signatures, the file's watch) and the reading of the history file into the list.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "history/browser_entries.h"
#include "history/fault_signature.h"
#include "history/filter_form.h"
#include "history/history_browser.h"
#include "history/history_file.h"
#include "history/history_record.h"
#include "history/history_watch.h"
#include "ui/kit.h"

namespace vigilor::history {

// What the list keeps beside its rows for finding, filtering and ordering them.
struct ListState {
    EntryTexts texts;
    FilterFields filter;
    bool newest_first = false;
    bool filtered() const { return !(filter == FilterFields{}); }
    // F9: every entry's signature, worked out the first time the groups are asked for, and the
    // group the list shows alone.
    std::vector<SignatureId> signatures;
    std::optional<SignatureId> group;
    // The file's watch while the list waits for a key: none when the list is not the whole
    // history (a read failed) or the file's place is not known.
    std::unique_ptr<HistoryWatch> watch;
};

// One entry into the list: its row and the texts kept beside it.
void list_entry(ui::Kit& kit, ListState& state, const RecordBytes& record, const EntryRow& row);

// The last row, listed while the server module was writing its record, as the whole record
// gives it: its texts and the row its record is read again by.
void list_whole(ui::List& list, ListState& state, const RecordBytes& record, const EntryRow& listed,
                const EntryRow& row);

// The listing walk into the (empty) list, under the busy notice; the file is closed before the
// user gets control, and its watch starts from what was read. Shows the message of a walk that
// could not read the file to its end.
void read_list(ui::Kit& kit, HistorySession& session, ListState& state, HistoryReader& walk);

}  // namespace vigilor::history
