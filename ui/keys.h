// Key codes, pick-list and one-line input result codes and the window placement convention of
// the interface kit: plain keys give their ASCII code, extended keys minus their scan code.
#pragma once

namespace vigilor::ui {

constexpr int key_none = 0;  // no key within the wait (the clock ticked)
constexpr int key_backspace = 8;
constexpr int key_tab = 9;
constexpr int key_enter = 13;
constexpr int key_escape = 27;
constexpr int key_space = 32;
constexpr int key_shift_tab = -15;
constexpr int key_f1 = -59;
constexpr int key_f2 = -60;
constexpr int key_f3 = -61;
constexpr int key_f4 = -62;
constexpr int key_f5 = -63;
constexpr int key_f6 = -64;
constexpr int key_f7 = -65;
constexpr int key_f8 = -66;
constexpr int key_f9 = -67;
constexpr int key_f10 = -68;
constexpr int key_home = -71;
constexpr int key_up = -72;
constexpr int key_pgup = -73;
constexpr int key_left = -75;
constexpr int key_right = -77;
constexpr int key_end = -79;
constexpr int key_down = -80;
constexpr int key_pgdn = -81;
constexpr int key_insert = -82;
constexpr int key_delete = -83;
constexpr int key_alt_f10 = -113;
constexpr int key_ctrl_pgdn = -118;
constexpr int key_ctrl_pgup = -132;
// Not keys of the keyboard: events the backends deliver.
constexpr int key_resize = -200;
constexpr int key_mouse_click = -201;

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
