// The key-help lines name keys that do what the lines say, as the dialogs' key tables have them.
#include "ui/key_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

#include "ui/key_help.h"

namespace vigilor::ui {
namespace {

// Lengths are compared first, so the index is valid in both labels and a mere prefix does not
// match. The casts are needed because tolower is undefined for negative char values.
bool same_label(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Gives the first matching row, or null when there is none. The return type follows the table, so
// one function serves tables with different row types, and the pointer is good for as long as the
// table itself.
template <typename Table>
auto by_label(const Table& table, std::string_view label) -> decltype(&*std::begin(table)) {
    for (const auto& row : table)
        if (same_label(row.label, label)) return &row;
    return nullptr;
}

// What a word of a key-help line promises, checked on the table of the dialog it is shown over.
bool does(std::string_view label, std::string_view word) {
    // A missing row, another action or another result all count as a broken promise.
    auto gives = [&](int result) {
        const PickKey* row = by_label(pick_list_keys, label);
        return row && row->action == PickAction::give_result && row->result == result;
    };
    if (word == "Help") {
        const KitKey* row = by_label(kit_keys, label);
        return row && row->action == KitAction::help;
    }
    // Exit has to hold in three places: the pick list must give the escape result, and both the
    // viewer and the help window must leave on the same key.
    if (word == "Exit") {
        const ViewKey* view = by_label(viewer_keys, label);
        const HelpKey* help = by_label(help_window_keys, label);
        return gives(result_escape) && view && view->action == ViewAction::leave && help &&
               help->action == HelpAction::leave;
    }
    if (word == "Report") return gives(result_f3);
    if (word == "Mark") {
        const PickKey* row = by_label(pick_list_keys, label);
        return row && row->action == PickAction::toggle_mark;
    }
    if (word == "Add") return gives(result_insert);
    if (word == "Remove") return gives(result_delete);
    if (word == "Modify") return gives(result_enter);
    // A word without a check above fails the test, so new wording in a help line needs its own
    // branch here.
    return false;
}

TEST(KeyTables, KeyHelpLinesNameKeysThatDoWhatTheySay) {
    for (KeyHelp variant : {KeyHelp::plain, KeyHelp::report, KeyHelp::list_edit}) {
        std::istringstream words{key_help_text(variant)};
        std::string item;
        int items = 0;
        // Reading by whitespace ignores the column gaps. "F3-Report" splits at the dash into the
        // label F3 and the word Report.
        while (words >> item) {
            ++items;
            const auto dash = item.find('-');
            ASSERT_NE(dash, std::string::npos) << item;
            EXPECT_TRUE(does(item.substr(0, dash), item.substr(dash + 1))) << item;
        }
        // An empty line would otherwise pass, since the loop would have nothing to check.
        EXPECT_GE(items, 2);
    }
}

// The lines drawn from the rows are the console's lines, column by column.
TEST(KeyTables, KeyHelpLinesHoldEveryWordAtItsColumn) {
    const struct {
        KeyHelp variant;
        std::string_view text;
    } lines[] = {
        {KeyHelp::plain,
         "F1-Help                                                           ESC-Exit"},
        {KeyHelp::report,
         "F1-Help                     F3-Report   F5-Mark                   ESC-Exit"},
        {KeyHelp::list_edit,
         "F1-Help           INS-Add    DEL-Remove    ENTER-Modify           ESC-Exit"},
    };
    for (const auto& line : lines) {
        const std::string drawn = key_help_text(line.variant);
        EXPECT_EQ(drawn.size(), line.text.size()) << line.text;
        // A length mismatch does not stop the test, so the loop ends at the shorter line to avoid
        // reading past either one.
        for (std::size_t col = 0; col < std::min(drawn.size(), line.text.size()); ++col)
            EXPECT_EQ(drawn[col], line.text[col]) << "column " << col << " of " << line.text;
    }
}

// A key is in a table once: a second row would never be reached.
TEST(KeyTables, EveryKeyHasOneRow) {
    // Each row is compared with the later ones only, so none meets itself. The check stays within
    // one table; the same key may well have a row in several.
    auto unique = [](const auto& table) {
        for (std::size_t i = 0; i < table.size(); ++i)
            for (std::size_t j = i + 1; j < table.size(); ++j)
                if (table[i].key == table[j].key) return false;
        return true;
    };
    EXPECT_TRUE(unique(kit_keys));
    EXPECT_TRUE(unique(pick_list_keys));
    EXPECT_TRUE(unique(form_navigation_keys));
    EXPECT_TRUE(unique(viewer_keys));
    EXPECT_TRUE(unique(help_window_keys));
}

}  // namespace
}  // namespace vigilor::ui
