// The kit's colour sets: a classic blue text-mode console, and a monochrome one for terminals
// drawn without colours (NO_COLOR).
#pragma once

#include <vector>

#include "ui/kit.h"

namespace vigilor::ui {

// The sets in the order of the colours_* names of ui/kit.h.
std::vector<ColourSet> colour_sets(bool monochrome);

}  // namespace vigilor::ui
