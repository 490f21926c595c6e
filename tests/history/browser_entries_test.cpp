// The browser list's status texts and the entry texts it keeps beside the rows; the rows, the
// status and the orders of its ABEND Groups.
#include "history/browser_entries.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>

#include "history/abend_text.h"
#include "history/browser_groups.h"

namespace vigilor::history {
namespace {

TEST(BrowserEntries, StatusTexts) {
    const struct {
        ListStatus status;
        const char* text;
    } cases[] = {
        {{12, 12, 0, 0, false, false, ""}, "12 entries"},
        {{1, 1, 0, 0, false, false, ""}, "1 entry"},
        {{0, 0, 0, 0, false, false, ""}, "0 entries"},
        {{12, 12, 2, 0, false, false, ""}, "12 entries, 2 marked"},
        {{12, 12, 0, 0, true, false, ""}, "12 entries, newest first"},
        {{12, 7, 2, 0, true, true, ""}, "7 of 12 entries, 2 marked, newest first, filtered"},
        {{12, 7, 2, 1, false, true, ""}, "7 of 12 entries, 2 marked (1 hidden), filtered"},
        {{12, 0, 0, 0, false, true, ""}, "0 of 12 entries, filtered"},
        {{12, 3, 0, 0, false, false, "1a2b3c"}, "3 of 12 entries, group 1a2b3c"},
        {{12, 1, 2, 1, true, true, "1a2b3c"},
         "1 of 12 entries, 2 marked (1 hidden), newest first, filtered, group 1a2b3c"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_list_status(c.status), c.text) << c.text;
}

TEST(BrowserEntries, StatusCountsMarksShownAndHidden) {
    ui::List list;
    list.set_order(ui::List::Order::insertion);
    for (int i = 0; i < 4; ++i) list.append("row");
    list.entries()[0].mark = list.entries()[3].mark = true;
    // The view leaves out row 0, which is marked, while row 3 stays in it. So 3 of 4 rows are
    // shown and 2 are marked, 1 of them hidden: marks are counted over the entries, not over the
    // view.
    list.set_view({3, 2, 1});
    const ListStatus s = list_status(list, true, true);
    EXPECT_EQ(format_list_status(s), "3 of 4 entries, 2 marked (1 hidden), newest first, filtered");
}

TEST(BrowserEntries, TextsKeptWholeBesideEachOther) {
    EntryTexts texts;
    texts.add(5, "FS1", "Page Fault");
    texts.add(-7, "", std::string(79, 'r'));
    // A process fills its field (258 bytes, no NUL) and is kept whole, for its signature.
    texts.add(9, "ENG_FS2", "", std::string(258, 'p'), -3, -120);
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.server_name(0), "FS1");
    EXPECT_EQ(texts.abend_reason(0), "Page Fault");
    EXPECT_EQ(texts.server_name(1), "");
    EXPECT_EQ(texts.abend_reason(1), std::string(79, 'r'));
    EXPECT_EQ(texts.abend_time(1), -7);
    EXPECT_EQ(texts.server_name(2), "ENG_FS2");
    EXPECT_EQ(texts.abend_reason(2), "");
    EXPECT_EQ(texts.running_process(2), std::string(258, 'p'));
    EXPECT_EQ(texts.exception_number(2), -3);
    EXPECT_EQ(texts.downtime(2), -120);
    EXPECT_EQ(texts.downtime(0), 0);
    EXPECT_EQ(texts.running_process(0), "");
    // A find reads the process as the views show it.
    EXPECT_EQ(texts.shown_process(2), std::string(258, 'p') + " Process");
    EXPECT_EQ(texts.shown_process(0), " Process");
    EXPECT_EQ(texts.search_parts(2).shown_process, texts.shown_process(2));
}

// Entries of the same server, reason and process share their texts, each entry keeping its own
// numbers; texts that differ anywhere, or only in where one ends and the next begins, are apart.
// Over many sets (the table that finds them grows) every entry still reads its own, and an entry
// taken off the end and added again (a fragment read whole) reads the new texts.
TEST(BrowserEntries, SameTextsAreKeptOnce) {
    const struct {
        const char *server, *reason, *process;
    } sets[] = {
        {"FS1", "Page Fault", "Server 01"}, {"FS1", "Page Fault", "Server 02"},
        {"FS", "1Page Fault", "Server 01"}, {"FS1", "Page Faul", "tServer 01"},
        {"FS1", "Page Fault", ""},          {"", "", ""},
        {"fs1", "Page Fault", "Server 01"},
    };
    EntryTexts texts;
    for (int round = 0; round < 3; ++round)
        for (std::size_t k = 0; k < std::size(sets); ++k)
            texts.add(static_cast<std::int32_t>(round * 10 + static_cast<int>(k)), sets[k].server,
                      sets[k].reason, sets[k].process, round, -static_cast<std::int32_t>(k));
    EXPECT_EQ(texts.distinct_texts(), std::size(sets));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto& set = sets[i % std::size(sets)];
        EXPECT_EQ(texts.server_name(i), set.server) << i;
        EXPECT_EQ(texts.abend_reason(i), set.reason) << i;
        EXPECT_EQ(texts.running_process(i), set.process) << i;
        EXPECT_EQ(texts.abend_time(i),
                  static_cast<std::int32_t>(i / std::size(sets) * 10 + i % std::size(sets)));
        EXPECT_EQ(texts.exception_number(i), static_cast<std::int32_t>(i / std::size(sets)));
    }
    EntryTexts many;
    for (int i = 0; i < 5000; ++i)
        many.add(i, "FS" + std::to_string(i % 700), "Reason " + std::to_string(i % 300), "P");
    EXPECT_EQ(many.distinct_texts(), 2100u);  // 700 and 300 share a factor of 100
    for (int i = 0; i < 5000; i += 7) {
        EXPECT_EQ(many.server_name(static_cast<std::size_t>(i)), "FS" + std::to_string(i % 700));
        EXPECT_EQ(many.abend_reason(static_cast<std::size_t>(i)),
                  "Reason " + std::to_string(i % 300));
    }
    many.remove_last();
    many.add(4999, "FS1", "Page Fault", "Server 01");
    EXPECT_EQ(many.size(), 5000u);
    EXPECT_EQ(many.server_name(4999), "FS1");
    EXPECT_EQ(many.shown_process(4999), "Server 01 Process");
    many.clear();
    EXPECT_EQ(many.distinct_texts(), 0u);
    many.add(1, "FS9", "", "");
    EXPECT_EQ(many.server_name(0), "FS9");
}

// Find and filter over rows made when asked for (show_rows_of) reach what they reach over the
// same rows kept whole: texts in the server, the reason past the row's cut, the time, running from
// the time over the bar into the reason, and texts no row's time can hold. In a zone with summer
// time, over a change of it.
TEST(BrowserEntries, MadeRowsAreSearchedAsKeptOnes) {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    EntryTexts texts;
    ui::List made, kept;
    made.set_order(ui::List::Order::insertion);
    kept.set_order(ui::List::Order::insertion);
    show_rows_of(made, texts);
    const struct {
        const char* server;
        const char* reason;
        std::int32_t time;
    } entries[] = {
        {"ENG_FS2", "Page Fault", 828230400},  // Sun Mar 31 1996 01:00 CET, before the change
        {"ACCT_FS1", "Cache memory allocator exceeded the minimum cache buffer limit", 828237600},
        {"FS3", "General Protection", 828280800},
        {"FS4", "", -1},
        {"FS5", "Page Fault", 2147483647},
        {"FS6", "Page Fault", 852073199},  // Tue Dec 31 1996 23:59:59 CET, the next a second on
        {"FS7", "Page Fault", 852073200},
    };
    for (const auto& e : entries) {
        texts.add(e.time, e.server, e.reason);
        made.append({});
        kept.append(format_row_text(e.time, e.reason));
    }
    const char* needles[] = {"eng_fs2",
                             "limit",
                             "sun mar 31",
                             "03:00:00 am",
                             "pm \xB3 gen",
                             "\xB3 page",
                             "2038",
                             "1969",
                             "2039",
                             "zebra",
                             " \xB3 ",
                             "am \xB3 \xB3",
                             "m \xB3 c",
                             "fs",
                             "1997",
                             "dec 31",
                             "wed jan 01",
                             "1996  11:59:59 pm",
                             "97  12:00:00 am \xB3 p"};
    for (const char* text : needles) {
        EntryFilter filter;
        filter.text = text;
        EXPECT_EQ(shown_entries(texts, made, filter, false),
                  shown_entries(texts, kept, filter, false))
            << text;
        const platform::FoldedNeedle needle(text);
        std::set<int> found_made, found_kept;
        for (int from = 0; from < made.count(); ++from) {
            found_made.insert(find_next_entry(texts, made, needle, from));
            found_kept.insert(find_next_entry(texts, kept, needle, from));
        }
        EXPECT_EQ(found_made, found_kept) << text;
    }
    // Some of the needles reach nothing and some every entry: the table tells both apart.
    EntryFilter every;
    every.text = " \xB3 ";
    EXPECT_EQ(shown_entries(texts, made, every, false).size(), 7u);
    every.text = "sun mar 31";
    EXPECT_EQ(shown_entries(texts, made, every, false), (std::vector<int>{0, 1, 2}));
    // Two rows a second apart on two days: each has its own day's date.
    every.text = "1997";
    EXPECT_EQ(shown_entries(texts, made, every, false), (std::vector<int>{6}));
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

// Newest first: the latest time first and entries of equal times in file order, over the whole
// range of times, through a filter, and over many times in no order with many equal ones.
TEST(BrowserEntries, NewestFirstKeepsFileOrderAmongEqualTimes) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    std::mt19937 random(7);
    std::vector<std::int32_t> many(5000);
    for (auto& t : many) t = static_cast<std::int32_t>(random() % 700) * 65537 - 20000000;
    const struct {
        const char* name;
        std::vector<std::int32_t> times;
    } cases[] = {
        {"none", {}},
        {"one", {5}},
        {"extremes", {0, highest, -1, lowest, 1, highest, lowest, -1}},
        {"only the low bits differ", {0x12340001, 0x12340003, 0x12340002, 0x12340003}},
        {"only the high bits differ", {0x10000000, 0x70000000, -0x10000000, 0x10000000}},
        {"all equal", {9, 9, 9, 9}},
        {"in no order", many},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryTexts texts;
        ui::List rows;
        rows.set_order(ui::List::Order::insertion);
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            texts.add(c.times[i], i % 3 == 0 ? "ACCT_FS1" : "ENG_FS2", "Page Fault");
            rows.append({});
        }
        for (const char* server : {"", "acct"}) {
            EntryFilter filter;
            filter.server = server;
            std::vector<int> want = shown_entries(texts, rows, filter, false);
            std::stable_sort(want.begin(), want.end(), [&c](int a, int b) {
                return c.times[static_cast<std::size_t>(a)] > c.times[static_cast<std::size_t>(b)];
            });
            EXPECT_EQ(shown_entries(texts, rows, filter, true), want) << server;
        }
    }
}

// A cost stands right-aligned in its 12 columns before the reason; one wider would read as
// another amount when cut, so it shows as stars, as a form's number does.
TEST(BrowserGroups, RowWithAndWithoutItsCost) {
    EntryTexts texts;
    texts.add(821197927, "FS1", "Page Fault at 0x0012AB40");  // Tue Jan 09 1996 UTC
    const EntryGroup group{1, 12, 3, 821197927, 0};
    const struct {
        const char* cost;
        std::size_t width;
        const char* row;
    } cases[] = {
        {"", 72, "   12  01/09/96    3  Page Fault at 0x0012AB40"},
        {"$27001.02", 72, "   12  01/09/96    3     $27001.02  Page Fault at 0x0012AB40"},
        {"$-64.17", 72, "   12  01/09/96    3       $-64.17  Page Fault at 0x0012AB40"},
        {"$99999999.99", 72, "   12  01/09/96    3  $99999999.99  Page Fault at 0x0012AB40"},
        {"$100000000.00", 72, "   12  01/09/96    3  ************  Page Fault at 0x0012AB40"},
        {"$inf", 72, "   12  01/09/96    3          $inf  Page Fault at 0x0012AB40"},
        {"$27001.02", 40, "   12  01/09/96    3     $27001.02  Page"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_group_row(group, texts, c.width, c.cost), c.row) << c.cost;
}

TEST(BrowserGroups, StatusWithAndWithoutTheTotal) {
    EXPECT_EQ(format_groups_status(12, 148), "12 groups, 148 entries");
    EXPECT_EQ(format_groups_status(1, 1), "1 group, 1 entry");
    EXPECT_EQ(format_groups_status(4, 9, "$12345.67"), "4 groups, 9 entries, $12345.67");
    EXPECT_EQ(format_groups_status(0, 0, "$0.00"), "0 groups, 0 entries, $0.00");
}

// The three orders over the same groups; a cost that is not a number goes last in the
// costliest order (and keeps the order a strict one for the sort).
TEST(BrowserGroups, OrdersOfTheGroups) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // id, count, servers, last seen, latest, cost
    const std::vector<EntryGroup> groups = {
        {1, 5, 1, 100, 0, 10.0}, {2, 2, 1, 300, 1, 99.5}, {3, 5, 1, 200, 2, nan},
        {4, 1, 1, 50, 3, 99.5},  {5, 2, 1, 300, 4, -3.0},
    };
    const struct {
        GroupOrder order;
        std::vector<SignatureId> ids;
    } cases[] = {
        {GroupOrder::most_entries, {3, 1, 2, 5, 4}},
        {GroupOrder::latest_first, {2, 5, 3, 1, 4}},
        // Equal costs as most entries: 2 (two entries) before 4 (one).
        {GroupOrder::costliest_first, {2, 4, 1, 5, 3}},
    };
    for (const auto& c : cases) {
        std::vector<EntryGroup> sorted = groups;
        sort_groups(sorted, c.order);
        std::vector<SignatureId> ids;
        for (const auto& g : sorted) ids.push_back(g.id);
        EXPECT_EQ(ids, c.ids) << static_cast<int>(c.order);
    }
}

}  // namespace
}  // namespace vigilor::history
