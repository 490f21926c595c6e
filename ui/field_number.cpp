/*
 * Checks number text in two stages and formats numbers for display. The "allowed" tests run on
 * partly typed text and let through beginnings such as "-", while the parsers take the finished
 * text, refuse such leftovers and apply the range. An empty optional means refused.
 */
#include "ui/field_number.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vigilor::ui {
namespace {

// True for empty text, which is what lets "" and "-" pass while typing.
bool all_digits(std::string_view text) {
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    return true;
}

std::string_view without_sign(std::string_view text) {
    return !text.empty() && text.front() == '-' ? text.substr(1) : text;
}

}  // namespace

bool integer_text_allowed(std::string_view text) {
    return all_digits(without_sign(text));
}

std::optional<std::int16_t> parse_integer(std::string_view text, int min, int max) {
    if (!integer_text_allowed(text)) return std::nullopt;
    // Empty text counts as 0 but still meets the range test: with a minimum of 1 it is refused.
    if (text.empty()) text = "0";
    if (without_sign(text).empty()) return std::nullopt;  // a lone '-'
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // Limits wider than 16 bits are narrowed, so 0..40000 becomes 0..32767 and the final cast
    // cannot overflow.
    const long low = std::max<long>(min, std::numeric_limits<std::int16_t>::min());
    const long high = std::min<long>(max, std::numeric_limits<std::int16_t>::max());
    if (value < low || value > high) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

// Narrows the limits as parse_integer() does, so the message names the range really applied.
std::string integer_range_message(int min, int max) {
    min = std::max(min, static_cast<int>(std::numeric_limits<std::int16_t>::min()));
    max = std::min(max, static_cast<int>(std::numeric_limits<std::int16_t>::max()));
    return "Enter A Number From " + std::to_string(min) + " To " + std::to_string(max);
}

bool float_text_allowed(std::string_view text) {
    text = without_sign(text);
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) return all_digits(text);
    // Split at the first '.'; a second one lands in the decimals and fails the digit test.
    const std::string_view decimals = text.substr(dot + 1);
    return all_digits(text.substr(0, dot)) && all_digits(decimals) && decimals.size() <= 2;
}

std::optional<float> parse_float(std::string_view text) {
    if (!float_text_allowed(text)) return std::nullopt;
    const std::string_view digits = without_sign(text);
    // Only wholly empty text is 0; "-", "." and "-." are refused.
    if (digits.empty() || digits == ".") {
        if (text.empty()) return 0.0F;
        return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // Compared as a double, before narrowing could overflow the float.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(value);
}

std::string format_float(float value) {
    // The longest float takes 39 digits, a sign, '.' and two decimals: 43 characters and the
    // terminator.
    char out[64];
    std::snprintf(out, sizeof out, "%.2f", static_cast<double>(value));
    return out;
}

std::string float_range_message() {
    return "Enter A Number With At Most Two Decimals";
}

std::string number_in_width(std::string text, std::size_t width) {
    // "12345" in width 4 gives "****".
    if (text.size() > width) return std::string(width, '*');
    return text;
}

}  // namespace vigilor::ui
