// The questions the console answers without a terminal: --help, --version and --check (the files
// it would use). Every other argument is ignored, so a site's old start-up line that passes
// arguments still starts the console.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vigilor::shell {

struct CommandLineAnswer {
    std::string text;  // for standard output
    int status = 0;    // the exit status once it is written
};

// What to print for the first --help, --version or --check among the arguments (without the
// program name), or nothing when the console is to start.
std::optional<CommandLineAnswer> command_line_answer(const std::vector<std::string>& args);

}  // namespace vigilor::shell
