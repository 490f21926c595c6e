// The kit's colour sets: a classic blue text-mode console, and a monochrome one for terminals
// drawn without colours (NO_COLOR).
#pragma once

#include <vector>

#include "ui/kit.h"

namespace vigilor::ui {

// Sets 0 default, 1 key-help line, 2 message box, 3 pick lists, 4 forms.
std::vector<ColourSet> colour_sets(bool monochrome);

}  // namespace vigilor::ui
