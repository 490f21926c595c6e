// Key codes as the backends deliver them: plain keys give their ASCII code, extended keys minus
// their scan code.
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
constexpr int key_ctrl_r = 18;  // the byte the terminal sends for it
// Not keys of the keyboard: events the backends deliver.
constexpr int key_resize = -200;
constexpr int key_mouse_click = -201;
// Not from the backends: the kit's key loop gives it when the work a screen had it do while
// waiting (KeyWait, ui/kit.h) changed what the screen shows, so that the screen draws again.
constexpr int key_redraw = -202;

}  // namespace vigilor::ui
