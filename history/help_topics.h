// The help topics of the history screens, by the screen that shows them. tools/mkhelp checks
// them against the help file both ways at build time: keep one "constexpr int name = N;" a line.
#pragma once

namespace vigilor::history::help_topic {

constexpr int file_prompt = 0;
constexpr int entry_list = 1;
constexpr int abend_message = 2;
constexpr int registers = 3;
constexpr int saved_screens = 4;
constexpr int options = 5;
constexpr int groups = 51;
constexpr int filter_form = 52;

}  // namespace vigilor::history::help_topic
