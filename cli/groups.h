// `vigilor-report groups`: the ABENDs of the history grouped by fault signature
// (history/fault_signature.h), one row per signature with how often, where and when it struck.
//
// The whole history is walked: the query options choose which entries are counted, while first
// seen, the trend and "new" are over every entry of the files, so that a fault seen for months
// is not new because --since cut its past off. What is kept is one small record per signature,
// never the entries.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cli/history_scan.h"
#include "cli/list_output.h"
#include "cli/site_costs.h"
#include "history/fault_signature.h"
#include "history/signature_cache.h"
#include "reports/cost_analysis.h"

namespace vigilor::cli {

// The trend's two windows: the 30 days before the run's clock and the 30 days before those.
constexpr std::int64_t trend_window_seconds = 30 * 86400;

struct FaultGroup {
    history::SignatureId id = 0;
    std::int64_t count = 0;              // the entries the query selected
    std::vector<std::uint32_t> servers;  // of the selected entries, in GroupTally::server_names
    std::int64_t downtime = 0;           // seconds, of the selected entries (none below 0)
    std::int64_t first_selected = 0, last_seen = 0;  // ABEND times of the selected entries
    std::int64_t first_seen = 0;                     // over the whole history
    std::int64_t recent = 0, prior = 0;              // whole history, the two trend windows
    bool is_new = false;                             // first seen within the recent window
    // The latest selected entry's texts as recorded (CP437).
    std::string reason, process;
    std::int32_t exception_number = 0;
    // Priced: the report totals of the selected entries, and what they cost.
    reports::ReportTotals priced;
    std::optional<reports::DowntimeCost> cost;
    // Mean time between consecutive selected entries; none for one entry.
    std::optional<std::int64_t> mean_interval() const;
};

enum class GroupOrder { count, last, first, cost };

// Over every group the query selected (before -n): the groups, their entries and, priced, the
// cost of all their entries together (the report's over the same entries).
struct GroupTotals {
    std::int64_t groups = 0;
    std::int64_t count = 0;
    std::optional<reports::DowntimeCost> cost;
};

class GroupTally {
  public:
    // `cache`: where the ids of the texts met are kept (a smaller one in the tests).
    explicit GroupTally(std::int64_t now, history::SignatureCache cache = history::SignatureCache())
        : now_(now), cache_(std::move(cache)) {}
    // Prices the selected entries of every group with `costs` (kept by reference).
    void price(const SiteCosts& costs) { costs_ = &costs; }
    // Every entry of the history, selected or not: its texts, server, times and exception from
    // the bytes the walk read when it has them (the decoded record otherwise, which a walk of
    // bytes_only leaves empty); the cost, when priced, from the decoded record.
    void add(const HistoryEntry& entry, bool selected);
    // The groups with a selected entry: most entries first, then the latest last seen (by
    // last seen or first seen first with `order`; the highest actual cost first with
    // GroupOrder::cost, which needs the tally priced), reversed with `reverse`, the first
    // `lines`.
    std::vector<FaultGroup> finish(GroupOrder order, bool reverse,
                                   std::optional<std::int64_t> lines);
    const std::vector<std::string>& server_names() const { return server_names_; }
    // Of the last finish().
    const GroupTotals& totals() const { return totals_; }

  private:
    static constexpr std::uint32_t no_key = history::SignatureCache::no_key;
    // What an entry changes of its group, in one cache line (a history of many signatures
    // meets them in turn); the rest of a group is made at the end.
    struct alignas(64) Tally {
        std::int64_t count = 0, downtime = 0;  // the selected entries
        std::int64_t recent = 0, prior = 0;    // every entry
        std::int32_t first_seen = 0;           // every entry
        std::int32_t first_selected = 0, last_seen = 0;
        std::int32_t exception_number = 0;  // the latest selected entry's
        // The cache key of the latest selected entry's texts, read from the cache at the end
        // instead of copied at every entry; no_key when texts_ holds them.
        std::uint32_t latest_key = no_key;
        // The first servers (numbers + 1, 0 none), the others in more_servers_.
        std::array<std::uint32_t, 3> servers{};
    };
    std::uint32_t server_of(std::string_view name);
    std::uint32_t server_of(const history::RecordBytes& record);
    void add_server(std::size_t group, std::uint32_t server);
    // The group of an id, made when it is new: an open-addressed table of group numbers + 1
    // (0: free) at the id's low bits, which the hash has mixed already.
    std::size_t group_of(history::SignatureId id, std::int32_t abend_time);
    // The group of an entry's texts, found through the cache's key of them when it has one.
    struct GroupKey {
        std::size_t group = 0;
        std::uint32_t key = no_key;
    };
    GroupKey group_index(const history::SignatureCache::Found& found, std::int32_t abend_time);
    std::int64_t now_;
    const SiteCosts* costs_ = nullptr;
    GroupTotals totals_;
    std::vector<std::uint32_t> slots_;
    // By group.
    std::vector<Tally> tallies_;
    std::vector<history::SignatureId> ids_;
    std::vector<std::pair<std::string, std::string>> texts_;  // reason, process (no_key)
    std::vector<std::vector<std::uint32_t>> more_servers_;    // sorted
    std::vector<reports::ReportTotals> priced_;
    history::SignatureCache cache_;
    // The last entry's server, which the next one most often shares.
    std::string last_server_;
    std::uint32_t last_server_index_ = 0;
    // The first bytes of the last server name field read from a record, and the name's size
    // (the bytes' size when they were not a record's).
    std::array<std::uint8_t, 16> last_field_{};
    std::size_t last_field_size_ = 16;
    std::unordered_map<std::string, std::uint32_t> server_index_;
    std::vector<std::string> server_names_;
};

}  // namespace vigilor::cli
