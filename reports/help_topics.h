// The help topics of the report command's dialogs. tools/mkhelp checks them against the help
// file both ways at build time: keep one "constexpr int name = N;" a line.
#pragma once

namespace vigilor::reports::help_topic {

constexpr int report_viewer = 46;
constexpr int view_question = 47;
constexpr int destination = 48;
constexpr int file_name = 49;

}  // namespace vigilor::reports::help_topic
