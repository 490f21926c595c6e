// The history list's ABEND Groups (F9): the entries the list shows, grouped by fault signature
// (history/fault_signature.h), one row per group with its count, last-seen date, number of
// servers and latest reason, and, when the console can price them, its actual cost. The
// signatures are worked out when the groups are first asked for, from the texts the list keeps
// for find, and kept for the list's life (8 bytes an entry).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/browser_entries.h"
#include "history/entry_pricing.h"
#include "history/fault_signature.h"

namespace vigilor::history {

// Every entry's signature, in stored order.
std::vector<SignatureId> entry_signatures(const EntryTexts& texts);
// The signatures of the entries `signatures` does not cover yet (from its size to the texts'),
// added to it; the ones it has are kept as they are.
void add_entry_signatures(const EntryTexts& texts, std::vector<SignatureId>& signatures);

struct EntryGroup {
    SignatureId id = 0;
    int count = 0;
    int servers = 0;  // distinct server names
    std::int32_t last_seen = 0;
    int latest = 0;   // the stored position of its latest entry (the latest recorded of a time)
    double cost = 0;  // the actual cost of its entries, once priced
};

// Most entries first, then the latest last seen; the latest last seen first, then most entries;
// the highest actual cost first (a cost that is not a number last), then as most entries. Ties
// go by id.
enum class GroupOrder { most_entries, latest_first, costliest_first };

// The groups of the entries at the stored positions `shown`, in the order asked.
std::vector<EntryGroup> group_entries(const EntryTexts& texts,
                                      const std::vector<SignatureId>& signatures,
                                      std::span<const int> shown, GroupOrder order);
void sort_groups(std::vector<EntryGroup>& groups, GroupOrder order);

// Sets the cost of each of `groups`, which are those of the entries at `shown` (in file order);
// returns the cost of all those entries together, as one report over them gives it.
double price_groups(std::vector<EntryGroup>& groups, const EntryTexts& texts,
                    const std::vector<SignatureId>& signatures, std::span<const int> shown,
                    const EntryPricing& pricing);

// The width of the cost column: an amount wider shows as stars, as a form's number does.
constexpr std::size_t group_cost_width = 12;

// "   12  04/23/96    3  Page Fault at 0x0012AB40": the count right-aligned in 5 columns, the
// last-seen date as the report's short date (MM/DD/YY, local time), the number of servers, and
// the latest reason, the whole row cut to `width`. With a `cost` text, it stands right-aligned
// in its column before the reason: "   12  04/23/96    3     $27001.01  Page Fault ...".
std::string format_group_row(const EntryGroup& group, const EntryTexts& texts, std::size_t width,
                             std::string_view cost = {});

// "12 groups, 148 entries", with the total cost after them when there is one:
// "12 groups, 148 entries, $51886.78", and the order last when F6 has chosen another than the
// most entries first: "12 groups, 148 entries, $51886.78, costliest first".
std::string format_groups_status(std::size_t groups, std::size_t entries,
                                 std::string_view total = {},
                                 GroupOrder order = GroupOrder::most_entries);

// The six digits the list's status names a group by.
std::string short_signature_id(SignatureId id);

}  // namespace vigilor::history
