// Every key a help page names is a key of the screen the page is shown over, as that screen's
// key table has it (the kit's own F1 and Alt+F10 are everywhere).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "history/group_list.h"
#include "history/history_browser.h"
#include "ui/help_file.h"
#include "ui/key_tables.h"

namespace vigilor::ui {
namespace {

// The keys the pick list takes with the results a screen accepts (and its marking keys).
std::set<std::string> pick_list_labels(int accept, bool marking,
                                       std::span<const PickKey> screen_keys = {}) {
    std::set<std::string> labels;
    for (const PickKey& row : pick_list_keys) {
        const bool marks =
            row.action == PickAction::toggle_mark || row.action == PickAction::clear_marks;
        if (row.action == PickAction::give_result ? (accept & row.result) != 0 : !marks || marking)
            labels.insert(std::string(row.label));
    }
    for (const PickKey& row : screen_keys) labels.insert(std::string(row.label));
    return labels;
}

std::set<std::string> viewer_labels() {
    std::set<std::string> labels;
    for (const ViewKey& row : viewer_keys) labels.insert(std::string(row.label));
    return labels;
}

// The names of keys in a help text, in the spelling of the tables' labels.
std::vector<std::string> keys_named(const std::string& text) {
    static const std::regex key_name(
        R"(\b(Alt\+F[0-9]+|Ctrl\+PgUp|Ctrl\+PgDn|Shift\+Tab|F[0-9]+|PgUp|PgDn|Esc|Enter|Tab|Ins|Del|Home|End)\b)");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), key_name);
         it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

TEST(HelpKeys, EveryKeyAPageNamesIsTakenByItsScreen) {
    const auto help = HelpFile::load(VIGILOR_BUILT_HELP);
    ASSERT_TRUE(help.has_value()) << VIGILOR_BUILT_HELP;
    const int esc_enter = result_escape | result_enter;
    const struct {
        int topic;
        const char* screen;
        std::set<std::string> keys;
    } cases[] = {
        {1, "the ABEND list", pick_list_labels(0, true, history::browser_keys())},
        {2, "the ABEND message viewer", viewer_labels()},
        {51, "the ABEND groups", pick_list_labels(0, false, history::group_list_keys())},
        {3, "the register window", pick_list_labels(esc_enter, false)},
        {4, "the screen list", pick_list_labels(esc_enter, false)},
        {5, "the options menu", pick_list_labels(esc_enter, false)},
        // The menu's keys page also tells how a terminal that keeps F10 for itself gives it.
        {7, "the main menu",
         [] {
             auto keys = pick_list_labels(esc_enter, false);
             keys.insert("F10");
             return keys;
         }()},
        {8, "the cost category list",
         pick_list_labels(esc_enter | result_insert | result_delete, false)},
        {46, "the report viewer", viewer_labels()},
        {50, "the available days", pick_list_labels(esc_enter, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        std::string text;
        for (const HelpPage& page : help->topic_pages(c.topic)) text += page.text + "\n";
        for (const std::string& key : keys_named(text)) {
            const bool kit_key = key == "F1" || key == "Alt+F10";
            EXPECT_TRUE(kit_key || c.keys.count(key) > 0)
                << "topic " << c.topic << " names " << key;
        }
    }
}

}  // namespace
}  // namespace vigilor::ui
