#include "platform/cp437_fold.h"

#include <gtest/gtest.h>

namespace vigilor::platform {
namespace {

TEST(Cp437Fold, CapitalsWithASmallLetterFoldAndNothingElseDoes) {
    // Ä Ç É Æ Ö Ü Å Ñ fold to ä ç é æ ö ü å ñ; A-Z to a-z.
    const std::string capitals = "AZ\x8E\x80\x90\x92\x99\x9A\x8F\xA5";
    const std::string smalls = "az\x84\x87\x82\x91\x94\x81\x86\xA4";
    EXPECT_EQ(fold_cp437(capitals), smalls);
    EXPECT_EQ(fold_cp437(smalls), smalls);
    int folded = 0;
    for (int c = 0; c < 256; ++c)
        if (fold_cp437(static_cast<std::uint8_t>(c)) != c) ++folded;
    EXPECT_EQ(folded, 26 + 8);  // ß, à, è and the box drawing stay as they are
}

TEST(Cp437Fold, FindsTextIgnoringCase) {
    struct Case {
        std::string haystack, needle;
        std::size_t at;
    } cases[] = {
        {"Page Fault Processor Exception", "fault", 5},
        {"Page Fault Processor Exception", "EXCEPTION", 21},
        {"Page Fault", "page fault", 0},
        {"M\x9A"
         "LLER",
         "m\x81ller", 0},                       // MÜLLER / müller
        {"caf\x82 \x90T\x90", "\x82t\x82", 5},  // café ÉTÉ / été
        {"SE\xA5OR", "\xA4", 2},                // SEÑOR / ñ
        {"Stra\xE1"
         "e",
         "STRA\xE1", 0},                    // ß has no capital: it matches itself
        {"\x85", "A", FoldedNeedle::npos},  // à is no a
        {"abc", "abcd", FoldedNeedle::npos},
        {"abc", "", FoldedNeedle::npos},
        {"", "a", FoldedNeedle::npos},
        {"aaab", "aab", 1},
        {"xxabcabd", "abd", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldedNeedle(c.needle).find_in(c.haystack), c.at)
            << c.haystack << " / " << c.needle;
}

TEST(Cp437Fold, FindsFromAPositionAndNeedlesLongerThanASkip) {
    const FoldedNeedle ab("AB");
    EXPECT_EQ(ab.find_in("ab ab ab", 1), 3u);
    EXPECT_EQ(ab.find_in("ab ab ab", 7), FoldedNeedle::npos);
    EXPECT_EQ(ab.find_in("ab", 9), FoldedNeedle::npos);

    std::string needle(300, 'x');
    needle[0] = 'y';
    const std::string haystack = std::string(500, 'X') + "Y" + std::string(299, 'X') + "z";
    EXPECT_EQ(FoldedNeedle(needle).find_in(haystack), 500u);
}

}  // namespace
}  // namespace vigilor::platform
