// The help pages as the build makes them say what the screens do: the keys they take, what a
// blank does to a day box, where a report's names and its printer output go, how SYS: is found
// and what a key typed first at a path prompt does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/help_file.h"

namespace vigilor::ui {
namespace {

std::string topic_text(const HelpFile& help, int topic) {
    std::string text;
    for (const HelpPage& page : help.topic_pages(topic)) text += page.text + "\n";
    return text;
}

// Lines broken by the page layout are joined again, so that a phrase may span two lines.
std::string joined(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char ch : text) {
        const bool space = ch == ' ' || ch == '\n';
        if (space && (blank || out.empty())) continue;
        out += space ? ' ' : ch;
        blank = space;
    }
    return out;
}

TEST(HelpTexts, SayWhatTheScreensDo) {
    const auto help = HelpFile::load(VIGILOR_BUILT_HELP);
    ASSERT_TRUE(help.has_value()) << VIGILOR_BUILT_HELP;
    const struct {
        int topic;
        const char* what;
        std::vector<std::string> says;
        std::vector<std::string> never_says;
    } cases[] = {
        {0,
         "the history prompt: the volume's setting and a first typed key",
         {"VIGILOR_VOLUME_SYS", "A character typed as the first key starts a new path",
          "press End"},
         {}},
        {43,
         "the paging file prompt likewise",
         {"VIGILOR_VOLUME_SYS", "A character typed as the first key starts a new path",
          "press End"},
         {}},
        {12,
         "the company name stands in every page footer",
         {"footer of every report page"},
         {"top of the cost analysis"}},
        {44,
         "a blank leaves a day box alone",
         {"any character but a blank", "a blank leaves the box as it is"},
         {"type any character to check"}},
        {48, "where Printer goes", {"VIGILOR_LPT1", "lp command"}, {}},
        {1,
         "the ABEND list's find, filter and order keys, and what marks do under them",
         {"F2 finds a text", "F8 finds the same text again", "F4 filters the list", "YYYY-MM-DD",
          "F6 puts the newest ABEND first", "those the filter hides included", "Esc 2 for F2",
          "the whole reason (the text after \"Abend:\" in the halt message)",
          "The rest of the halt message, the registers and the saved screens are not searched"},
         // F2 looks in the reason, not in the whole halt message the viewer shows.
         {"whole ABEND message"}},
        {52,
         "the filter's Text field looks where F2 does",
         {"the whole reason (the text after \"Abend:\" in the halt message)", "as F2 finds it"},
         {"whole ABEND message"}},
        {2, "find in the halt message", {"F2 or / finds a text", "F8 or n finds it again"}, {}},
        {46, "find in the report", {"F2 or / finds a text", "F8 or n finds it again"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = joined(topic_text(*help, c.topic));
        for (const auto& phrase : c.says)
            EXPECT_NE(text.find(phrase), std::string::npos) << phrase << "\n" << text;
        for (const auto& phrase : c.never_says)
            EXPECT_EQ(text.find(phrase), std::string::npos) << phrase << "\n" << text;
    }
}

// The menu's second page lists the first- and last-entry keys on the page of keys itself.
TEST(HelpTexts, MenuKeysPageNamesTheEntryKeys) {
    const auto help = HelpFile::load(VIGILOR_BUILT_HELP);
    ASSERT_TRUE(help.has_value());
    const auto pages = help->topic_pages(7);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_NE(pages[1].text.find("Ctrl+PgUp"), std::string::npos) << pages[1].text;
    EXPECT_NE(pages[1].text.find("Ctrl+PgDn"), std::string::npos) << pages[1].text;
}

}  // namespace
}  // namespace vigilor::ui
