// vigilor-report -g as a PCRE2 regular expression over each search part on its own.
#include "cli/grep_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace vigilor::cli {
namespace {

TEST(GrepPattern, MatchesEachPartOnItsOwnAsUtf8) {
    const history::SearchParts parts{"CAF\x90", "Page Fault", "Remirror Process"};  // CAFÉ
    const struct {
        const char* pattern;
        bool case_sensitive;
        bool matches;
    } cases[] = {
        {"^Page", false, true},  // anchors at the start of the reason
        {"^Fault", false, false},
        {"fault$", false, true},
        {"^remirror process$", false, true},
        {"^Remirror$", false, false},  // the views' word is part of the process
        {"page fault", false, true},   // case ignored
        {"page fault", true, false},   // --case-sensitive
        {"Page Fault", true, true},
        {"caf\xc3\xa9", false, true},  // the part as UTF-8, accented capitals folded
        {"^CAF.$", true, true},        // É is one character
        {"CAFPage", false, false},     // never across two parts
        {"nmi|remirror", false, true},
        {"p.ge\\s+f", false, true},
        {"", false, true},
    };
    for (const auto& c : cases) {
        std::string error;
        auto pattern = GrepPattern::compile(c.pattern, c.case_sensitive, error);
        ASSERT_TRUE(pattern) << c.pattern << ": " << error;
        EXPECT_EQ(pattern->matches(parts), c.matches) << c.pattern;
    }
}

TEST(GrepPattern, AnInvalidPatternGivesPcre2sMessage) {
    for (const char* bad : {"[unclosed", "(", "a{2,1}", "\xff\xfe", "caf\x82"}) {
        std::string error;
        EXPECT_FALSE(GrepPattern::compile(bad, false, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string error;
    GrepPattern::compile("[unclosed", false, error);
    EXPECT_NE(error.find("missing terminating ]"), std::string::npos) << error;
}

// A pattern that backtracks without end stops at the match limit: no match, and the run goes on.
TEST(GrepPattern, ABacktrackingPatternStopsAtItsLimit) {
    std::string error;
    auto pattern = GrepPattern::compile("(a+)+$", false, error);
    ASSERT_TRUE(pattern) << error;
    const std::string text = std::string(64, 'a') + "b";
    EXPECT_FALSE(pattern->matches(text));
    auto deep = GrepPattern::compile("(?:(a)|b)(?1)*$", false, error);
    ASSERT_TRUE(deep) << error;
    EXPECT_FALSE(deep->matches(std::string(5000, 'a') + "c"));
}

}  // namespace
}  // namespace vigilor::cli
