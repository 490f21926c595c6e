// The command line's own parsers over any text: entry lists select ascending, distinct indexes
// below the entry count however wide their ranges, and merge into ascending ranges apart that
// name the same indexes; a date that parses is written back in
// ISO 8601 and reads back as the same second; a date option's span back never lies after the
// run's clock, and the end of a day or month never before its start.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/calendar.h"
#include "cli/entry_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vigilor::cli;
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 0);
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto ranges = parse_entry_list(text)) {
        const std::int64_t count = 1000;
        auto indexes = select_entries(*ranges, count);
        if (indexes.size() > static_cast<std::size_t>(count)) std::abort();
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            if (indexes[i] < 0 || indexes[i] >= count) std::abort();
            if (i > 0 && indexes[i] <= indexes[i - 1]) std::abort();
        }
        // The merged ranges that the report's walk steps through: ascending, apart, and naming
        // exactly the indexes of the ranges typed.
        auto merged = merge_ranges(*ranges);
        for (std::size_t i = 0; i < merged.size(); ++i) {
            if (merged[i].last < merged[i].first) std::abort();
            if (i > 0 && merged[i].first <= merged[i - 1].last + 1) std::abort();
        }
        auto named = [&](const std::vector<EntryRange>& list, std::int64_t index) {
            for (const auto& r : list)
                if (r.first <= index && index <= r.last) return true;
            return false;
        };
        for (const auto& r : *ranges) {
            for (std::int64_t edge : {r.first - 1, r.first, r.last, r.last + 1})
                if (edge >= 0 && named(*ranges, edge) != named(merged, edge)) std::abort();
        }
    }

    for (DayEdge edge : {DayEdge::start, DayEdge::end}) {
        auto t = parse_local_date(text, edge);
        if (!t) continue;
        std::string iso = iso8601_local(*t);
        if (iso.size() < 25) std::abort();
        if (parse_local_date(std::string_view(iso).substr(0, 19), DayEdge::start) != t)
            std::abort();
    }

    const std::int64_t now = 1797999699;
    auto start = parse_date_option(text, DayEdge::start, now);
    auto end = parse_date_option(text, DayEdge::end, now);
    if (start.has_value() != end.has_value()) std::abort();
    if (start && *end < *start) std::abort();
    if (start && !text.empty() && text[0] == '-' && *start > now) std::abort();
    return 0;
}
