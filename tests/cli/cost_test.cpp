// The cost of a set of entries: the figures of downtime_cost for any set equal those that
// `vigilor-report report --option cost` prints over the same entries, and one set is worked
// out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "costs/cost_file.h"
#include "history/fault_signature.h"
#include "reports/cost_analysis.h"
#include "tests/cli/cli_fixture.h"
#include "tests/platform/temp_dir.h"
#include "tests/reports/report_fixture.h"

namespace vigilor::cli {
namespace {

namespace fs = std::filesystem;

// The other times are offsets from this midnight, so adding 86400 gives Thursday and adding three
// days gives Saturday. The weekday and the hour decide between peak and non-peak, so moving this
// base changes the classes and the amounts.
constexpr std::int32_t wednesday = 787968000;  // 1994-12-21 00:00 UTC
constexpr std::int32_t hour = 3600;

// The sets of entries the cost is asked for, by index into the history below.
struct Group {
    const char* name;
    // Positions in the fixture's records, which are also the entry numbers that --entries takes.
    std::vector<std::int64_t> indexes;
};

// Peak 8:30 to 17:15 Monday to Friday (only the hours count), on-site 30 minutes, off-site 12
// hours; rates whose single-precision sums are not the decimal ones.
class CostOfEntriesTest : public ::testing::Test {
  protected:
    // Puts the same six entries in the history file and in records, in the same order, so that one
    // index means the same entry to the tool and to cost_of. The three reasons make three fault
    // groups, and the server is FS1 save for entries 1 and 2.
    void SetUp() override {
        std::vector<reports::testing::Entry> entries;
        auto add = [&](std::int32_t at, std::int32_t downtime, const char* reason,
                       const char* server = "FS1") {
            // The reason must be set before the record is copied to records: the groups test works
            // out signatures from these copies and compares them with those the tool reads from
            // the file.
            entries.push_back(reports::testing::make_entry(at, downtime, {}, server));
            entries.back().record.abend_reason = reason;
            records.push_back(entries.back().record);
        };
        // 17:59:59 is later than 17:15 but still peak, because the minutes of the limits are left
        // out and hour 17 is inside. Entry 3, one second later, is in hour 18 and therefore
        // non-peak.
        add(wednesday + 17 * hour + 59 * 60 + 59, 600, "General Protection");  // 0: peak edge
        add(wednesday + 10 * hour, 3725, "Page Fault", "FS2");                 // 1: peak
        // Restored 300 seconds before it went down, by its own times. The negative downtime is
        // kept and lowers the cost rather than being taken as zero.
        add(wednesday + 86400 + 9 * hour, -300, "Cache Fault", "FS2");    // 2: Thursday, negative
        add(wednesday + 18 * hour, 1200, "General Protection");           // 3: non-peak by the hour
        add(wednesday + 3 * 86400 + 10 * hour, 0, "General Protection");  // 4: Saturday
        // Runs from Friday 02:00 to Saturday 01:59:59, right through Friday's peak hours, and is
        // still priced wholly as non-peak: the class comes from the time of the ABEND and an
        // outage is not split.
        add(wednesday + 2 * 86400 + 2 * hour, 86399, "Cache Fault");      // 5: Friday night
        reports::testing::write_file(history, reports::testing::history_bytes(entries));
        fs::create_directory(site_dir);
        auto site = reports::testing::make_site();
        // Inside this namespace a bare testing is cli::testing, whose write_file takes a vector of
        // bytes; hence the copy of the site's bytes. The helpers of the reports are named in full.
        testing::write_file(site_dir / "VIGILOR.CFG",
                            std::vector<std::uint8_t>(site.bytes.begin(), site.bytes.end()));
        testing::write_file(site_dir / "VIGILOR.CST", costs::encode_cost_records(categories));
    }

    // The expected side of the comparisons: adds up the chosen records and prices the totals
    // without going through the command line. It reads the members records and categories when
    // called, so a test that changes the files must change these as well. The indexes must lie
    // within records.
    reports::DowntimeCost cost_of(const std::vector<std::int64_t>& indexes) const {
        reports::ReportTotals totals;
        for (std::int64_t i : indexes)
            reports::add_to_report_totals(totals, records[static_cast<std::size_t>(i)],
                                          reports::testing::make_site());
        return reports::downtime_cost(totals, reports::testing::make_site(), categories);
    }

    // The other side: the cost report that the tool prints for the same entries. A failed run is
    // noted but does not stop the caller, which then gets whatever output there was.
    std::string cost_report(const std::vector<std::int64_t>& indexes) const {
        std::string list;
        // The comma goes in front of each number but the first, so {0, 3, 4} becomes 0,3,4.
        for (std::int64_t i : indexes) list += (list.empty() ? "" : ",") + std::to_string(i);
        auto r =
            testing::run_cli({"--history", history.string(), "--now", "1994-12-28", "report",
                              "--site", site_dir.string(), "--option", "cost", "--entries", list});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    // The period runs from 1 December to the fixed clock of 28 December 1994, so all six ABENDs
    // fall inside it. A later --now keeps them in, an earlier one could drop some.
    testing::CliResult availability(std::vector<std::string> extra) const {
        std::vector<std::string> args = {"--history",  history.string(), "--now",
                                         "1994-12-28", "availability",   "--since",
                                         "1994-12-01", "--site",         site_dir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return testing::run_cli(args);
    }

    // The two rates are the cost of an hour in peak and in non-peak time. SetUp writes these same
    // categories to VIGILOR.CST, which keeps cost_of and the tool on equal figures.
    std::vector<costs::CostCategory> categories = {costs::CostCategory("Lost Sales", 100.0f, 40.0f),
                                                   costs::CostCategory("Help Desk", 20.0f, 7.77f)};
    std::vector<history::AbendRecord> records;
    // Must stay declared ahead of history and site_dir: members are initialised in the order of
    // declaration and both paths are built from this one.
    vigilor::testing::TempDir dir;
    fs::path history = dir / "ABEND.HST";
    fs::path site_dir = dir / "site";
};

// The amount of the money line that starts with `label`, as printed; "" when there is none.
std::string printed_amount(const std::string& report, const std::string& label) {
    // The blanks around the label keep it from matching inside a longer word. The line found must
    // hold a $ and end in CR LF; any padding between the $ and the figure is cut off, leaving text
    // that can be compared with plain_amount.
    std::size_t at = report.find(" " + label + " ");
    if (at == std::string::npos) return "";
    std::size_t dollar = report.find('$', at);
    std::size_t end = report.find("\r\n", dollar);
    std::string amount = report.substr(dollar + 1, end - dollar - 1);
    return amount.substr(amount.find_first_not_of(' '));
}

TEST_F(CostOfEntriesTest, EveryGroupCostsWhatTheReportOverItsEntriesPrints) {
    // The sets cover both kinds of empty class: the page fault has no non-peak entry, and the set
    // of entries 3, 4 and 5 has no peak one. The others have entries in both.
    const Group groups[] = {{"general protection", {0, 3, 4}},
                            {"page fault", {1}},
                            {"cache fault", {2, 5}},
                            {"every entry", {0, 1, 2, 3, 4, 5}},
                            {"non-peak only", {3, 4, 5}}};
    struct Class {
        const char* actual;
        const char* estimated;
        const char* savings;
        // A pointer to the member peak or nonpeak, so that one loop can check both classes.
        reports::ClassCost reports::DowntimeCost::*cost;
    };
    const Class classes[] = {
        {"Actual Cost Of Peak Downtime", "Estimated Peak Downtime Cost, without Vigilor",
         "Estimated Peak Downtime Savings", &reports::DowntimeCost::peak},
        {"Actual Cost Of Non-Peak Downtime", "Estimated Non-Peak Downtime Cost, without Vigilor",
         "Estimated Non-Peak Downtime Savings", &reports::DowntimeCost::nonpeak}};
    for (const Group& g : groups) {
        const std::string report = cost_report(g.indexes);
        const reports::DowntimeCost cost = cost_of(g.indexes);
        for (const Class& c : classes) {
            const reports::ClassCost& figures = cost.*c.cost;
            // An empty class is known by its count and not by its amount, since downtimes of
            // opposite sign could also add up to nothing.
            if (figures.count == 0) {
                // No section for an empty class, and nothing to its cost.
                EXPECT_EQ(printed_amount(report, c.actual), "") << g.name;
                EXPECT_EQ(reports::money_text(figures.actual), "$0.00") << g.name;
                EXPECT_EQ(reports::money_text(figures.estimated), "$0.00") << g.name;
                continue;
            }
            // Compares the printed text and not the doubles, so a difference of one cent fails
            // while digits below the cent do not matter.
            EXPECT_EQ(printed_amount(report, c.actual), reports::plain_amount(figures.actual))
                << g.name << ": " << c.actual;
            EXPECT_EQ(printed_amount(report, c.estimated), reports::plain_amount(figures.estimated))
                << g.name << ": " << c.estimated;
            EXPECT_EQ(printed_amount(report, c.savings), reports::plain_amount(figures.savings()))
                << g.name << ": " << c.savings;
        }
    }
}

TEST_F(CostOfEntriesTest, TheArithmeticWorkedByHand) {
    // The page fault: one peak entry down 3725 s; E = 1 x 30 min. (100 + 20) / 3600 a second in
    // single precision: 3725 x 0.033333335 = 124.17, 1800 x 0.033333335 = 60.00.
    const reports::DowntimeCost page_fault = cost_of({1});
    EXPECT_EQ(page_fault.peak.downtime, 3725);
    EXPECT_EQ(page_fault.peak.estimated_downtime, 1800);
    EXPECT_EQ(reports::money_text(page_fault.actual()), "$124.17");
    EXPECT_EQ(reports::money_text(page_fault.estimated()), "$60.00");
    // Savings are the estimate less the actual cost, 60.00 - 124.17, and are negative when the
    // outage lasted longer than the estimate. The minus sign comes after the $.
    EXPECT_EQ(reports::money_text(page_fault.savings()), "$-64.17");

    // The cache faults: Thursday 9:00 is peak with -300 s, Friday 2:00 non-peak with 86399 s.
    // Peak: -300 x 0.033333335 = -10.00, E = 1800 s = 60.00. Non-peak: (40 + 7.77) / 3600 =
    // 0.013269445 a second in single precision; 86399 x that = 1146.47, E = 12 h = 43200 s x
    // that = 573.24.
    const reports::DowntimeCost cache = cost_of({2, 5});
    EXPECT_EQ(cache.peak.count, 1);
    EXPECT_EQ(cache.nonpeak.count, 1);
    EXPECT_EQ(reports::plain_amount(cache.peak.actual), "-10.00");
    EXPECT_EQ(reports::plain_amount(cache.nonpeak.actual), "1146.47");
    EXPECT_EQ(reports::plain_amount(cache.nonpeak.estimated), "573.24");
    // Both classes together: -10.00 + 1146.47 = 1136.47. The estimates add up to 60.00 + 573.24 =
    // 633.24, and 633.24 - 1136.47 leaves savings of -503.23.
    EXPECT_EQ(reports::money_text(cache.actual()), "$1136.47");
    EXPECT_EQ(reports::money_text(cache.savings()), "$-503.23");
}

// The figures as JSON gives them: the double nearest the two-decimal text.
nlohmann::json json_cost(const reports::DowntimeCost& cost) {
    // Going through the text lets the JSON values be compared with plain equality; the unrounded
    // amounts would differ in their later digits.
    return {{"actual", std::stod(reports::plain_amount(cost.actual()))},
            {"estimated", std::stod(reports::plain_amount(cost.estimated()))},
            {"savings", std::stod(reports::plain_amount(cost.savings()))}};
}

TEST_F(CostOfEntriesTest, AvailabilityPricesEachServerAndTheTotal) {
    auto r = availability({"--cost", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["servers"].size(), 2u);
    EXPECT_EQ(j["servers"][0]["server"], "FS1");
    // The records of each server are picked by hand from SetUp: 1 and 2 are on FS2, the rest on
    // FS1. A new entry there must be added to these lists too.
    EXPECT_EQ(j["servers"][0]["cost"], json_cost(cost_of({0, 3, 4, 5})));
    EXPECT_EQ(j["servers"][1]["cost"], json_cost(cost_of({1, 2})));
    EXPECT_EQ(j["total"]["cost"], json_cost(cost_of({0, 1, 2, 3, 4, 5})));

    // Text: the figures as the reports write money, below the table that is as it was.
    auto text = availability({"--cost"});
    ASSERT_EQ(text.status, 0) << text.err;
    // The same run without --cost must be an exact prefix of the priced one, so the option may
    // only add text after the table.
    auto plain = availability({});
    EXPECT_EQ(text.out.substr(0, plain.out.size()), plain.out);
    // FS2 was down 3725 - 300 = 3425 s, all peak, which costs 114.17. Two peak entries of 30
    // minutes give an estimate of 120.00, so its savings are 5.83.
    const reports::DowntimeCost fs2 = cost_of({1, 2});
    EXPECT_NE(text.out.find(reports::money_text(fs2.actual()) + "  "), std::string::npos);
    EXPECT_NE(text.out.find(reports::money_text(fs2.savings()) + "  FS2\n"), std::string::npos)
        << text.out;

    auto csv = availability({"--cost", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.out.find(",cost_actual,cost_estimated,cost_savings\r\n"), std::string::npos);
    EXPECT_NE(csv.out.find("," + reports::plain_amount(fs2.actual()) + "," +
                           reports::plain_amount(fs2.estimated()) + "," +
                           reports::plain_amount(fs2.savings()) + "\r\n"),
              std::string::npos)
        << csv.out;
}

// A cost is never made of a site file that is not there or not whole.
TEST_F(CostOfEntriesTest, AMissingOrDamagedSiteFileIsAnErrorNotACostOfNothing) {
    const fs::path config = site_dir / "VIGILOR.CFG", cost_file = site_dir / "VIGILOR.CST";
    // Read before anything is damaged, as these bytes are used both to build the faulty files and
    // to put the good ones back.
    const std::string config_bytes = reports::testing::read_file(config);
    const std::string cost_bytes = reports::testing::read_file(cost_file);
    struct Case {
        const char* name;
        fs::path file;
        std::string bytes;  // empty: the file is removed
        const char* reason;
    };
    std::string nan_cost = cost_bytes;
    // The four bytes, in little-endian order, are a single-precision NaN. They go over the peak
    // cost of the first record, which is why the message names category 1; the file keeps its
    // length, so only a check of the value can notice.
    nan_cost.replace(costs::peak_hour_cost_offset, 4, "\xff\xff\xff\x7f");
    const Case cases[] = {
        {"no VIGILOR.CFG", config, "", "No such file"},
        {"no VIGILOR.CST", cost_file, "", "No such file"},
        {"short VIGILOR.CFG", config, config_bytes.substr(0, 100), "short: 100 of 142 bytes"},
        {"a piece of a category", cost_file, cost_bytes + "Lost", "damaged: 4 bytes after"},
        {"a cost that is not a number", cost_file, nan_cost, "damaged: category 1"},
    };
    for (const Case& c : cases) {
        if (c.bytes.empty())
            fs::remove(c.file);
        else
            reports::testing::write_file(c.file, c.bytes);
        // Besides the status and the reason, standard output must stay empty, so that a script
        // never receives figures without their cost.
        auto r = availability({"--cost"});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_NE(r.err.find(c.file.string() + ": " + c.reason), std::string::npos)
            << c.name << ": " << r.err;
        // Both files are put back after each case, so the next one has a single fault.
        reports::testing::write_file(config, config_bytes);
        reports::testing::write_file(cost_file, cost_bytes);
    }
    // With the files restored the same command succeeds, which shows that the failures above came
    // from the files. The last line is a different kind of error: --cost together with --by ends
    // with 2, not 1.
    EXPECT_EQ(availability({"--cost"}).status, 0);
    EXPECT_EQ(availability({"--cost", "--by", "month"}).status, 2);
}

TEST_F(CostOfEntriesTest, MetricsCountsTheCostOfEveryRecordedAbendWithTheSiteFiles) {
    const std::vector<std::string> base = {"--history", history.string(), "--now", "1994-12-28",
                                           "metrics"};
    auto plain = testing::run_cli(base);
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Without --site the counter is absent altogether rather than present with a value of zero.
    EXPECT_EQ(plain.out.find("vigilor_downtime_cost_total"), std::string::npos);

    auto with_site = base;
    with_site.insert(with_site.end(), {"--site", site_dir.string()});
    auto priced = testing::run_cli(with_site);
    ASSERT_EQ(priced.status, 0) << priced.err;
    EXPECT_EQ(priced.err, "");
    // The figures as they were, then the counter, to the cent of the report.
    ASSERT_EQ(priced.out.substr(0, plain.out.size()), plain.out);
    // The expected text is the whole remainder, so nothing else may follow the counter. FS2's
    // 114.17 is the peak rate on 3725 - 300 = 3425 seconds.
    EXPECT_EQ(priced.out.substr(plain.out.size()),
              "# HELP vigilor_downtime_cost_total Actual cost of the downtime of the recorded "
              "ABENDs, priced as the report prices it, in the currency of the cost categories.\n"
              "# TYPE vigilor_downtime_cost_total counter\n"
              "vigilor_downtime_cost_total{server=\"FS1\"} " +
                  reports::plain_amount(cost_of({0, 3, 4, 5}).actual()) +
                  "\n"
                  "vigilor_downtime_cost_total{server=\"FS2\"} 114.17\n");

    // Not there: the figures without the counter, and one line that says why.
    fs::remove(site_dir / "VIGILOR.CST");
    // Here a missing file is no failure, unlike in availability --cost: the other metrics are
    // still given in full and only the counter goes, with a line on standard error.
    auto missing = testing::run_cli(with_site);
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.out, plain.out);
    EXPECT_EQ(missing.err, "vigilor-report: " + (site_dir / "VIGILOR.CST").string() +
                               ": No such file or directory; vigilor_downtime_cost_total is "
                               "left out\n");
    // There but damaged: an error, never a counter of nothing.
    reports::testing::write_file(site_dir / "VIGILOR.CST", "Lost Sales");
    // Ten bytes do not fill a single 38-byte record, so the file has no whole category and ten
    // bytes left over.
    auto damaged = testing::run_cli(with_site);
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.out, "");
    EXPECT_NE(damaged.err.find("damaged: 10 bytes after the last whole 38-byte record"),
              std::string::npos)
        << damaged.err;
}

// Every group of `groups --cost` costs what the report over its entries prints, class by class;
// the totals are the report's over all of them; --sort cost puts the costliest first.
TEST_F(CostOfEntriesTest, GroupsCostWhatTheReportOverTheirEntriesPrints) {
    const std::vector<std::string> base = {"--history",  history.string(), "--now",
                                           "1994-12-28", "groups",         "--cost",
                                           "--site",     site_dir.string()};
    auto with = [&](std::vector<std::string> extra) {
        auto args = base;
        args.insert(args.end(), extra.begin(), extra.end());
        return testing::run_cli(args);
    };
    auto r = with({"--format", "json", "--sort", "cost"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["groups"].size(), 3u);
    // Larger than any amount here, so the first group passes the order check; from then on a group
    // may cost no more than the one before it.
    double previous = 1e300;
    for (const auto& g : j["groups"]) {
        // Finds the members of the group again from the signatures of the records, so the tool's
        // grouping is checked as well as its prices.
        std::vector<std::int64_t> indexes;
        for (std::size_t i = 0; i < records.size(); ++i)
            if (history::format_signature_id(history::signature_id(records[i])) ==
                g["signature"].get<std::string>())
                indexes.push_back(static_cast<std::int64_t>(i));
        ASSERT_EQ(g["count"], indexes.size());
        const reports::DowntimeCost cost = cost_of(indexes);
        const std::string report = cost_report(indexes);
        EXPECT_EQ(g["peak_count"], cost.peak.count);
        EXPECT_EQ(g["nonpeak_count"], cost.nonpeak.count);
        // The group's classes are the report's sections over its entries.
        if (cost.peak.count) {
            // Asked only when the class has entries: the report has no section for an empty class,
            // and printed_amount would give an empty text.
            EXPECT_EQ(printed_amount(report, "Actual Cost Of Peak Downtime"),
                      reports::plain_amount(cost.peak.actual));
        }
        if (cost.nonpeak.count) {
            EXPECT_EQ(printed_amount(report, "Estimated Non-Peak Downtime Savings"),
                      reports::plain_amount(cost.nonpeak.savings()));
        }
        EXPECT_EQ(g["cost_actual"], std::stod(reports::plain_amount(cost.actual())));
        EXPECT_EQ(g["cost_estimated"], std::stod(reports::plain_amount(cost.estimated())));
        EXPECT_EQ(g["cost_savings"], std::stod(reports::plain_amount(cost.savings())));
        EXPECT_LE(g["cost_actual"].get<double>(), previous);
        previous = g["cost_actual"].get<double>();
    }
    // The cache faults cost most (worked out by hand above).
    EXPECT_EQ(j["groups"][0]["cost_actual"], 1136.47);
    const reports::DowntimeCost all = cost_of({0, 1, 2, 3, 4, 5});
    // The three groups share out all six entries, so the totals must equal the cost of the whole
    // history.
    EXPECT_EQ(j["totals"]["groups"], 3);
    EXPECT_EQ(j["totals"]["count"], 6);
    EXPECT_EQ(j["totals"]["cost_actual"], std::stod(reports::plain_amount(all.actual())));
    EXPECT_EQ(j["totals"]["cost_savings"], std::stod(reports::plain_amount(all.savings())));

    // Text: money as the reports write it, the totals last, every row within 80 columns.
    auto text = with({"--sort", "cost"});
    ASSERT_EQ(text.status, 0) << text.err;
    std::istringstream lines(text.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) {
        std::size_t columns = 0;  // UTF-8 characters
        // Counts the bytes that are not UTF-8 continuation bytes, which have 10 as their top bits.
        // A character of two or three bytes thus counts as one column.
        for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_LE(columns, 80u) << line;
        rows.push_back(line);
    }
    // One heading, three groups and the totals.
    ASSERT_EQ(rows.size(), 5u) << text.out;
    EXPECT_EQ(rows[0].substr(0, 53), "SIGNATURE    COUNT PEAK OTHER      ACTUAL   ESTIMATED");
    EXPECT_NE(rows[1].find("    2    1     1    $1136.47     $633.24    $-503.23 Cache Fault"),
              std::string::npos)
        << rows[1];
    // Six entries, of which 0, 1 and 2 are peak.
    EXPECT_EQ(rows[4].substr(0, 24), "total            6    3 ");
    EXPECT_NE(rows[4].find(reports::money_text(all.actual())), std::string::npos) << rows[4];
    EXPECT_EQ(rows[4].substr(rows[4].size() - 9), " 3 groups");

    // CSV ends each row with the counts and amounts; JSON lines with a totals line.
    auto csv = with({"--format", "csv", "--sort", "cost"});
    EXPECT_NE(csv.out.find(",peak_count,nonpeak_count,cost_actual,cost_estimated,cost_savings\r\n"),
              std::string::npos);
    EXPECT_NE(csv.out.find(",1,1,1136.47,633.24,-503.23\r\n"), std::string::npos) << csv.out;
    auto jsonl = with({"--format", "jsonl"});
    // The search starts before the final line end, or it would find that one and leave an empty
    // text. For a\nb\n it starts at index 2, finds the line end at 1 and yields the second line.
    const std::string last = jsonl.out.substr(jsonl.out.rfind('\n', jsonl.out.size() - 2) + 1);
    EXPECT_EQ(nlohmann::json::parse(last)["totals"]["count"], 6) << last;

    // Without the site files no cost, and no cost order without --cost.
    fs::remove(site_dir / "VIGILOR.CFG");
    // Kept to the end because the site file is now gone. A missing file gives 1; sorting by cost
    // without --cost gives 2, as a wrong use of the options.
    EXPECT_EQ(with({}).status, 1);
    EXPECT_EQ(testing::run_cli({"--history", history.string(), "groups", "--sort", "cost"}).status,
              2);
}

// A whole (both classes) is what adding up the report's printed figures gives, to the cent:
// each case's classes round so that the exact sum of a figure rounds to a cent more or less.
TEST_F(CostOfEntriesTest, AWholeIsTheSumOfWhatTheReportPrintsForEachClass) {
    // Rounding each class and then adding can differ from adding and then rounding: 10.004 and
    // 20.004 print as 10.00 and 20.00, together 30.00, while their exact sum 30.008 would print as
    // 30.01. A whole has to match the first way, so that a reader can add up the printed lines.
    struct Case {
        const char* name;
        std::vector<costs::CostCategory> categories;
        std::int32_t peak_downtime, nonpeak_downtime;
        std::vector<const char*> figures_off;  // the figures whose exact sum rounds otherwise
    };
    // These rates and downtimes sit close to the middle between two cents: (257.69 + 5.11) x 2565
    // / 3600 is 187.245 in decimals, so single precision decides which way it goes. Changing a
    // number, or the precision of the sums, can move a case off its edge.
    const Case cases[] = {
        {"every figure",
         {costs::CostCategory("Lost Sales", 350.86f, 257.69f),
          costs::CostCategory("Help Desk", 106.05f, 5.11f)},
         10437,
         2565,
         {"actual", "estimated", "savings"}},
        {"the actual cost",
         {costs::CostCategory("Lost Sales", 64.71f, 492.8f),
          costs::CostCategory("Help Desk", 256.87f, 197.95f)},
         1232,
         17383,
         {"actual"}},
        {"the savings",
         {costs::CostCategory("Lost Sales", 425.0f, 459.65f),
          costs::CostCategory("Help Desk", 314.5f, 181.68f)},
         9371,
         6436,
         {"savings"}},
    };
    struct Figure {
        const char* name;
        const char* peak_line;
        const char* nonpeak_line;
        double (*exact)(const reports::ClassCost&);
    };
    const Figure figures[] = {
        {"actual", "Actual Cost Of Peak Downtime", "Actual Cost Of Non-Peak Downtime",
         [](const reports::ClassCost& c) { return c.actual; }},
        {"estimated", "Estimated Peak Downtime Cost, without Vigilor",
         "Estimated Non-Peak Downtime Cost, without Vigilor",
         [](const reports::ClassCost& c) { return c.estimated; }},
        {"savings", "Estimated Peak Downtime Savings", "Estimated Non-Peak Downtime Savings",
         [](const reports::ClassCost& c) { return c.savings(); }},
    };
    // Whole cents make the sums exact integers. llround is needed because an amount times 100 is
    // often not a whole double, and it rounds negative savings to the nearest cent too.
    const auto cents = [](const std::string& amount) {
        return std::llround(std::stod(amount) * 100);
    };
    const auto json_cents = [](const nlohmann::json& amount) {
        return std::llround(amount.get<double>() * 100);
    };
    for (const Case& c : cases) {
        // One fault, once in the peak hours and once after them.
        std::vector<reports::testing::Entry> entries = {
            reports::testing::make_entry(wednesday + 10 * hour, c.peak_downtime, {}, "FS1"),
            reports::testing::make_entry(wednesday + 20 * hour, c.nonpeak_downtime, {}, "FS1")};
        // The six records of SetUp have to go, or cost_of({0, 1}) would price those instead of the
        // two written here.
        records.clear();
        for (auto& e : entries) {
            // The same reason and server for both give one group and one server, so every output
            // has a single whole to compare.
            e.record.abend_reason = "Page Fault";
            records.push_back(e.record);
        }
        reports::testing::write_file(history, reports::testing::history_bytes(entries));
        // The member is replaced along with the file, since cost_of prices with the member and the
        // tool with the file.
        categories = c.categories;
        testing::write_file(site_dir / "VIGILOR.CST", costs::encode_cost_records(categories));

        const std::string report = cost_report({0, 1});
        const reports::DowntimeCost cost = cost_of({0, 1});
        auto groups =
            testing::run_cli({"--history", history.string(), "--now", "1994-12-28", "groups",
                              "--cost", "--site", site_dir.string(), "--format", "json"});
        ASSERT_EQ(groups.status, 0) << groups.err;
        const auto g = nlohmann::json::parse(groups.out);
        ASSERT_EQ(g["groups"].size(), 1u) << c.name;
        auto text = testing::run_cli({"--history", history.string(), "--now", "1994-12-28",
                                      "groups", "--cost", "--site", site_dir.string()});
        ASSERT_EQ(text.status, 0) << text.err;
        auto by_server = availability({"--cost", "--format", "json"});
        ASSERT_EQ(by_server.status, 0) << by_server.err;
        const auto a = nlohmann::json::parse(by_server.out);
        ASSERT_EQ(a["servers"].size(), 1u) << c.name;
        auto metrics = testing::run_cli({"--history", history.string(), "--now", "1994-12-28",
                                         "metrics", "--site", site_dir.string()});
        ASSERT_EQ(metrics.status, 0) << metrics.err;
        const std::string counter = "vigilor_downtime_cost_total{server=\"FS1\"} ";
        const std::size_t at = metrics.out.find(counter);
        ASSERT_NE(at, std::string::npos) << metrics.out;
        // The value runs from the end of the counter's name to the end of its line.
        const std::string counted = metrics.out.substr(
            at + counter.size(), metrics.out.find('\n', at) - at - counter.size());

        for (const Figure& f : figures) {
            const std::string peak = printed_amount(report, f.peak_line);
            const std::string nonpeak = printed_amount(report, f.nonpeak_line);
            ASSERT_FALSE(peak.empty() || nonpeak.empty()) << c.name << ": " << report;
            // The expected whole: the two amounts as printed, added in cents.
            const long long printed = cents(peak) + cents(nonpeak);
            // The other way of doing it, rounding once after adding, kept only to show that the
            // case tells the two apart.
            const std::string exact =
                reports::plain_amount(f.exact(cost.peak) + f.exact(cost.nonpeak));
            // Holds both ways: a listed figure must differ from the printed sum and one not listed
            // must agree with it. The names are compared as string_view because == on two char
            // pointers would compare addresses.
            const bool off =
                std::find_if(c.figures_off.begin(), c.figures_off.end(), [&](const char* n) {
                    return std::string_view(n) == f.name;
                }) != c.figures_off.end();
            // The case is one where rounding once would show the fault.
            EXPECT_EQ(cents(exact) != printed, off) << c.name << ", " << f.name << ": " << exact;

            // The groups name the figure cost_actual, while availability puts it as actual inside
            // a cost object.
            const std::string key = std::string("cost_") + f.name;
            EXPECT_EQ(json_cents(g["groups"][0][key]), printed) << c.name << ", " << f.name;
            EXPECT_EQ(json_cents(g["totals"][key]), printed) << c.name << ", " << f.name;
            EXPECT_EQ(json_cents(a["servers"][0]["cost"][f.name]), printed)
                << c.name << ", " << f.name;
            EXPECT_EQ(json_cents(a["total"]["cost"][f.name]), printed) << c.name << ", " << f.name;
            // The text writes it as the report writes money.
            EXPECT_NE(text.out.find(reports::money_text(static_cast<double>(printed) / 100)),
                      std::string::npos)
                << c.name << ", " << f.name << ": " << text.out;
            // The counter carries the actual cost alone, so the estimate and the savings have
            // nothing to compare there.
            if (std::string_view(f.name) == "actual") {
                EXPECT_EQ(cents(counted), printed) << c.name << ": " << counted;
            }
        }
    }
}

// Adding finished totals must come to the same as adding the entries one by one. The first set
// holds entry 0 and the second the other two, so peak entries lie in both sets.
TEST(AddReportTotals, TwoSetsTogetherCostWhatTheirEntriesDo) {
    const auto site = reports::testing::make_site();
    const std::int32_t times[] = {wednesday + 10 * hour, wednesday + 20 * hour,
                                  wednesday + 11 * hour};
    reports::ReportTotals all, first, second, sum;
    for (int i = 0; i < 3; ++i) {
        // The downtimes differ, 100, 200 and 300 seconds, so a sum put in the wrong class shows:
        // peak is 100 + 300 = 400 and non-peak 200.
        auto record = reports::testing::make_entry(times[i], 100 * (i + 1)).record;
        reports::add_to_report_totals(all, record, site);
        reports::add_to_report_totals(i == 0 ? first : second, record, site);
    }
    reports::add_report_totals(sum, first);
    // An empty set in between must change nothing, the first and last ABEND times included.
    reports::add_report_totals(sum, reports::ReportTotals{});
    reports::add_report_totals(sum, second);
    EXPECT_EQ(sum.reported_count, all.reported_count);
    EXPECT_EQ(sum.total_downtime, all.total_downtime);
    EXPECT_EQ(sum.first_abend_time, all.first_abend_time);
    EXPECT_EQ(sum.last_abend_time, all.last_abend_time);
    EXPECT_EQ(sum.peak_count, all.peak_count);
    EXPECT_EQ(sum.peak_downtime, all.peak_downtime);
    EXPECT_EQ(sum.nonpeak_count, all.nonpeak_count);
    EXPECT_EQ(sum.nonpeak_downtime, all.nonpeak_downtime);
}

}  // namespace
}  // namespace vigilor::cli
