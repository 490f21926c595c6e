// The one-line input.
#pragma once

#include <string>

#include "ui/keys.h"
#include "ui/kit.h"

namespace vigilor::ui {

// One-line input parameters.
struct InputSpec {
    std::string title;  // window title (may be empty)
    std::string label;  // prompt before the field (may be empty)
    int centre_row = place_centre;
    int centre_col = place_centre;
    int width = 60;           // visible width of the input line
    int max_length = 127;     // characters the buffer takes
    bool upper_case = false;  // letters to capitals, blanks to underscores
    bool hidden = false;      // store what is typed, show nothing of it
};

// One-line input editing `buffer` (CP437): result bits input_changed, input_escape (buffer
// unchanged), input_enter, input_empty.
int input_line(Kit& kit, const InputSpec& spec, std::string& buffer);

}  // namespace vigilor::ui
