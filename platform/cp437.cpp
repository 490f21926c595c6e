#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace vigilor::platform {
namespace {

// The glyphs of code page 437, 0x00-0xFF; the control range 0x01-0x1F and 0x7F as the
// display adapter drew them.
constexpr std::array<char32_t, 256> glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Stand-ins for terminals without the glyphs, one per code: the nearest ASCII look, so that a
// frame still reads as a frame and a name as a name (0xA8, the inverted question mark, is the
// only code besides '?' itself that becomes '?').
constexpr char ascii_stand_ins[257] =
    " oO****.#o#oodd*"   // 00 smiley ... sun
    "><|!PS-|^v><L-^v"   // 10 triangles, arrows, pilcrow, section
    " !\"#$%&'()*+,-./"  // 20 ASCII as it is
    "0123456789:;<=>?"   // 30
    "@ABCDEFGHIJKLMNO"   // 40
    "PQRSTUVWXYZ[\\]^_"  // 50
    "`abcdefghijklmno"   // 60
    "pqrstuvwxyz{|}~^"   // 70, and the house
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--24!<>"   // A0
    ".:#|++++++|+++++"   // B0
    "++++-++++++++=++"   // C0
    "+++++++++++#_[]~"   // D0
    "aBGpSsutFOOd8fen"   // E0
    "=+><()/~o..vn2# ";  // F0

const std::unordered_map<char32_t, std::uint8_t>& reverse_map() {
    // Built on the first call; a local static is initialised by one thread while others wait. The
    // map is never deleted, so the reference stays valid even in destructors that run at exit.
    static const auto* map = [] {
        auto* m = new std::unordered_map<char32_t, std::uint8_t>();
        // Stops at 1, which keeps 0x00 and its blank out of the map. Going down, the lower code
        // would stay if a glyph stood twice.
        for (std::size_t code = 255; code >= 1; --code)
            (*m)[glyphs[code]] = static_cast<std::uint8_t>(code);
        // A blank is 0x20, never the NUL glyph; ASCII controls stand for themselves.
        (*m)[U' '] = 0x20;
        // The glyph table holds none of these code points, so they add a second key for a code and
        // replace nothing: U+000A and U+25D9 both give 0x0A. Line breaks thus survive
        // utf8_to_cp437.
        for (char32_t c = 0; c < 0x20; ++c) (*m)[c] = static_cast<std::uint8_t>(c);
        (*m)[0x7F] = 0x7F;
        // Common look-alikes that terminals send for the same glyphs.
        (*m)[0x2713] = 0xFB;  // check mark
        (*m)[0x00A6] = 0x7C;
        return m;
    }();
    return *map;
}

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code) {
    return glyphs[code];
}

char cp437_to_ascii(std::uint8_t code) {
    return ascii_stand_ins[code];
}

std::optional<std::uint8_t> unicode_to_cp437(char32_t ch) {
    const auto& m = reverse_map();
    auto it = m.find(ch);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

std::optional<std::uint8_t> typed_to_cp437(char32_t ch) {
    if (ch < 0x20 || ch == 0x7F) return std::nullopt;
    if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
    const auto& m = reverse_map();
    auto it = m.find(ch);
    // The map also finds control codes by their glyphs, hence the limit: U+263A finds 0x01 and is
    // refused, U+00E9 finds 0x82 and is accepted.
    if (it == m.end() || it->second < 0x80) return std::nullopt;
    return it->second;
}

// The size of the value picks the length, and each continuation byte carries six bits, highest
// first: U+2502 becomes E2 94 82. The glyph table stays below 0x10000, so cp437_to_utf8 never
// needs the four-byte form.
void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

namespace {

// The UTF-8 bytes of every code's glyph (at most three: every glyph is in the BMP).
struct GlyphBytes {
    std::array<char, 3> bytes{};
    std::uint8_t size = 0;
};

const std::array<GlyphBytes, 256>& utf8_glyphs() {
    static const std::array<GlyphBytes, 256> table = [] {
        std::array<GlyphBytes, 256> t{};
        std::string one;
        for (std::size_t c = 0; c < t.size(); ++c) {
            one.clear();
            append_utf8(one, glyphs[c]);
            std::copy_n(one.begin(), std::min(one.size(), t[c].bytes.size()), t[c].bytes.begin());
            t[c].size = static_cast<std::uint8_t>(std::min(one.size(), t[c].bytes.size()));
        }
        return t;
    }();
    return table;
}

}  // namespace

void append_cp437_as_utf8(std::string& out, std::string_view cp437) {
    const auto& table = utf8_glyphs();
    const std::size_t at = out.size();
    out.resize(at + 3 * cp437.size());
    char* p = out.data() + at;
    for (char c : cp437) {
        const GlyphBytes& g = table[static_cast<unsigned char>(c)];
        std::copy_n(g.bytes.begin(), 3, p);
        p += g.size;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Where char is signed, bytes from 0x80 up would be negative indexes without the cast. The
    // reserved size is exact for ASCII only; 0xB3 grows to three bytes.
    for (char c : text) append_utf8(out, glyphs[static_cast<unsigned char>(c)]);
    return out;
}

std::string utf8_to_cp437(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        // A continuation byte without a lead (0x80-0xBF) or a byte from 0xF8 up gets length 0 and
        // so counts as invalid.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t ch = 0;
        bool valid = len > 0 && i + static_cast<std::size_t>(len) <= text.size();
        if (valid) {
            // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3
            // and 4. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9, which becomes code 0x82.
            ch = len == 1 ? b : b & (0x7Fu >> len);
            for (int k = 1; k < len; ++k) {
                auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
                if ((c & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                ch = (ch << 6) | (c & 0x3F);
            }
        }
        // Only one byte is consumed, so those after it are examined afresh: C4 41 yields C4 as it
        // stands, then 'A', which a jump by len would lose.
        if (!valid) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        auto code = unicode_to_cp437(ch);
        out += code ? static_cast<char>(*code) : '?';
        i += static_cast<std::size_t>(len);
    }
    return out;
}

}  // namespace vigilor::platform
