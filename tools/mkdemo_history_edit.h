// Changes made in place to a history file, as the server module makes them while the console
// and vigilor-report read it: an entry appended in two writes with a pause between them, or
// only part of one; a history cut after its first entries.
#pragma once

#include <string>

#include "history/history_record.h"

namespace vigilor::tools {

// How an entry is appended.
struct AppendSteps {
    long split = static_cast<long>(history::record_size);  // bytes of the first write
    long pause_ms = 0;                                     // between the two writes
    long only = -1;  // when not negative: this many bytes of the entry and no more
    long from = 0;   // the bytes of the entry before this were written already
};

// Writes `entry` (a record and its screens) at the end of the file at `path`, made when there
// is none; 0, or 1 after a message.
int append_in_place(std::string entry, const char* path, const AppendSteps& steps);

// Cuts a history after its first `keep` entries (a file shorter than that stays as it is);
// 0, or 1 after a message.
int truncate_entries(long keep, const char* path);

}  // namespace vigilor::tools
