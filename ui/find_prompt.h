// The "Find : " prompt of the history list and the text viewer: it offers the last text
// searched for this run, which a first typed key replaces.
#pragma once

#include <string>

#include "ui/kit.h"

namespace vigilor::ui {

// Offers `find_text`, the last text searched for; true when Enter gave a text to find (then in
// `find_text`). Escape and an empty text change nothing.
bool ask_find_text(Kit& kit, std::string& find_text);

}  // namespace vigilor::ui
