// The browser list's status texts and the entry texts it keeps beside the rows.
#include "history/browser_entries.h"

#include <gtest/gtest.h>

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
    list.set_view({3, 2, 1});
    const ListStatus s = list_status(list, true, true);
    EXPECT_EQ(format_list_status(s), "3 of 4 entries, 2 marked (1 hidden), newest first, filtered");
}

TEST(BrowserEntries, TextsKeptWholeBesideEachOther) {
    EntryTexts texts;
    texts.add(5, "FS1", "Page Fault");
    texts.add(-7, "", std::string(79, 'r'));
    // A process fills its field (258 bytes, no NUL) and is kept whole, for its signature.
    texts.add(9, "ENG_FS2", "", std::string(258, 'p'), -3);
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
    EXPECT_EQ(texts.running_process(0), "");
    // A find reads the process as the views show it.
    EXPECT_EQ(texts.shown_process(2), std::string(258, 'p') + " Process");
    EXPECT_EQ(texts.shown_process(0), " Process");
    EXPECT_EQ(texts.search_parts(2).shown_process, texts.shown_process(2));
}

}  // namespace
}  // namespace vigilor::history
