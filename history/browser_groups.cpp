/*
 * Gathers browser entries that share a fault signature into groups, counts and prices them, and
 * writes the texts of a group's row and of the status. The signatures stand in a vector parallel
 * to the stored entries, so both grouping and pricing look them up by stored position. Grouping
 * sorts before pricing has set a cost, and pricing leaves the order alone; a costliest-first list
 * therefore needs sort_groups once more after price_groups.
 */
#include "history/browser_groups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "history/signature_cache.h"
#include "platform/local_time.h"
#include "ui/field_number.h"

namespace vigilor::history {

std::vector<SignatureId> entry_signatures(const EntryTexts& texts) {
    std::vector<SignatureId> ids;
    add_entry_signatures(texts, ids);
    return ids;
}

void add_entry_signatures(const EntryTexts& texts, std::vector<SignatureId>& signatures) {
    // Signatures already present are kept without being worked out again, so an entry replaced at
    // the same position needs its old one cut off first. With 10 signatures and 12 entries, only
    // positions 10 and 11 are computed.
    if (signatures.size() > texts.size()) signatures.resize(texts.size());
    const std::size_t from = signatures.size();
    signatures.resize(texts.size());
    // The cache gives a text met before its id without the rule's work, as `groups` has it.
    SignatureCache cache;
    for (std::size_t i = from; i < texts.size(); ++i)
        signatures[i] =
            cache.find(texts.exception_number(i), texts.abend_reason(i), texts.running_process(i))
                .id;
}

std::vector<EntryGroup> group_entries(const EntryTexts& texts,
                                      const std::vector<SignatureId>& signatures,
                                      std::span<const int> shown, GroupOrder order) {
    std::vector<EntryGroup> groups;
    std::unordered_map<SignatureId, std::size_t> index;
    // The servers by number, and each group's numbers (few a group: a sorted vector).
    std::unordered_map<std::string_view, int> server_numbers;
    std::vector<std::vector<int>> servers;
    for (const int stored : shown) {
        const auto i = static_cast<std::size_t>(stored);
        // A negative position turns into a huge one in the cast, so this test drops it too.
        if (i >= texts.size() || i >= signatures.size()) continue;
        // The value stored is the place the new group is about to take, so the pushes below must
        // follow at once and keep `servers` parallel to `groups`.
        auto [it, added] = index.try_emplace(signatures[i], groups.size());
        if (added) {
            // The count starts at 0 because the entry that opens a group is counted below like the
            // others.
            groups.push_back(EntryGroup{signatures[i], 0, 0, texts.abend_time(i), stored});
            servers.emplace_back();
        }
        EntryGroup& g = groups[it->second];
        ++g.count;
        const std::int32_t at = texts.abend_time(i);
        // Equal times go to the higher stored position, which makes the result independent of the
        // order of `shown`: of positions 4 and 7 with one time, 7 is the latest either way.
        if (at > g.last_seen || (at == g.last_seen && stored > g.latest)) {
            g.last_seen = at;
            g.latest = stored;
        }
        // A new name gets the number of names met before it: 0, then 1. The keys are views into
        // the buffer of `texts`, which must not change during the loop.
        const int server =
            server_numbers
                .try_emplace(texts.server_name(i), static_cast<int>(server_numbers.size()))
                .first->second;
        auto& list = servers[it->second];
        auto place = std::lower_bound(list.begin(), list.end(), server);
        // Inserting only an absent number keeps the list sorted and free of duplicates, so its
        // size is the count of different servers.
        if (place == list.end() || *place != server) list.insert(place, server);
    }
    for (std::size_t g = 0; g < groups.size(); ++g)
        groups[g].servers = static_cast<int>(servers[g].size());
    sort_groups(groups, order);
    return groups;
}

void sort_groups(std::vector<EntryGroup>& groups, GroupOrder order) {
    // A cost that is not a number (a rate sum gone infinite over no downtime) goes last, so that
    // the order stays a strict one.
    const auto cost_key = [](double cost) {
        return std::isnan(cost) ? -std::numeric_limits<double>::infinity() : cost;
    };
    std::sort(groups.begin(), groups.end(), [&](const EntryGroup& a, const EntryGroup& b) {
        if (order == GroupOrder::costliest_first && cost_key(a.cost) != cost_key(b.cost))
            return cost_key(a.cost) > cost_key(b.cost);
        if (order == GroupOrder::latest_first && a.last_seen != b.last_seen)
            return a.last_seen > b.last_seen;
        // Ties fall through to count, time and finally id; ids differ between groups made above,
        // so the unstable sort still gives one definite order.
        if (a.count != b.count) return a.count > b.count;
        if (a.last_seen != b.last_seen) return a.last_seen > b.last_seen;
        return a.id < b.id;
    });
}

double price_groups(std::vector<EntryGroup>& groups, const EntryTexts& texts,
                    const std::vector<SignatureId>& signatures, std::span<const int> shown,
                    const EntryPricing& pricing) {
    std::unordered_map<SignatureId, std::uint32_t> index;
    for (std::size_t g = 0; g < groups.size(); ++g)
        index.emplace(groups[g].id, static_cast<std::uint32_t>(g));
    std::vector<EntryDowntime> entries;
    std::vector<std::uint32_t> set_of;
    entries.reserve(shown.size());
    set_of.reserve(shown.size());
    for (const int stored : shown) {
        const auto i = static_cast<std::size_t>(stored);
        if (i >= texts.size() || i >= signatures.size()) continue;
        const auto found = index.find(signatures[i]);
        // Entries whose group is not in `groups` are left out of the pricing. Both skips come
        // before the two pushes, which keeps `entries` and `set_of` in step.
        if (found == index.end()) continue;
        entries.push_back({texts.abend_time(i), texts.downtime(i)});
        set_of.push_back(found->second);
    }
    const std::vector<double> costs = pricing.actual_costs(entries, set_of, groups.size());
    for (std::size_t g = 0; g < groups.size() && g < costs.size(); ++g) groups[g].cost = costs[g];
    // The element after the last group's cost is the result, or 0.0 when there is none.
    return costs.size() > groups.size() ? costs[groups.size()] : 0.0;
}

std::string format_group_row(const EntryGroup& group, const EntryTexts& texts, std::size_t width,
                             std::string_view cost) {
    char head[48];
    const std::string date = platform::format_local_time(group.last_seen, "%m/%d/%y");
    const int n = std::snprintf(head, sizeof head, "%5d  %-8s  %3d  ", group.count, date.c_str(),
                                group.servers);
    // snprintf returns the length it wanted, or a negative value on failure, so it is clamped to
    // the 47 characters the buffer can hold.
    std::string row(head,
                    static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof head) - 1)));
    if (!cost.empty()) {
        const std::string amount = ui::number_in_width(std::string(cost), group_cost_width);
        // The subtraction is unsigned and relies on `amount` being no longer than
        // group_cost_width.
        row.append(group_cost_width - amount.size(), ' ');
        row += amount;
        row += "  ";
    }
    const auto latest = static_cast<std::size_t>(group.latest);
    if (latest < texts.size()) row += texts.abend_reason(latest);
    // The reason stands last, so a narrow width cuts it before the figures.
    if (row.size() > width) row.resize(width);
    return row;
}

std::string format_groups_status(std::size_t groups, std::size_t entries, std::string_view total,
                                 GroupOrder order) {
    std::string text = std::to_string(groups) + (groups == 1 ? " group, " : " groups, ") +
                       std::to_string(entries) + (entries == 1 ? " entry" : " entries");
    if (!total.empty()) (text += ", ") += total;
    switch (order) {
        case GroupOrder::most_entries:
            break;
        case GroupOrder::latest_first:
            text += ", latest first";
            break;
        case GroupOrder::costliest_first:
            text += ", costliest first";
            break;
    }
    return text;
}

std::string short_signature_id(SignatureId id) {
    return format_signature_id(id).substr(0, signature_prefix_min_digits);
}

}  // namespace vigilor::history
