// Figures as the text and CSV outputs write them: durations and fixed-point numbers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vigilor::cli {

// "3d 04h", "5h 02m", "12m 05s", "45s": the durations of the text output, to the second.
std::string format_span(double seconds);
void append_span(std::string& out, double seconds);
// `text` right-aligned in `width` columns (printf's "%*s") or left-aligned ("%-*s"); a longer
// text is written whole.
void append_right(std::string& out, std::string_view text, std::size_t width);
void append_left(std::string& out, std::string_view text, std::size_t width);
// `value` as printf's "%.*f" writes it, appended to `out`.
void append_fixed(std::string& out, double value, int decimals);
// The same into `to` (room for 32 bytes) for a finite value below 2^53 with up to 9 decimals:
// its length; 0 for any other value, which append_fixed writes.
std::size_t write_fixed_digits(char* to, double value, int decimals);

}  // namespace vigilor::cli
