// The "Find : " prompt of the history list and the text viewer: it offers the last text
// searched for this run, which a first typed key replaces.
#pragma once

#include "ui/kit.h"

namespace vigilor::ui {

// True when Enter gave a text to find (then the kit's find_text()); Escape and an empty text
// change nothing.
bool ask_find_text(Kit& kit);

}  // namespace vigilor::ui
