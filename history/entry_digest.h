// The digest of one whole entry, its record and its saved screens. The views of an entry take
// it when the entry's options menu opens and check it before each view shows anything, so that
// an entry rewritten in place under the open menu (a saved screen's bytes alone, say) is seen,
// which the row's digest of the record alone cannot see.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

#include "history/history_file.h"
#include "history/history_record.h"

namespace vigilor::history {

struct EntryDigest {
    std::uint64_t digest = 0;
    std::uint64_t length = 0;  // the entry's bytes it covers, from the first of its record on
    bool operator==(const EntryDigest&) const = default;
};

constexpr std::uint64_t whole_entry = std::numeric_limits<std::uint64_t>::max();

// For a reader standing on an entry (read_entry or walk_to found it): reads its saved screens
// from the first, handing each to `visit`, and digests its record and screens up to `limit`
// bytes (an entry the server module is still writing grows past what an earlier digest
// covered). Nothing when a read failed (reader.error() has its errno): what was not read
// cannot be compared.
std::optional<EntryDigest> read_whole_entry(
    HistoryReader& reader, std::uint64_t limit = whole_entry,
    const std::function<void(const SavedScreen&)>& visit = {});

}  // namespace vigilor::history
