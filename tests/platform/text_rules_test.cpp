// The rules every module applies to text alike: ASCII letter case, the bytes shown for control
// bytes, the wipe of a secret.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/ascii_case.h"
#include "platform/shown_text.h"
#include "platform/wipe.h"

namespace vigilor::platform {
namespace {

// Only a-z and A-Z fold, whatever the locale: names compare the same on every machine.
TEST(AsciiCase, OnlyTheAsciiLettersFoldInEveryLocale) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"VIGILOR.CFG", "vigilor.cfg", true},
        {"lpt1", "LPT1", true},
        {"", "", true},
        {"ab", "abc", false},
        {"\xC4", "\xE4", false},  // Ä and ä in Latin-1, Ä and õ in CP437
        {"I", "\xFD", false},     // I and the dotless i of Latin-5
        {"[", "{", false},
        {"@", "`", false},
    };
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "C.UTF-8", "de_DE.ISO-8859-1", "tr_TR.ISO-8859-9"}) {
        if (!std::setlocale(LC_ALL, locale)) continue;
        for (const auto& c : cases) {
            EXPECT_EQ(equal_ignoring_ascii_case(c.a, c.b), c.equal) << locale << " " << c.a;
            EXPECT_EQ(compare_ignoring_ascii_case(c.a, c.b) == 0, c.equal) << locale << " " << c.a;
        }
    }
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_LT(compare_ignoring_ascii_case("apple", "Banana"), 0);
    EXPECT_LT(compare_ignoring_ascii_case("ab", "ABC"), 0);
    EXPECT_GT(compare_ignoring_ascii_case("\xE4", "z"), 0);  // bytes compare unsigned
    EXPECT_TRUE(starts_with_ignoring_ascii_case("VIGILOR.CFG", "vig"));
    EXPECT_FALSE(starts_with_ignoring_ascii_case("vi", "vig"));
}

TEST(ShownText, ControlBytesShowAsQuestionMarks) {
    std::string shown;
    append_shown(shown, std::string_view("a\x1b[2J\t\x7f\x80\xff\x00z", 11));
    EXPECT_EQ(shown, std::string("a?[2J??\x80\xff?z"));
}

TEST(Wipe, ClearsTheWholeCapacity) {
    std::string s;
    s.reserve(128);
    s = "SECRET";
    const char* data = s.data();
    wipe(s);
    EXPECT_TRUE(s.empty());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(data[i], '\0');
}

}  // namespace
}  // namespace vigilor::platform
