// The key codes (ui/term/key_codes.h), and the pick-list and one-line input result codes and the
// window placement convention of the interface kit.
#pragma once

#include "ui/term/key_codes.h"

namespace vigilor::ui {

// Pick-list results, each delivered to the handler only when accepted.
constexpr int result_escape = 1;
constexpr int result_insert = 2;
constexpr int result_delete = 4;
constexpr int result_f3 = 8;
constexpr int result_enter = 16;
constexpr int result_tab = 64;
constexpr int result_report = 128;

// One-line input result bits.
constexpr int input_changed = 1;
constexpr int input_escape = 2;
constexpr int input_enter = 4;
constexpr int input_empty = 8;

// Handler return value that keeps a window open.
constexpr int keep_open = -1;

// Placement convention: 0 centres; bit 7 set is the absolute position (value - 128); any
// other value is the centre row or column.
constexpr int place_centre = 0;
constexpr int place_absolute(int v) {
    return v + 128;
}

}  // namespace vigilor::ui
