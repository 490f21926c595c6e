// The one rule for a key that types a character: a printable code of code page 437 (not the
// control codes, not DEL).
#pragma once

namespace vigilor::platform {

constexpr bool is_typed_character(int code) {
    return (code >= 0x20 && code <= 0x7E) || (code >= 0x80 && code <= 0xFF);
}

}  // namespace vigilor::platform
