#include "ui/term/key_decoder.h"

#include <vector>

#include "platform/cp437.h"
#include "ui/term/key_codes.h"

namespace vigilor::ui {
namespace {

constexpr char esc = 0x1B;

struct Parsed {
    enum Kind { key, skip, incomplete } kind = skip;
    int code = 0;
    std::size_t length = 1;
};

Parsed make_key(int code, std::size_t length) {
    return Parsed{Parsed::key, code, length};
}
Parsed make_skip(std::size_t length) {
    return Parsed{Parsed::skip, 0, length};
}
constexpr Parsed incomplete{Parsed::incomplete, 0, 0};

constexpr int f_keys[] = {key_f1, key_f2, key_f3, key_f4, key_f5,
                          key_f6, key_f7, key_f8, key_f9, key_f10};

// Modifier parameter of xterm sequences: 1 + (shift 1 | alt 2 | ctrl 4).
bool has_alt(int mod) {
    return mod > 1 && ((mod - 1) & 2);
}
bool has_ctrl(int mod) {
    return mod > 1 && ((mod - 1) & 4);
}

// CSI n ~ (and rxvt's CSI n ^ for Ctrl).
int tilde_key(int n, int mod) {
    switch (n) {
        case 1:
        case 7:
            return key_home;
        case 2:
            return key_insert;
        case 3:
            return key_delete;
        case 4:
        case 8:
            return key_end;
        case 5:
            return has_ctrl(mod) ? key_ctrl_pgup : key_pgup;
        case 6:
            return has_ctrl(mod) ? key_ctrl_pgdn : key_pgdn;
        case 11:
            return key_f1;
        case 12:
            return key_f2;
        case 13:
            return key_f3;
        case 14:
            return key_f4;
        case 15:
            return key_f5;
        case 17:
            return key_f6;
        case 18:
            return key_f7;
        case 19:
            return key_f8;
        case 20:
            return key_f9;
        case 21:
            return has_alt(mod) ? key_alt_f10 : key_f10;
        default:
            return key_none;
    }
}

int letter_key(char final, int mod) {
    switch (final) {
        case 'A':
            return key_up;
        case 'B':
            return key_down;
        case 'C':
            return key_right;
        case 'D':
            return key_left;
        case 'H':
            return key_home;
        case 'F':
            return key_end;
        case 'Z':
            return key_shift_tab;
        case 'P':
            return key_f1;
        case 'Q':
            return key_f2;
        case 'R':
            return key_f3;
        case 'S':
            return key_f4;
        case 'M':
            return key_enter;  // keypad Enter in application mode
        default:
            (void)mod;
            return key_none;
    }
}

// The button code of a mouse report: a press of button 1, 2 or 3 is a click; a release (3),
// a motion (bit 5) or a turn of the wheel (bit 6) is not.
bool is_click(int button) {
    return (button & 3) != 3 && (button & (32 | 64)) == 0;
}

Parsed result(int code, std::size_t length) {
    return code == key_none ? make_skip(length) : make_key(code, length);
}

// After ESC [ : parameters, intermediates, one final byte.
Parsed parse_csi(std::string_view b) {
    std::size_t i = 2;
    if (i >= b.size()) return incomplete;
    if (b[i] == '[') {  // linux console F1-F5: ESC [ [ A..E
        if (i + 1 >= b.size()) return incomplete;
        const char c = b[i + 1];
        return (c >= 'A' && c <= 'E') ? make_key(f_keys[c - 'A'], 4) : make_skip(4);
    }
    if (b[i] == 'M') {  // X10 mouse report: three bytes follow
        if (b.size() < 6) return incomplete;
        const int button = static_cast<unsigned char>(b[3]) - 32;
        return is_click(button) ? make_key(key_mouse_click, 6) : make_skip(6);
    }
    const bool sgr_mouse = b[i] == '<';
    std::vector<int> params(1, 0);
    bool have_digit = false;
    for (; i < b.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        if (c >= '0' && c <= '9') {
            if (params.back() < 10000) params.back() = params.back() * 10 + (c - '0');
            have_digit = true;
        } else if (c == ';') {
            if (params.size() < 16) params.push_back(0);
        } else if (c >= 0x20 && c <= 0x3F) {
            // other parameter and intermediate bytes: not ours
        } else if (c >= 0x40 && c <= 0x7E) {
            break;
        } else {
            return make_skip(i);  // a broken sequence: drop what came of it
        }
    }
    if (i >= b.size()) return incomplete;
    const char final = b[i];
    const std::size_t length = i + 1;
    if (sgr_mouse)
        return final == 'M' && is_click(params[0]) ? make_key(key_mouse_click, length)
                                                   : make_skip(length);
    const int mod = params.size() > 1 ? params[1] : 1;
    if (final == '~' || final == '^') {
        const int m = final == '^' ? 5 : mod;
        return result(have_digit ? tilde_key(params[0], m) : key_none, length);
    }
    return result(letter_key(final, mod), length);
}

// After ESC O : one byte (possibly a modifier digit before it).
Parsed parse_ss3(std::string_view b) {
    std::size_t i = 2;
    while (i < b.size() && b[i] >= '0' && b[i] <= '9') ++i;
    if (i >= b.size()) return incomplete;
    return result(letter_key(b[i], 1), i + 1);
}

Parsed parse(std::string_view b);

Parsed parse_escape(std::string_view b) {
    if (b.size() < 2) return incomplete;
    const char c = b[1];
    if (c == '[') return parse_csi(b);
    if (c == 'O') return parse_ss3(b);
    // Fallback for terminals that keep F-keys: Esc 1 .. Esc 9 = F1 .. F9, Esc 0 = F10.
    if (c >= '1' && c <= '9') return make_key(f_keys[c - '1'], 2);
    if (c == '0') return make_key(key_f10, 2);
    if (c == esc) {
        // Esc before F10 (a real F10 or the Esc 0 fallback) is Alt+F10; before anything else
        // the first Esc is a key of its own. A third Esc begins no F10, so a run of them (a held
        // key) is settled one Esc at a time, never read as one sequence of its own length.
        if (b.size() > 2 && b[2] == esc) return make_key(key_escape, 1);
        const Parsed inner = parse_escape(b.substr(1));
        if (inner.kind == Parsed::incomplete) return incomplete;
        if (inner.kind == Parsed::key && inner.code == key_f10)
            return make_key(key_alt_f10, 1 + inner.length);
        return make_key(key_escape, 1);
    }
    return make_key(key_escape, 1);
}

// One UTF-8 character; refused characters and invalid bytes are skipped.
Parsed parse_utf8(std::string_view b) {
    const auto lead = static_cast<unsigned char>(b[0]);
    std::size_t n;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        cp = lead & 0x07;
    } else {
        return make_skip(1);
    }
    for (std::size_t i = 1; i < n; ++i) {
        if (i >= b.size()) return incomplete;
        const auto c = static_cast<unsigned char>(b[i]);
        if ((c & 0xC0) != 0x80) return make_skip(i);
        cp = (cp << 6) | (c & 0x3F);
    }
    const auto code = platform::typed_to_cp437(cp);
    return code ? make_key(*code, n) : make_skip(n);
}

Parsed parse(std::string_view b) {
    const auto c = static_cast<unsigned char>(b[0]);
    if (c == esc) return parse_escape(b);
    if (c == '\r' || c == '\n') return make_key(key_enter, 1);
    if (c == '\t') return make_key(key_tab, 1);
    if (c == 0x08 || c == 0x7F) return make_key(key_backspace, 1);
    if (c == key_ctrl_r) return make_key(key_ctrl_r, 1);
    if (c < 0x20) return make_skip(1);
    if (c < 0x80) return make_key(c, 1);
    return parse_utf8(b);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms) {
    // What waited before these bytes came is settled by the time that passed without them.
    decode(now_ms);
    pending_.append(bytes);
    if (!bytes.empty()) last_byte_ms_ = now_ms;
    decode(now_ms);
}

void KeyDecoder::decode(std::int64_t now_ms) {
    while (!pending_.empty()) {
        const Parsed p = parse(pending_);
        if (p.kind == Parsed::incomplete) {
            if (now_ms - last_byte_ms_ < escape_delay_ms) return;
            // Nothing completed it in time: a lone Esc is Escape, and the bytes after it are
            // read again as keys of their own.
            if (pending_[0] == esc) ready_.push_back(key_escape);
            pending_.erase(0, 1);
            continue;
        }
        pending_.erase(0, p.length);
        if (p.kind == Parsed::key) ready_.push_back(p.code);
    }
}

std::optional<int> KeyDecoder::next(std::int64_t now_ms) {
    decode(now_ms);
    if (ready_.empty()) return std::nullopt;
    const int k = ready_.front();
    ready_.pop_front();
    return k;
}

std::int64_t KeyDecoder::wait_ms(std::int64_t now_ms) {
    decode(now_ms);
    if (!ready_.empty()) return 0;
    if (pending_.empty()) return -1;
    const std::int64_t left = escape_delay_ms - (now_ms - last_byte_ms_);
    return left < 0 ? 0 : left;
}

void KeyDecoder::clear() {
    pending_.clear();
    ready_.clear();
}

}  // namespace vigilor::ui
