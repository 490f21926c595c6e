// The help topic of the main menu. tools/mkhelp checks it against the help file at build time:
// keep one "constexpr int name = N;" a line.
#pragma once

namespace vigilor::shell::help_topic {

constexpr int main_menu = 7;

}  // namespace vigilor::shell::help_topic
