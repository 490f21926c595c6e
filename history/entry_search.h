// What finding a text in an ABEND looks at, one rule for every place that finds: the console's
// find (F2/F8) and its filter's Text field, and vigilor-report's -g. The parts are the server
// name, the whole reason and the running process as the detail views show it, with the word
// they add ("Remirror Process"); each part is searched on its own, so a text never runs from one
// part into the next. The console also looks in the row's date text, which is not an entry's
// own text (the command line chooses dates with --since/--until).
#pragma once

#include <string>
#include <string_view>

#include "history/history_record.h"
#include "platform/cp437_fold.h"

namespace vigilor::history {

// The word the views put after the running process's name.
inline constexpr std::string_view process_word = " Process";

// "<running process> Process", as the halt message shows it.
std::string shown_process(std::string_view running_process);
void append_shown_process(std::string& out, std::string_view running_process);

// The searchable parts of one entry, CP437.
struct SearchParts {
    std::string_view server_name, abend_reason, shown_process;

    // Whether `match` holds for any part, tried in turn.
    template <typename Match>
    bool any(Match&& match) const {
        return match(server_name) || match(abend_reason) || match(shown_process);
    }
    bool hold(const platform::FoldedNeedle& needle) const {
        return any([&needle](std::string_view part) { return needle.found_in(part); });
    }
};

// The record's texts that the parts are made of (decode_record_into's RecordTexts).
inline constexpr unsigned search_texts =
    server_name_text | abend_reason_text | running_process_text;

// The parts of a decoded record; the shown process is built in `room` (kept by the caller, so a
// walk reuses it).
SearchParts search_parts(const AbendRecord& record, std::string& room);

}  // namespace vigilor::history
