/*
 * Folds history entries into one tally per fault signature and turns the tallies into sorted rows.
 * Each entry goes through the signature cache to a group number, which indexes several vectors
 * kept in step (tallies, ids, texts, further servers, priced totals). finish() runs after the last
 * add(): it builds the rows, sums the totals, empties the per-group state, then sorts and cuts.
 * Server numbers outlive that, because the rows refer to servers by their index in server_names().
 */
#include "cli/groups.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace vigilor::cli {

// A group of n entries has n - 1 gaps, so the span is divided by count - 1: entries at 100, 250
// and 500 give 400 / 2 = 200. Below two entries there is no gap, and the division would be by zero
// or less.
std::optional<std::int64_t> FaultGroup::mean_interval() const {
    if (count < 2) return std::nullopt;
    return (last_seen - first_selected) / (count - 1);
}

std::uint32_t GroupTally::server_of(const history::RecordBytes& record) {
    // A name shorter than the bytes compared ends at a NUL among them: the same bytes are the
    // same name, found without looking for its end.
    static_assert(std::tuple_size_v<decltype(last_field_)> < history::field::server_name_width);
    const std::uint8_t* field = record.bytes().data() + history::field::server_name;
    // The shortcut needs a last name that ended within the bytes kept. A size equal to the array's
    // turns it off, since two longer names may share their first 16 bytes.
    if (last_field_size_ < last_field_.size() &&
        std::memcmp(field, last_field_.data(), last_field_.size()) == 0)
        return last_server_index_;
    const std::uint32_t server = server_of(record.server_name());
    std::memcpy(last_field_.data(), field, last_field_.size());
    // Set after the call above, which has just switched the shortcut off; in the other order the
    // shortcut would never apply.
    last_field_size_ = last_server_.size();
    return server;
}

// Gives a name its number, the index it has in server_names_. Two equal names in a row are
// answered from last_server_ without a map lookup.
std::uint32_t GroupTally::server_of(std::string_view name) {
    last_field_size_ = last_field_.size();  // until a record's field is the last name's again
    if (!server_names_.empty() && name == last_server_) return last_server_index_;
    last_server_ = name;
    // The size is taken before the name is appended, so a new name gets the index it is about to
    // occupy; a known one keeps its number.
    auto [it, added] = server_index_.try_emplace(std::string(name),
                                                 static_cast<std::uint32_t>(server_names_.size()));
    if (added) server_names_.emplace_back(name);
    last_server_index_ = it->second;
    return it->second;
}

std::size_t GroupTally::group_of(history::SignatureId id, std::int32_t abend_time) {
    // With 1024 slots the 512th group still fits (2 * 512 = 1024), and a lookup made with 512
    // groups present grows the table to 2048. A free slot therefore always remains, which is what
    // ends the probing loops. Sizes stay powers of two, as the mask requires.
    if (2 * (ids_.size() + 1) > slots_.size()) {
        // Half full at most: grow and place every group again.
        std::vector<std::uint32_t> grown(std::max<std::size_t>(1024, 2 * slots_.size()), 0);
        const std::size_t mask = grown.size() - 1;
        for (std::size_t g = 0; g < ids_.size(); ++g) {
            std::size_t at = ids_[g] & mask;
            while (grown[at] != 0) at = (at + 1) & mask;
            grown[at] = static_cast<std::uint32_t>(g + 1);
        }
        slots_ = std::move(grown);
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = id & mask;
    for (; slots_[at] != 0; at = (at + 1) & mask)
        if (ids_[slots_[at] - 1] == id) return slots_[at] - 1;
    // Every per-group vector grows by one here, so that g is valid in all of them. The first ABEND
    // time is stored at once, because the default 0 would win the later std::min.
    const std::size_t g = ids_.size();
    slots_[at] = static_cast<std::uint32_t>(g + 1);
    ids_.push_back(id);
    tallies_.emplace_back().first_seen = abend_time;
    texts_.emplace_back();
    more_servers_.emplace_back();
    priced_.emplace_back();
    return g;
}

GroupTally::GroupKey GroupTally::group_index(const history::SignatureCache::Found& found,
                                             std::int32_t abend_time) {
    // The cache's value is the group number + 1, with 0 for texts that have no group yet. A hit
    // avoids the table altogether.
    if (found.value != 0) return {found.value - 1, found.key};
    const std::size_t g = group_of(found.id, abend_time);
    // Texts without a cache key have nowhere to keep the number, so their entries go through
    // group_of each time.
    if (found.key != no_key) cache_.set_value(found, static_cast<std::uint32_t>(g + 1));
    return {g, found.key};
}

// The three places in the tally fill from the left, so the first 0 proves the server is new:
// servers 0 and 4 are held as {1, 5, 0}. Later servers go into the sorted overflow, stored without
// the + 1 and without duplicates.
void GroupTally::add_server(std::size_t group, std::uint32_t server) {
    for (std::uint32_t& s : tallies_[group].servers) {
        if (s == server + 1) return;
        if (s == 0) {
            s = server + 1;
            return;
        }
    }
    auto& more = more_servers_[group];
    auto place = std::lower_bound(more.begin(), more.end(), server);
    if (place == more.end() || *place != server) more.insert(place, server);
}

void GroupTally::add(const HistoryEntry& entry, bool selected) {
    const auto& r = entry.record;
    // Straight from the bytes read, when the walk gave them.
    const history::RecordBytes* bytes = entry.bytes.get();
    const history::HistoryReader* reader = entry.bytes.reader();
    const auto found = !bytes   ? cache_.find(r.exception_number, r.abend_reason, r.running_process)
                       : reader ? cache_.find(*reader)
                                : cache_.find(*bytes);
    const std::int32_t at = bytes ? bytes->abend_time() : r.abend_time;
    const auto [index, key] = group_index(found, at);
    // Taken after group_index, which may append to tallies_ and move its elements.
    Tally& g = tallies_[index];
    g.first_seen = std::min(g.first_seen, at);
    // Both windows exclude their older end. With now at 10,000,000, recent covers 7,408,001 to
    // 10,000,000 and prior 4,816,001 to 7,408,000. An entry later than now is in neither.
    if (at <= now_ && at > now_ - trend_window_seconds)
        ++g.recent;
    else if (at <= now_ - trend_window_seconds && at > now_ - 2 * trend_window_seconds)
        ++g.prior;
    // What precedes covers the whole history, what follows just the query's selection.
    if (!selected) return;
    // Entries may come in any time order; of two with the same time, the one added later supplies
    // the texts and the exception number.
    if (g.count == 0 || at >= g.last_seen) {
        g.last_seen = at;
        // The texts are the same as the last time when their cache key is.
        if (key == no_key)
            texts_[index] = {std::string(found.abend_reason), std::string(found.running_process)};
        g.latest_key = key;
        g.exception_number = bytes ? bytes->exception_number() : r.exception_number;
    }
    // Must come before the count is raised, since a count of 0 marks the first selected entry.
    g.first_selected = g.count == 0 ? at : std::min(g.first_selected, at);
    ++g.count;
    // A negative downtime counts as 0, so it can't reduce the sum of the other entries.
    g.downtime += std::max<std::int64_t>(bytes ? bytes->downtime() : history::downtime(r), 0);
    if (costs_) reports::add_to_report_totals(priced_[index], r, costs_->site);
    add_server(index, bytes ? server_of(*bytes) : server_of(r.server_name));
}

std::vector<FaultGroup> GroupTally::finish(GroupOrder order, bool reverse,
                                           std::optional<std::int64_t> lines) {
    std::vector<FaultGroup> out;
    totals_ = {};
    reports::ReportTotals all;
    for (std::size_t i = 0; i < tallies_.size(); ++i) {
        const Tally& t = tallies_[i];
        // A group met just outside the selection gives no row and is not in the totals.
        if (t.count == 0) continue;
        FaultGroup& g = out.emplace_back();
        g.id = ids_[i];
        g.count = t.count;
        for (const std::uint32_t s : t.servers)
            if (s != 0) g.servers.push_back(s - 1);
        g.servers.insert(g.servers.end(), more_servers_[i].begin(), more_servers_[i].end());
        // The tally holds servers in the order met, so the joined list is sorted as a whole.
        std::sort(g.servers.begin(), g.servers.end());
        g.downtime = t.downtime;
        g.first_selected = t.first_selected;
        g.last_seen = t.last_seen;
        g.first_seen = t.first_seen;
        g.recent = t.recent;
        g.prior = t.prior;
        if (t.latest_key != no_key) {
            g.reason = cache_.abend_reason(t.latest_key);
            g.process = cache_.running_process(t.latest_key);
        } else {
            g.reason = std::move(texts_[i].first);
            g.process = std::move(texts_[i].second);
        }
        g.exception_number = t.exception_number;
        // An ABEND time later than now also makes the group new.
        g.is_new = g.first_seen > now_ - trend_window_seconds;
        ++totals_.groups;
        totals_.count += g.count;
        if (costs_) {
            g.priced = priced_[i];
            g.cost = reports::downtime_cost(g.priced, costs_->site, costs_->categories);
            reports::add_report_totals(all, g.priced);
        }
    }
    // Priced from the summed report totals of all groups, not by adding up the groups' costs.
    if (costs_) totals_.cost = reports::downtime_cost(all, costs_->site, costs_->categories);
    // Group numbers start again from 0 after this, so the numbers in the cache must go as well: a
    // stale one would index the emptied vectors.
    slots_.clear();
    tallies_.clear();
    ids_.clear();
    texts_.clear();
    more_servers_.clear();
    priced_.clear();
    cache_.clear_values();  // numbers of the groups just handed out
    // Ties end at the id, so the order never depends on the file's.
    auto key = [order](const FaultGroup& g) {
        switch (order) {
            case GroupOrder::last:
                return std::make_tuple(g.last_seen, g.count, g.first_seen);
            case GroupOrder::first:
                return std::make_tuple(g.first_seen, g.count, g.last_seen);
            case GroupOrder::count:
            case GroupOrder::cost:
                break;
        }
        return std::make_tuple(g.count, g.last_seen, g.first_seen);
    };
    // An unpriced group counts as 0, so ordering by cost without prices falls back to the entry
    // count.
    const auto actual = [](const FaultGroup& g) { return g.cost ? g.cost->actual() : 0.0; };
    std::sort(out.begin(), out.end(), [&](const FaultGroup& a, const FaultGroup& b) {
        // The costs are finite (the site's costs are), so the order is a strict one.
        if (order == GroupOrder::cost && actual(a) != actual(b)) return actual(a) > actual(b);
        const auto ka = key(a), kb = key(b);
        if (ka != kb) return ka > kb;
        return a.id < b.id;
    });
    // Reversed before the cut, so that the limit keeps the first rows of the reversed order. The
    // totals above already cover the rows cut off.
    if (reverse) std::reverse(out.begin(), out.end());
    if (lines && static_cast<std::size_t>(*lines) < out.size())
        out.resize(static_cast<std::size_t>(*lines));
    return out;
}

}  // namespace vigilor::cli
