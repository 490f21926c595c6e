// The lines a text viewer shows of a text: '\n' breaks, CR and form feeds are page furniture of
// report files and are not shown, tabs go to the next multiple of eight, and the text ends at
// its first NUL. The console's viewer and the command line's `info` lay a text out by this one
// rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vigilor::platform {

constexpr int viewer_tab_width = 8;

// At least one line; a last empty line (the text ended with '\n') is not one of them.
std::vector<std::string> viewer_lines(std::string_view text);

}  // namespace vigilor::platform
