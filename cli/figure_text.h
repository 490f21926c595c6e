// Figures as the text and CSV outputs write them: durations and fixed-point numbers.
#pragma once

#include <string>

namespace vigilor::cli {

// "3d 04h", "5h 02m", "12m 05s", "45s": the durations of the text output, to the second.
std::string format_span(double seconds);
// `value` as printf's "%.*f" writes it, appended to `out`.
void append_fixed(std::string& out, double value, int decimals);

}  // namespace vigilor::cli
