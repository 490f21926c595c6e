// Reading a history that the server module is still appending to. It writes an entry's record
// first and its saved screens after it, so an entry past what was read is taken only once it is
// complete: its record and all its `screen_count` screens are in the file. A fragment shorter
// than a record is never taken. An entry whose screens stay short while the file stops growing
// for short_entry_wait is taken as the listing walk lists such an entry, with the screens that
// are there; the next entry is then looked for where its record says it ends.
#pragma once

#include <chrono>
#include <cstdint>

#include "history/history_file.h"

namespace vigilor::history {

constexpr std::chrono::seconds short_entry_wait{5};

// Where the entry whose record is at `offset` and says `screen_count` ends: past its record and
// its saved screens (none for a negative count).
constexpr std::uint64_t entry_end(std::uint64_t offset, std::int32_t screen_count) {
    return offset + record_size +
           static_cast<std::uint64_t>(screen_count > 0 ? screen_count : 0) * saved_screen_size;
}

// An entry read past the end of what was read before.
struct AppendedEntry {
    std::uint64_t end = 0;     // where the entry after it begins, as its record says
    std::int64_t screens = 0;  // its saved screens in the file
    bool last = false;         // a negative screen count: nothing says where another begins
};

// Reads the record at `offset` as entry `index` of a file now `size` bytes long; `quiet` says
// the file has not grown for short_entry_wait. Returns 1 when the entry is to be taken (`out`
// says where it ends; the reader's record buffer holds it, current_row() is its row), 0 when it
// is not complete yet, -errno when the read failed.
long long read_appended(HistoryReader& reader, std::uint64_t offset, std::int64_t index,
                        std::uint64_t size, bool quiet, AppendedEntry& out);

}  // namespace vigilor::history
