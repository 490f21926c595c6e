// The ABEND Groups (F9) priced by the console: each group's actual cost is what the report's cost
// rule gives its entries, the status adds the cost of all of them, F6 has a third order, the
// costliest first; without sound site files the list is as it is without costs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "history/browser_groups.h"
#include "history/history_browser.h"
#include "reports/cost_analysis.h"
#include "reports/entry_pricing.h"
#include "tests/reports/report_fixture.h"
#include "tests/ui/kit_fixture.h"
#include "ui/keys.h"

namespace vigilor::reports {
namespace {

using testing::make_entry;
using testing::write_file;
using ui::testing::row_of;

constexpr std::int32_t wednesday = 787968000;  // Wed Dec 21 1994 00:00:00 UTC
constexpr std::int32_t hour = 3600;
constexpr std::int32_t day = 86400;

struct Group {
    const char* reason;
    std::vector<std::size_t> entries;  // into the fixture's records
};

// Peak 8:30 to 17:15 Monday to Friday (only the hours count), on-site 30 minutes, off-site 12
// hours; the non-peak rates' single-precision sum is not the decimal one.
class GroupCosts : public ui::testing::KitTest {
  protected:
    GroupCosts() {
        const auto add = [this](std::int32_t at, std::int32_t downtime, const char* reason) {
            auto e = make_entry(at, downtime);
            e.record.abend_reason = reason;
            entries.push_back(e);
            records.push_back(e.record);
        };
        add(wednesday + 17 * hour + 59 * 60 + 59, 600, "General Protection");  // 0: peak edge
        add(wednesday + 5 * day + 10 * hour, 3725, "Page Fault");              // 1: Monday, peak
        add(wednesday + day + 9 * hour, -300, "Cache Fault");           // 2: Thursday, negative
        add(wednesday + 18 * hour, 1200, "General Protection");         // 3: non-peak by the hour
        add(wednesday + 3 * day + 10 * hour, 0, "General Protection");  // 4: Saturday
        add(wednesday + 2 * day + 2 * hour, 86399, "Cache Fault");      // 5: Friday night
        write_file(dir / "ABEND.HST", testing::history_bytes(entries));
        write_site_files(categories);
        session.history_path = (dir / "ABEND.HST").string();
        session.pricing = [this] { return site_entry_pricing(site_config, cost_categories); };
    }

    void write_site_files(const std::vector<costs::CostCategory>& with) const {
        const auto site = testing::make_site();
        write_file(site_config, std::string(site.bytes.begin(), site.bytes.end()));
        const auto bytes = costs::encode_cost_records(with);
        write_file(cost_categories, std::string(bytes.begin(), bytes.end()));
    }

    // What the report's cost sections compute when these entries are the reported ones.
    double report_cost(const std::vector<std::size_t>& which) const {
        ReportTotals totals;
        for (std::size_t i : which) add_to_report_totals(totals, records[i], testing::make_site());
        return downtime_cost(totals, testing::make_site(), categories).actual();
    }

    // The rows' reasons top to bottom (each row's text after its cost column, when it has one).
    void expect_order(const std::vector<std::string>& reasons) {
        backend.check([reasons](const ui::Screen& s) {
            std::vector<int> rows;
            for (const auto& r : reasons) rows.push_back(row_of(s, "  " + r + " "));
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_GE(rows[i], 0) << reasons[i];
                if (i > 0) {
                    EXPECT_GT(rows[i], rows[i - 1]) << reasons[i];
                }
            }
        });
    }

    vigilor::testing::TempDir dir;
    std::filesystem::path site_config = dir / "VIGILOR.CFG";
    std::filesystem::path cost_categories = dir / "VIGILOR.CST";
    std::vector<costs::CostCategory> categories = {costs::CostCategory("Lost Sales", 100.0f, 40.0f),
                                                   costs::CostCategory("Help Desk", 20.0f, 7.77f)};
    std::vector<testing::Entry> entries;
    std::vector<history::AbendRecord> records;
    history::HistorySession session;
};

const Group general_protection{"General Protection", {0, 3, 4}};
const Group cache_fault{"Cache Fault", {2, 5}};
const Group page_fault{"Page Fault", {1}};

TEST_F(GroupCosts, EachGroupCostsWhatTheReportGivesItsEntries) {
    backend.keys({ui::key_enter, ui::key_f9});
    for (const Group& g : {general_protection, cache_fault, page_fault}) {
        std::string amount = money_text(report_cost(g.entries));
        amount.insert(0, history::group_cost_width - amount.size(), ' ');
        const std::string row = "  " + amount + "  " + g.reason + " ";
        backend.check([row](const ui::Screen& s) { EXPECT_GE(row_of(s, row), 0) << row; });
    }
    // Worked by hand: 3725 seconds of peak downtime at 100.00 and 20.00 an hour.
    backend.check([](const ui::Screen& s) {
        EXPECT_GE(row_of(s, "      $124.17  Page Fault "), 0);
        EXPECT_GE(row_of(s, "     $1136.47  Cache Fault "), 0);
    });
    const std::string total = money_text(report_cost({0, 1, 2, 3, 4, 5}));
    backend.check([total](const ui::Screen& s) {
        EXPECT_GE(row_of(s, " 3 groups, 6 entries, " + total + " \xCD"), 0) << total;
    });
    backend.keys({ui::key_escape, ui::key_escape});
    ASSERT_EQ(history::run_history_browser(kit(), session), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
}

// F6: the latest first, the costliest first, and round to the most entries first; the bottom
// line names each order but the first.
TEST_F(GroupCosts, F6TurnsThroughThreeOrders) {
    const std::string counted =
        " 3 groups, 6 entries, " + money_text(report_cost({0, 1, 2, 3, 4, 5}));
    auto expect_status = [&](const std::string& order) {
        const std::string status = counted + order + " \xCD";
        backend.check([status](const ui::Screen& s) { EXPECT_GE(row_of(s, status), 0) << status; });
    };
    backend.keys({ui::key_enter, ui::key_f9});
    expect_order({"General Protection", "Cache Fault", "Page Fault"});
    expect_status("");
    backend.key(ui::key_f6);
    expect_order({"Page Fault", "General Protection", "Cache Fault"});
    expect_status(", latest first");
    backend.key(ui::key_f6);
    expect_order({"Cache Fault", "Page Fault", "General Protection"});
    expect_status(", costliest first");
    backend.key(ui::key_f6);
    expect_order({"General Protection", "Cache Fault", "Page Fault"});
    expect_status("");
    // Enter takes the highlighted group, whatever the order.
    backend.keys({ui::key_f6, ui::key_f6, ui::key_enter});
    backend.check([](const ui::Screen& s) { EXPECT_GE(row_of(s, " 2 of 6 entries, group "), 0); });
    backend.key(ui::key_escape);
    ASSERT_EQ(history::run_history_browser(kit(), session), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
}

// A group's cost is never made of a site file that is not there or not sound: the list is then
// the one without costs, and F6 has its two orders.
TEST_F(GroupCosts, WithoutSoundSiteFilesNoCosts) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        void (*spoil)(const std::filesystem::path& cfg, const std::filesystem::path& cst);
        std::vector<costs::CostCategory> categories;
    } cases[] = {
        {"no VIGILOR.CFG",
         [](const std::filesystem::path& cfg, const std::filesystem::path&) {
             std::filesystem::remove(cfg);
         },
         {}},
        {"no VIGILOR.CST",
         [](const std::filesystem::path&, const std::filesystem::path& cst) {
             std::filesystem::remove(cst);
         },
         {}},
        {"a short VIGILOR.CFG",
         [](const std::filesystem::path& cfg, const std::filesystem::path&) {
             std::filesystem::resize_file(cfg, 141);
         },
         {}},
        {"a piece of a category record",
         [](const std::filesystem::path&, const std::filesystem::path& cst) {
             std::filesystem::resize_file(cst, std::filesystem::file_size(cst) - 1);
         },
         {}},
        {"an hourly cost that is not a number",
         nullptr,
         {costs::CostCategory("Lost Sales", nan, 40.0f)}},
    };
    for (const auto& c : cases) {
        write_site_files(c.categories.empty() ? categories : c.categories);
        if (c.spoil) c.spoil(site_config, cost_categories);
        backend.keys({ui::key_enter, ui::key_f9});
        const std::string name = c.name;
        backend.check([name](const ui::Screen& s) {
            EXPECT_GE(row_of(s, " 3 groups, 6 entries \xCD"), 0) << name;
            EXPECT_GE(row_of(s, "    3  12/24/94    1  General Protection "), 0) << name;
            EXPECT_LT(row_of(s, "$"), 0) << name;
        });
        backend.keys({ui::key_f6, ui::key_f6});
        expect_order({"General Protection", "Cache Fault", "Page Fault"});
        backend.keys({ui::key_escape, ui::key_escape});
        ASSERT_EQ(history::run_history_browser(kit(), session), 0) << c.name;
    }
    EXPECT_EQ(backend.keys_left(), 0u);
}

}  // namespace
}  // namespace vigilor::reports
