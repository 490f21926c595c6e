#pragma once

#include <cstdint>

namespace vigilor::ui {

// The frame characters of the kit's windows and lists as the letters of the terminal's
// line-drawing set (single and double lines alike: the set has single ones only); 0 for any
// other code. The mixed single/double corners and tees are left to their ASCII stand-ins.
char line_drawing_letter(std::uint8_t ch);

}  // namespace vigilor::ui
