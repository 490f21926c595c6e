// The help topics of the password dialogue. tools/mkhelp checks them against the help file both
// ways at build time: keep one "constexpr int name = N;" a line.
#pragma once

namespace vigilor::password::help_topic {

constexpr int old_password = 20;
constexpr int new_password = 21;
constexpr int verify_password = 22;

}  // namespace vigilor::password::help_topic
