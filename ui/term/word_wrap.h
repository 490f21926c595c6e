// Breaks a text into lines of at most `width` columns at blanks; '\n' always breaks, and a
// word longer than a line is cut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vigilor::ui {

std::vector<std::string> word_wrap(std::string_view text, int width);

// The widest of the lines.
int text_width(const std::vector<std::string>& lines);

// The widest text a message box or a notice wraps to.
constexpr int box_text_width = 60;

}  // namespace vigilor::ui
