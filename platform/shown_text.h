// Text from a file or another program shown on the screen or written to a terminal: a control
// byte (below 0x20, or 0x7F) could steer the terminal, so it is shown as '?'.
#pragma once

#include <string>
#include <string_view>

namespace vigilor::platform {

constexpr bool is_control_byte(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

constexpr char shown_byte(char c) {
    return is_control_byte(c) ? '?' : c;
}

inline void append_shown(std::string& out, std::string_view text) {
    for (char c : text) out += shown_byte(c);
}

}  // namespace vigilor::platform
