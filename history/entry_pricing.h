// What the browser prices the ABENDs of its fault groups with. The cost rule and the site files
// it reads belong to the reports and the site configuration, not to the history: the console
// hands an implementation in through the session, and the browser knows only this.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vigilor::history {

// What the cost of an entry is made of: when it struck (its class) and how long the server was
// down (restore time minus ABEND time, 32-bit).
struct EntryDowntime {
    std::int32_t abend_time = 0;
    std::int32_t downtime = 0;
};

class EntryPricing {
  public:
    virtual ~EntryPricing() = default;
    // The actual cost of each set of entries, entry i belonging to set `set_of[i]` (below
    // `sets`), and last the cost of all of them together: each the figure the report's cost
    // sections give when those entries are the reported ones. `entries` are in file order.
    virtual std::vector<double> actual_costs(std::span<const EntryDowntime> entries,
                                             std::span<const std::uint32_t> set_of,
                                             std::size_t sets) const = 0;
    // An amount as the reports write money: "$12345.67", "$-64.17".
    virtual std::string money_text(double amount) const = 0;
};

}  // namespace vigilor::history
