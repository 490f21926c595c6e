// The message box, word-wrapped, waiting for Escape or left open.
#pragma once

#include <string_view>

#include "ui/kit.h"

namespace vigilor::ui {

// Message box (word-wrapped). With wait: bell, acknowledge line, waits for Escape (or a
// click), closes and returns -1. Without: returns 1 and the box stays open until
// close_message or the next message box.
int message_box(Kit& kit, std::string_view title, std::string_view text, ColourSet colour_set,
                bool wait);
void close_message(Kit& kit);
// True while a message box shown without waiting is open.
bool message_open(Kit& kit);

}  // namespace vigilor::ui
