/*
 * Lists are checked in two ways: one test drives a List directly, and the others go through
 * list_add, list_modify and list_delete on the kit's current list. Those calls get the new row
 * from a row function, which fills in text and key and returns 0 to accept or -1 to refuse. The
 * tests then compare the order of the texts, the highlighted index and the record behind a row.
 * Where a dialog opens, its screen checks and keys are queued before the call, because the call
 * returns only after the dialog is answered.
 */
#include "ui/list_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/ui/kit_fixture.h"

namespace vigilor::ui::testing {
namespace {

// A row whose record is the number `data`.
RowFunction produce(const std::string& text, int data) {
    // Capturing by value lets the returned function outlive the arguments. The key it sets comes
    // from keep_record, and list_record later finds the number again through it.
    return [=](List& list, std::string& t, std::int32_t& key) {
        t = text;
        key = keep_record(list, data);
        return 0;
    };
}

// Gives -1 for a row without a record, which cannot be confused with the positive numbers these
// tests store.
int record_at(const List& l, int i) {
    const int* record = list_record<int>(l, l.at(i));
    return record ? *record : -1;
}

std::vector<std::string> texts(const List& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.count(); ++i) out.push_back(l.entry_text(i));
    return out;
}

// Each entry's text and key, shown order.
std::vector<std::pair<std::string, std::int32_t>> shown(const List& l) {
    // The keys tell apart entries whose texts are equal or empty, which the texts alone could not.
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (int i = 0; i < l.count(); ++i) out.emplace_back(l.entry_text(i), l.at(i).key);
    return out;
}

// A list keeps no text for entries while every text given was empty; the first text that is
// not empty gives every entry one, and sorting, removing, replacing and a view keep each text
// with its own entry.
TEST(ListTexts, EachTextStaysWithItsEntry) {
    using Rows = std::vector<std::pair<std::string, std::int32_t>>;
    List l;
    l.append("", 1);
    l.append("", 2);
    EXPECT_EQ(shown(l), (Rows{{"", 1}, {"", 2}}));
    l.set_text(1, "");  // still none kept
    // The two entries added before this one must now read as empty texts, not take over or shift
    // this one.
    l.append("beta", 3);
    l.append("", 4);
    l.append("Alpha", 5);
    EXPECT_EQ(shown(l), (Rows{{"", 1}, {"", 2}, {"beta", 3}, {"", 4}, {"Alpha", 5}}));
    EXPECT_EQ(l.widest_row(), 5);
    l.sort();  // stable: the empty texts keep their order
    EXPECT_EQ(shown(l), (Rows{{"", 1}, {"", 2}, {"", 4}, {"Alpha", 5}, {"beta", 3}}));
    l.remove(1);
    // Setting a text does not sort again: "gamma" stays first, ahead of the empty text.
    l.set_text(0, "gamma");
    EXPECT_EQ(shown(l), (Rows{{"gamma", 1}, {"", 4}, {"Alpha", 5}, {"beta", 3}}));
    // The view names positions in the order shown so far: 3 is "beta" and 0 is "gamma", and they
    // appear in the order given.
    l.set_view({3, 0});
    EXPECT_EQ(shown(l), (Rows{{"beta", 3}, {"gamma", 1}}));
    std::string made;
    EXPECT_EQ(l.text(0, made), "beta");
    EXPECT_EQ(l.entry_text(2), "");  // past the shown entries
    l.clear();
    l.append("", 7);
    // After clear, the first text that is not empty arrives through set_text instead of append,
    // the other way to start keeping texts.
    l.set_text(0, "delta");
    EXPECT_EQ(shown(l), (Rows{{"delta", 7}}));
}

TEST_F(KitTest, AddSortsIgnoringCaseAndHighlightsTheNewRow) {
    EXPECT_EQ(ui::list_add(kit(), produce("zeta", 1)), 0);
    EXPECT_EQ(ui::list_add(kit(), produce("Alpha", 2)), 0);
    EXPECT_EQ(texts(kit().list()), (std::vector<std::string>{"Alpha", "zeta"}));
    // "Alpha" was added last but sorts to the front, so the highlight is at 0. "mid" then lands
    // between the two, at 1.
    EXPECT_EQ(kit().list().current, 0);
    EXPECT_EQ(record_at(kit().list(), 0), 2);
    EXPECT_EQ(ui::list_add(kit(), produce("mid", 3)), 0);
    EXPECT_EQ(kit().list().current, 1);
}

TEST_F(KitTest, AddOfEqualTextsKeepsTheNewRowAfterTheOldOne) {
    ui::list_add(kit(), produce("same", 1));
    ui::list_add(kit(), produce("SAME", 2));
    EXPECT_EQ(kit().list().current, 1);
    // The texts differ only in case and so tie in the sort; the record shows that the second row
    // is the new one.
    EXPECT_EQ(record_at(kit().list(), 1), 2);
}

TEST_F(KitTest, AddInInsertionOrderAppends) {
    kit().list().set_order(List::Order::insertion);
    ui::list_add(kit(), produce("zeta", 1));
    ui::list_add(kit(), produce("Alpha", 2));
    EXPECT_EQ(texts(kit().list()), (std::vector<std::string>{"zeta", "Alpha"}));
    EXPECT_EQ(kit().list().current, 1);
}

TEST_F(KitTest, AddOrModifyRefusedByTheFunctionChangesNothing) {
    ui::list_add(kit(), produce("one", 1));
    auto refuse = [](List&, std::string& t, std::int32_t&) {
        // The text is changed before the refusal, so the test would notice if a refused row's text
        // reached the list.
        t = "changed";
        return -1;
    };
    EXPECT_EQ(ui::list_add(kit(), refuse), -1);
    EXPECT_EQ(ui::list_modify(kit(), refuse), -1);
    EXPECT_EQ(texts(kit().list()), (std::vector<std::string>{"one"}));
}

TEST_F(KitTest, AddWithoutMemoryForTheRowSaysSoAndAddsNothing) {
    kit().inject_alloc_failure(Kit::Alloc::row);
    backend.check([](const Screen& s) { EXPECT_TRUE(screen_shows(s, "Not Enough Memory")); });
    // Closes the memory message. The injected failure affects just this one add, so the later add
    // on the same kit succeeds.
    backend.key(key_escape);
    EXPECT_EQ(ui::list_add(kit(), produce("one", 1)), -1);
    EXPECT_TRUE(kit().list().empty());
    EXPECT_EQ(ui::list_add(kit(), produce("two", 2)), 0);
}

TEST_F(KitTest, ModifyHandsTheOldRowOverAndResorts) {
    ui::list_add(kit(), produce("beta", 1));
    ui::list_add(kit(), produce("gamma", 2));
    kit().list().current = 0;
    std::string seen;
    EXPECT_EQ(ui::list_modify(kit(),
                              [&](List& list, std::string& t, std::int32_t& key) {
                                  seen = t;
                                  const int* old = list_record<int>(list, key);
                                  EXPECT_TRUE(old && *old == 1);
                                  t = "zulu";
                                  // The row gets a new key for a new record, so finding 9
                                  // afterwards shows that the key was replaced along with the
                                  // text.
                                  key = keep_record(list, 9);
                                  return 0;
                              }),
              0);
    EXPECT_EQ(seen, "beta");
    EXPECT_EQ(texts(kit().list()), (std::vector<std::string>{"gamma", "zulu"}));
    // "zulu" sorts behind "gamma", and the highlight follows the modified row from 0 to 1.
    EXPECT_EQ(kit().list().current, 1);
    EXPECT_EQ(record_at(kit().list(), 1), 9);
}

struct DeleteCase {
    const char* name;
    int current;
    int answer_key;
    std::vector<std::string> left;
    int current_after;
};

// KitTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ListDelete : public KitTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ListDelete, AsksAndRemovesOnYes) {
    const auto& c = GetParam();
    fill({"r0", "r1", "r2"});
    kit().list().current = c.current;
    backend.check([](const Screen& s) { EXPECT_TRUE(screen_shows(s, "Delete Cost Category ?")); });
    backend.key(c.answer_key);
    ui::list_delete(kit(), "Delete Cost Category ?");
    EXPECT_EQ(texts(kit().list()), c.left);
    EXPECT_EQ(kit().list().current, c.current_after);
}

// Deleting row 1 of three moves r2 up to index 1, so the highlight keeps its number. Deleting row
// 2 leaves no row there, so it steps back to 1. Both refusals leave rows and highlight as they
// were.
INSTANTIATE_TEST_SUITE_P(
    Answers, ListDelete,
    ::testing::Values(DeleteCase{"YesMiddleFollowingRowHighlighted", 1, key_enter, {"r0", "r2"}, 1},
                      DeleteCase{"YesLastRowPreviousHighlighted", 2, key_enter, {"r0", "r1"}, 1},
                      DeleteCase{"No", 1, 'n', {"r0", "r1", "r2"}, 1},
                      DeleteCase{"Escape", 0, key_escape, {"r0", "r1", "r2"}, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(KitTest, DeletingTheOnlyRowLeavesAnEmptyList) {
    fill({"only"});
    // One key is queued for two calls: the first delete uses it, and the second finds the list
    // empty and returns -1 without a dialog.
    backend.key(key_enter);
    EXPECT_EQ(ui::list_delete(kit(), "Delete ?"), 0);
    EXPECT_TRUE(kit().list().empty());
    EXPECT_EQ(kit().list().current, -1);
    EXPECT_EQ(ui::list_delete(kit(), "Delete ?"), -1);  // nothing asked: no key is read
}

}  // namespace
}  // namespace vigilor::ui::testing
