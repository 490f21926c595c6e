// The entry lists of the command line ("0,3,5-9"): entry indexes from 0, as the console counts
// its history entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vigilor::cli {

struct EntryRange {
    std::int64_t first = 0;
    std::int64_t last = 0;  // inclusive
    bool operator==(const EntryRange&) const = default;
};

// One entry index: decimal digits only, at most 2^31 - 1.
std::optional<std::int64_t> parse_entry_index(std::string_view text);

// The ranges of a list of indexes and ranges separated by commas; nothing when the text is not
// such a list (empty items, a range that runs backwards, an index past 2^31 - 1).
std::optional<std::vector<EntryRange>> parse_entry_list(std::string_view text);

// The ranges sorted, overlapping and adjoining ones joined: ascending and disjoint, so a walk in
// file order tells whether an index is named with one step forward at a time.
std::vector<EntryRange> merge_ranges(const std::vector<EntryRange>& ranges);

// The indexes below `entry_count` that the ranges name, ascending and each once (the report
// takes the entries in file order, as the console takes its marked rows). Never more than
// `entry_count` indexes, however wide a range.
std::vector<std::int64_t> select_entries(const std::vector<EntryRange>& ranges,
                                         std::int64_t entry_count);

// Whether a range reaches at or past `entry_count`.
bool names_entry_beyond(const std::vector<EntryRange>& ranges, std::int64_t entry_count);
// How many indexes at or past `entry_count` the ranges name, each once.
std::int64_t count_entries_beyond(const std::vector<EntryRange>& ranges, std::int64_t entry_count);

}  // namespace vigilor::cli
