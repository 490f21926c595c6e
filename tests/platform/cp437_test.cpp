/*
 * Checks the conversions of code page 437 codes to and from Unicode and UTF-8, to printable ASCII,
 * and from typed characters. Loops over the byte range check what holds for every code, while
 * small tables pin exact glyphs, since a table that is wrong but consistent would still pass a
 * round trip. The cases share no state.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace vigilor::platform {
namespace {

// Code 0 is left out because it shows as a space, like 0x20, and a glyph can lead back to one code
// only.
TEST(Cp437, EveryCodeRoundTripsThroughItsGlyph) {
    for (int code = 1; code < 256; ++code) {
        auto back = unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back.has_value()) << code;
        EXPECT_EQ(*back, code == 0xFF ? 0xFF : code) << code;
    }
}

TEST(Cp437, GlyphsOfTheControlRangeAndBoxDrawing) {
    struct Case {
        std::uint8_t code;
        char32_t glyph;
    } cases[] = {{0x00, U' '},      {0x01, U'\u263A'}, {0x1A, U'\u2192'}, {0x7F, U'\u2302'},
                 {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xFB, U'\u221A'}, {0xFF, U'\u00A0'}};
    for (auto c : cases) EXPECT_EQ(cp437_to_unicode(c.code), c.glyph) << int(c.code);
}

// A terminal without the glyphs shows each code as printable ASCII of a like look: never '?'
// for a code the page defines (the inverted question mark is the one that looks like it).
TEST(Cp437, EveryCodeHasAnAsciiStandIn) {
    for (int code = 0; code < 256; ++code) {
        const char ch = cp437_to_ascii(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << code;
        if (code >= 0x20 && code < 0x7F) {
            EXPECT_EQ(ch, code) << code;
        }
        if (code != '?' && code != 0xA8) {
            EXPECT_NE(ch, '?') << code;
        }
    }
    const struct {
        std::uint8_t code;
        char shown;
    } cases[] = {{0x00, ' '}, {0xFB, 'v'}, {0xD5, '+'}, {0xB8, '+'}, {0xD4, '+'}, {0xBE, '+'},
                 {0x82, 'e'}, {0x8A, 'e'}, {0x90, 'E'}, {0xC4, '-'}, {0xCD, '='}, {0xB3, '|'},
                 {0xBA, '|'}, {0xC9, '+'}, {0x18, '^'}, {0x19, 'v'}, {0xFF, ' '}, {0xA8, '?'}};
    for (auto c : cases) EXPECT_EQ(cp437_to_ascii(c.code), c.shown) << int(c.code);
}

TEST(Cp437, TypingEntersPrintableCodesOnly) {
    struct Case {
        char32_t typed;
        // Empty when the character enters nothing. U+263A has a code, 0x01, but that lies in the
        // control range, so it is refused just like U+4E2D, which has no code at all.
        std::optional<std::uint8_t> entered;
    } cases[] = {
        {U'a', 'a'},     {U' ', ' '},   {U'~', '~'},   {U'\u00E9', 0x82}, {U'\u2502', 0xB3},
        {U'\u263A', {}}, {U'\x1b', {}}, {U'\x7f', {}}, {U'\u4E2D', {}},   {U'\n', {}},
    };
    for (auto c : cases) EXPECT_EQ(typed_to_cp437(c.typed), c.entered) << int(c.typed);
}

TEST(Cp437, AppendingAsUtf8GivesEveryGlyph) {
    std::string all;
    // The first byte is NUL, so both conversions must go by the string's length and not stop at a
    // terminator.
    for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
    std::string out = "kept ";
    append_cp437_as_utf8(out, all);
    append_cp437_as_utf8(out, "");
    EXPECT_EQ(out, "kept " + cp437_to_utf8(all));
}

TEST(Cp437, Utf8ConversionBothWays) {
    // Three codes become seven bytes: one for A and three for each of the two glyphs.
    EXPECT_EQ(cp437_to_utf8("A\xB3\x01"), "A\u2502\u263A");
    EXPECT_EQ(utf8_to_cp437("A\u2502\u263A"), "A\xB3\x01");
    EXPECT_EQ(utf8_to_cp437("\u4E2D"), "?");
    // A stray byte that is no UTF-8 stays the byte it was.
    EXPECT_EQ(utf8_to_cp437("\xB3"), "\xB3");
}

}  // namespace
}  // namespace vigilor::platform
