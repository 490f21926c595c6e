// Code page 437, the character set of every text in the console's files and of the screen
// model, and its mapping to Unicode and UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vigilor::platform {

// The glyph of a CP437 code; 0x00-0x1F and 0x7F give their graphic glyphs (smiley, arrows...),
// 0x00 gives a blank.
char32_t cp437_to_unicode(std::uint8_t code);

// The printable ASCII character that stands for a CP437 code on a terminal that can show
// nothing else: every code has one of its own look (a blank for 0x00 and 0xFF, 'v' for the
// check mark 0xFB, '+' for corners and crossings, 'e' for the accented e's), so no character of
// the code page is ever shown as an unknown.
char cp437_to_ascii(std::uint8_t code);

// The CP437 code of a Unicode character, if it has one (graphic glyphs of 0x01-0x1F and 0x7F
// included; ASCII control characters map to themselves).
std::optional<std::uint8_t> unicode_to_cp437(char32_t ch);

// What a typed character enters: only codes 0x20-0x7E and 0x80-0xFF; control glyphs and
// characters without a code are refused.
std::optional<std::uint8_t> typed_to_cp437(char32_t ch);

// Appends the UTF-8 form of one Unicode character.
void append_utf8(std::string& out, char32_t ch);

// Appends a CP437 text as UTF-8, every byte through its glyph (as cp437_to_utf8), from a table
// of the glyphs' bytes built once: a listing converts two texts a row.
void append_cp437_as_utf8(std::string& out, std::string_view cp437);

// A CP437 text as UTF-8, every byte through its glyph (so control bytes become glyphs,
// never control characters). A NUL becomes a blank.
std::string cp437_to_utf8(std::string_view text);

// A UTF-8 text as CP437: characters without a code become '?'. Invalid UTF-8 bytes are
// taken as CP437 bytes of their own.
std::string utf8_to_cp437(std::string_view text);

}  // namespace vigilor::platform
