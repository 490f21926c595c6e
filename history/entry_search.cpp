/*
 * Builds the texts a find looks through, adding the views' word to the running process.
 */
#include "history/entry_search.h"

namespace vigilor::history {

void append_shown_process(std::string& out, std::string_view running_process) {
    out.append(running_process);
    out.append(process_word);
}

std::string shown_process(std::string_view running_process) {
    std::string out;
    out.reserve(running_process.size() + process_word.size());
    append_shown_process(out, running_process);
    return out;
}

SearchParts search_parts(const AbendRecord& record, std::string& room) {
    // Clearing drops the previous entry's text; the returned parts view `room`, so changing it
    // invalidates them.
    room.clear();
    append_shown_process(room, record.running_process);
    return SearchParts{record.server_name, record.abend_reason, room};
}

}  // namespace vigilor::history
