// The kit's colour sets: a classic blue text-mode console, and a monochrome one for terminals
// drawn without colours (NO_COLOR).
#pragma once

#include <vector>

#include "ui/kit.h"

namespace vigilor::ui {

// The sets in the order of ColourSet (ui/kit.h).
std::vector<RoleColours> colour_sets(bool monochrome);

}  // namespace vigilor::ui
