/*
 * Judges from a record and the file's size whether an appended entry can be taken yet.
 */
#include "history/growing_history.h"

#include <algorithm>

namespace vigilor::history {

long long read_appended(HistoryReader& reader, std::uint64_t offset, std::int64_t index,
                        std::uint64_t size, bool quiet, AppendedEntry& out) {
    if (offset >= size) return 0;
    const long long n = reader.read_record_at(offset, index);
    if (n < 0) return n;
    if (n < static_cast<long long>(record_size)) return 0;
    const std::int32_t count = reader.record_bytes().screen_count();
    const std::uint64_t first_screen = offset + record_size;
    const std::uint64_t end = entry_end(offset, count);
    // When quiet, a short entry is taken all the same, and `out.end` may then lie past the file's
    // end.
    if (end > size && !quiet) return 0;
    out.end = end;
    out.last = count < 0;
    out.screens = 0;
    // Rounds up, so a partly written screen counts: two screens and one byte give 3, if the record
    // claims that many.
    if (count > 0 && size > first_screen)
        out.screens = static_cast<std::int64_t>(std::min<std::uint64_t>(
            (size - first_screen + saved_screen_size - 1) / saved_screen_size,
            static_cast<std::uint64_t>(count)));
    return 1;
}

}  // namespace vigilor::history
