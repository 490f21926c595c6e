// Breaks a text into lines of at most `width` columns at blanks; '\n' always breaks, and a
// word longer than a line is cut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vigilor::ui {

std::vector<std::string> word_wrap(std::string_view text, int width);

}  // namespace vigilor::ui
