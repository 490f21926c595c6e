// The history list's ABEND Groups (F9): the entries the list shows, grouped by fault signature
// (history/fault_signature.h), one row per group with its count, last-seen date, number of
// servers and latest reason. The signatures are worked out when the groups are first asked for,
// from the texts the list keeps for find, and kept for the list's life (8 bytes an entry).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "history/browser_entries.h"
#include "history/fault_signature.h"

namespace vigilor::history {

// Every entry's signature, in stored order.
std::vector<SignatureId> entry_signatures(const EntryTexts& texts);

struct EntryGroup {
    SignatureId id = 0;
    int count = 0;
    int servers = 0;  // distinct server names
    std::int32_t last_seen = 0;
    int latest = 0;  // the stored position of its latest entry (the latest recorded of a time)
};

// The groups of the entries at the stored positions `shown`: most entries first, then the latest
// last seen; with `latest_first` the latest last seen first, then most entries. Ties go by id.
std::vector<EntryGroup> group_entries(const EntryTexts& texts,
                                      const std::vector<SignatureId>& signatures,
                                      std::span<const int> shown, bool latest_first);

// "   12  04/23/96    3  Page Fault at 0x0012AB40": the count right-aligned in 5 columns, the
// last-seen date as the report's short date (MM/DD/YY, local time), the number of servers, and
// the latest reason, the whole row cut to `width`.
std::string format_group_row(const EntryGroup& group, const EntryTexts& texts, std::size_t width);

// "12 groups, 148 entries".
std::string format_groups_status(std::size_t groups, std::size_t entries);

// The six digits the list's status names a group by.
std::string short_signature_id(SignatureId id);

}  // namespace vigilor::history
