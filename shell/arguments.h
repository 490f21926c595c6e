// The two questions the console answers without a terminal: --help and --version. Every other
// argument is ignored, so a site's old start-up line that passes arguments still starts the
// console.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vigilor::shell {

// What to print for the first --help or --version among the arguments (without the program
// name), or nothing when the console is to start.
std::optional<std::string> command_line_answer(const std::vector<std::string>& args);

}  // namespace vigilor::shell
