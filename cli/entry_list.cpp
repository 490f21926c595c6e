/*
 * Turns a typed list such as "0,3,5-9" into inclusive index ranges and works out which of a file's
 * entries they name. Parsing keeps the ranges as typed, in any order and possibly overlapping;
 * selecting and counting pass them through merge_ranges first, so an index named twice counts
 * once.
 */
#include "cli/entry_list.h"

#include <algorithm>

namespace vigilor::cli {
namespace {

constexpr std::int64_t max_index = 2147483647;

}  // namespace

std::optional<std::int64_t> parse_entry_index(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after every digit, so the value is at most 2147483647 before the next
        // multiplication and 64 bits cannot overflow, however long the text.
        if (value > max_index) return std::nullopt;
    }
    return value;
}

std::optional<std::vector<EntryRange>> parse_entry_list(std::string_view text) {
    std::vector<EntryRange> ranges;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string_view item = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::size_t dash = item.find('-');
        // Without a dash this takes the whole item. Only the first dash splits: "5-9-12" fails on
        // "9-12", and "5-" on its empty end.
        auto first = parse_entry_index(item.substr(0, dash));
        auto last =
            dash == std::string_view::npos ? first : parse_entry_index(item.substr(dash + 1));
        if (!first || !last || *last < *first) return std::nullopt;
        ranges.push_back({*first, *last});
        if (comma == std::string_view::npos) break;
        // After a trailing comma this equals the text's length, where substr still works and
        // yields an empty item, which is refused.
        start = comma + 1;
    }
    return ranges;
}

std::vector<EntryRange> merge_ranges(const std::vector<EntryRange>& ranges) {
    std::vector<EntryRange> merged = ranges;
    std::sort(merged.begin(), merged.end(),
              [](const EntryRange& a, const EntryRange& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (std::size_t i = 1; i < merged.size(); ++i) {
        // The + 1 joins neighbours: 0-3 and 4-6 become 0-6. The larger end is kept because 2-9 may
        // be followed by 3-5.
        if (merged[i].first <= merged[kept].last + 1)
            merged[kept].last = std::max(merged[kept].last, merged[i].last);
        else
            merged[++kept] = merged[i];
    }
    merged.resize(merged.empty() ? 0 : kept + 1);
    return merged;
}

std::vector<std::int64_t> select_entries(const std::vector<EntryRange>& ranges,
                                         std::int64_t entry_count) {
    std::vector<std::int64_t> indexes;
    for (const auto& r : merge_ranges(ranges)) {
        for (std::int64_t i = r.first; i <= std::min(r.last, entry_count - 1); ++i)
            indexes.push_back(i);
    }
    return indexes;
}

bool names_entry_beyond(const std::vector<EntryRange>& ranges, std::int64_t entry_count) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const EntryRange& r) { return r.last >= entry_count; });
}

std::int64_t count_entries_beyond(const std::vector<EntryRange>& ranges, std::int64_t entry_count) {
    std::int64_t count = 0;
    // With 10 entries, 8-12 adds 12 - 10 + 1 = 3, for indexes 10, 11 and 12.
    for (const auto& r : merge_ranges(ranges))
        if (r.last >= entry_count) count += r.last - std::max(r.first, entry_count) + 1;
    return count;
}

}  // namespace vigilor::cli
