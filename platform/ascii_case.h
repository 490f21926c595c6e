// Letter case of ASCII only (a-z and A-Z), the same in every locale: how the console compares
// names (file and volume names, profile keys, screen names, list entries). The CP437 letters
// beyond ASCII fold as platform/cp437_fold.h says, for the texts a user searches.
#pragma once

#include <string_view>

namespace vigilor::platform {

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (ascii_lower(text[i]) != ascii_lower(prefix[i])) return false;
    return true;
}

constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && starts_with_ignoring_ascii_case(a, b);
}

// Below 0, 0 or above 0 as `a` sorts before, with or after `b`, letters compared in lower case
// and bytes unsigned; a text sorts before the longer texts it begins.
constexpr int compare_ignoring_ascii_case(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int d = static_cast<unsigned char>(ascii_lower(a[i])) -
                      static_cast<unsigned char>(ascii_lower(b[i]));
        if (d != 0) return d;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace vigilor::platform
