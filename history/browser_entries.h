// What the history browser keeps of each listed entry beyond its row (the server name, the
// whole reason, the running process as the views show it, the exception number, the time and
// the downtime), and
// the finding, filtering and ordering it does with them. The rows themselves stay in the kit's
// list, in file order, each with its EntryRow as the list's record; their texts are made from
// these when they are drawn or searched, never kept (show_rows_of). A filter or an order is a
// view of that list (ui/list.h), so every entry keeps its mark whether it is shown or not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/abend_text.h"
#include "history/entry_search.h"
#include "platform/cp437_fold.h"
#include "platform/local_time.h"
#include "ui/list.h"

namespace vigilor::history {

// The texts of the entries in the order of the list's stored rows: entry i belongs to row i.
class EntryTexts {
  public:
    void add(std::int32_t abend_time, std::string_view server_name, std::string_view abend_reason,
             std::string_view running_process = {}, std::int32_t exception_number = 0,
             std::int32_t downtime = 0);
    void clear();
    // Drops the last entry's texts (to add them again as its whole record gives them).
    void remove_last();
    // Room for `entries` entries of `text_bytes` texts in all; the texts' bytes so far.
    void reserve(std::size_t entries, std::size_t text_bytes);
    std::size_t text_bytes() const { return texts_.size(); }
    std::size_t size() const { return items_.size(); }
    std::int32_t abend_time(std::size_t i) const { return items_[i].abend_time; }
    // How many different sets of texts (server, reason, process) the entries have.
    std::size_t distinct_texts() const { return distinct_.size(); }
    std::string_view server_name(std::size_t i) const;
    std::string_view abend_reason(std::size_t i) const;
    // What the entry's fault signature is made of beside the reason (the ABEND Groups, F9).
    std::string_view running_process(std::size_t i) const;
    std::int32_t exception_number(std::size_t i) const { return items_[i].exception_number; }
    // Restore time minus ABEND time, what the entry's cost is priced from (the ABEND Groups).
    std::int32_t downtime(std::size_t i) const { return items_[i].downtime; }
    // The process as the views show it ("Remirror Process"), which is what is kept.
    std::string_view shown_process(std::size_t i) const;
    // What a find or the filter's text looks in (history/entry_search.h).
    SearchParts search_parts(std::size_t i) const;
    // Appends the entry's row text (format_row_text of its time and reason), of the reason no
    // more than `reason_bytes`. The local days of the times are cached here, for the zone the
    // first row was made in.
    void append_row_text(std::size_t i, std::string& out,
                         std::size_t reason_bytes = std::string_view::npos) const;
    // The same row's first `head` bytes, or more of it (ui::List::RowText).
    void append_row_head(std::size_t i, std::string& out, std::size_t head) const;
    // The date text the entry's row starts with (RowDays::date).
    std::string_view row_date(std::size_t i) const { return days_.date(abend_time(i)); }
    // Heap bytes held (the bench's memory figure).
    std::size_t bytes_held() const;

  private:
    // Entries of one server, reason and process share one copy of those texts: sixteen bytes per
    // entry, and per different set of texts its place (eight bytes), its hash, a slot of the
    // table that finds it and its bytes. The texts of a set stand one after the other in one
    // buffer; the process is kept whole (its field holds up to 258 bytes), as its signature
    // reads it, with the word the views add after it, as a find reads it.
    struct Texts {
        std::uint32_t offset;
        std::uint8_t server_length;
        std::uint8_t reason_length;
        std::uint16_t process_length;
    };
    struct Item {
        std::uint32_t texts;  // in distinct_
        std::int32_t abend_time;
        std::int32_t exception_number;
        std::int32_t downtime;
    };
    const Texts& texts_of(std::size_t i) const { return distinct_[items_[i].texts]; }
    std::uint32_t find_or_keep(std::string_view server_name, std::string_view abend_reason,
                               std::string_view running_process);
    bool same_texts(const Texts& t, std::string_view server_name, std::string_view abend_reason,
                    std::string_view running_process) const;
    void grow_slots();
    std::vector<Item> items_;
    std::vector<Texts> distinct_;
    std::vector<std::uint64_t> hashes_;  // of each of distinct_
    std::vector<std::uint32_t> slots_;   // open addressing: 1 + a place in distinct_, or 0
    std::string texts_;
    mutable RowDays days_;
};

// Makes the rows' texts of `rows` from `texts` as they are asked for (ui::List::set_row_text):
// the row of stored entry i is entry i's. The list refers to `texts` until it is cleared.
void show_rows_of(ui::List& rows, const EntryTexts& texts);

// What the filter form asks for; an empty text and a missing time ask nothing.
struct EntryFilter {
    std::string server;                       // the start of the server name, ignoring case
    std::string text;                         // in the entry's search parts or the row
    std::optional<std::int64_t> from, until;  // inclusive calendar times
    bool active() const { return !server.empty() || !text.empty() || from || until; }
};

// Whether the name of a server of the history starts with `server`, ignoring case: the filter's
// Server field finds every such server ("acct" finds ACCT_FS1 and ACCT_FS2).
bool names_a_server(const EntryTexts& texts, std::string_view server);

// The stored rows to show, in the order to show them: those the filter lets through, in file
// order, or newest first by ABEND time (file order among equal times).
std::vector<int> shown_entries(const EntryTexts& texts, const ui::List& rows,
                               const EntryFilter& filter, bool newest_first);

// The shown position of the next shown entry after `from` that holds the needle, wrapping past
// the end and trying `from` itself last; -1 when no shown entry holds it.
int find_next_entry(const EntryTexts& texts, const ui::List& rows,
                    const platform::FoldedNeedle& needle, int from);

// The list's state in its bottom frame: "12 entries", "7 of 12 entries, 2 marked (1 hidden),
// newest first, filtered", "3 of 12 entries, group 1a2b3c", "12 entries, 2 new: Ctrl+R reads
// them", "12 entries, history file has changed".
struct ListStatus {
    int total = 0, shown = 0, marked = 0, hidden_marked = 0;
    bool newest_first = false, filtered = false;
    std::string group;  // the first digits of the signature of the group shown alone (F9)
    std::int64_t new_entries = 0;  // complete entries appended since the list was read
    bool file_changed = false;     // the file was replaced or cut short under the list
};
ListStatus list_status(const ui::List& rows, bool newest_first, bool filtered);
// A text longer than `room` loses its parts in this order until it fits: "newest first", then
// "filtered", then the marked counts; the count of new entries (or the changed file) never.
std::string format_list_status(const ListStatus& status, std::size_t room = std::string::npos);

}  // namespace vigilor::history
