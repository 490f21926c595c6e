// The cost form: description, peak and non-peak cost of one category, created anew for every
// addition and modification.
#pragma once

#include <cstdint>
#include <string>

#include "ui/kit.h"

namespace vigilor::costs {

// The kit's add and modify row functions over the category list `list`: 0 when the user saved a
// new record (kept with the list under `key`) and its row text (in `text`), -1 when nothing is to
// change.
int add_cost_row(ui::Kit& kit, ui::List& list, std::string& text, std::int32_t& key);
int modify_cost_row(ui::Kit& kit, ui::List& list, std::string& text, std::int32_t& key);

}  // namespace vigilor::costs
