// The cost form: description, peak and non-peak cost of one category, created anew for every
// addition and modification.
#pragma once

#include <any>
#include <string>

#include "ui/kit.h"

namespace vigilor::costs {

// The kit's add and modify row functions: 0 when the user saved a new record (in `data`) and
// its row text (in `text`), -1 when nothing is to change.
int add_cost_row(ui::Kit& kit, std::string& text, std::any& data);
int modify_cost_row(ui::Kit& kit, std::string& text, std::any& data);

}  // namespace vigilor::costs
