// The read-only text viewer, a dialog of its own over the kit.
#pragma once

#include <string>
#include <string_view>

#include "ui/kit.h"

namespace vigilor::ui {

// Shows a text area of rows x cols (CP437 text up to its first NUL, '\n' line breaks; CR and
// form feeds are not shown): scrolls with the arrows, PgUp, PgDn, Home, End, Ctrl+PgUp,
// Ctrl+PgDn, finds with F2 or '/' (the next match with F8 or 'n'); Escape leaves. Its keys are
// viewer_keys (ui/key_tables.h).
// `find_text` is the last text searched for, which a find offers and keeps.
void view_text(Kit& kit, std::string& find_text, std::string_view title, std::string_view text,
               int rows, int cols, int centre_row = place_centre, int centre_col = place_centre);

}  // namespace vigilor::ui
