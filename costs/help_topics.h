// The help topics of the cost category screens. tools/mkhelp checks them against the help file
// both ways at build time: keep one "constexpr int name = N;" a line.
#pragma once

namespace vigilor::costs::help_topic {

constexpr int category_list = 8;
constexpr int description = 9;
constexpr int peak_cost = 10;
constexpr int nonpeak_cost = 11;

}  // namespace vigilor::costs::help_topic
