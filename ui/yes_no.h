// The yes/no question.
#pragma once

#include <string_view>

#include "ui/kit.h"

namespace vigilor::ui {

// Yes/no question: 1 yes, 0 no, -1 Escape.
int ask_yes_no(Kit& kit, std::string_view text, bool cursor_on_yes = true,
               int centre_row = place_centre, int centre_col = place_centre);

}  // namespace vigilor::ui
