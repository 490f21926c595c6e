// The number fields' validators: a 16-bit integer typed in a given number of characters and
// checked against its range, and a single-precision number with at most two decimals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vigilor::ui {

// Whether a partly typed text can still become an integer: an optional leading '-', digits.
bool integer_text_allowed(std::string_view text);
// The value of a finished text when it lies in min..max (an empty text is 0).
std::optional<std::int16_t> parse_integer(std::string_view text, int min, int max);
std::string integer_range_message(int min, int max);

// Whether a partly typed text can still become a number: '-', digits, one '.', two decimals.
bool float_text_allowed(std::string_view text);
// The value of a finished text when it is a finite single-precision number (empty is 0).
std::optional<float> parse_float(std::string_view text);
std::string format_float(float value);  // "%.2f"
std::string float_range_message();

// A number cut to its width would read as another number: one wider shows as the width's
// number of '*' instead. A number that fits is returned as it is.
std::string number_in_width(std::string text, std::size_t width);

}  // namespace vigilor::ui
