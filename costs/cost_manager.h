// The cost category manager: the categories of VIGILOR.CST in a pick list, added, modified and
// deleted through the cost form; the file is written anew from the list whenever it is left.
#pragma once

#include <filesystem>
#include <string>

#include "costs/cost_file.h"
#include "ui/kit.h"

namespace vigilor::costs {

// Returns 0 once the file has been written, -1 after a failure (shown in the message box).
int run_cost_manager(ui::Kit& kit);
// The same over a cost file elsewhere than the current directory.
int run_cost_manager(ui::Kit& kit, const std::filesystem::path& file);

// The list row of a category: "%-25s     $%10.2f" over the description and the peak cost.
std::string cost_row_text(const CostCategory& category);

}  // namespace vigilor::costs
