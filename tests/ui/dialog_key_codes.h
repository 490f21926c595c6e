// Every key code a backend can deliver, and a comparison of two screens, for the tests that feed
// every key through a dialog.
#pragma once

#include <vector>

#include "ui/keys.h"
#include "ui/term/screen.h"

namespace vigilor::ui::testing {

// Plain keys (0x01-0xFF) and extended keys down to the backends' events; no key_none, which is
// the clock ticking, not a key.
inline std::vector<int> every_key_code() {
    std::vector<int> codes;
    for (int code = key_mouse_click; code <= 0xFF; ++code)
        if (code != key_none) codes.push_back(code);
    return codes;
}

inline bool same_screen(const Screen& a, const Screen& b) {
    return a.image() == b.image() && a.cursor_row == b.cursor_row &&
           (a.cursor_row < 0 || a.cursor_col == b.cursor_col);
}

}  // namespace vigilor::ui::testing
