// What a user types to find and filter ABENDs: any bytes as a date give a real day that reads
// back the same, or none; any bytes as a text to find, in any text, are found exactly where a
// plain byte-by-byte comparison of the folded letters finds them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cp437_fold.h"
#include "ui/field_date.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto date = vigilor::ui::parse_date(input)) {
        if (*date < vigilor::ui::first_field_date || *date > vigilor::ui::last_field_date)
            std::abort();
        if (vigilor::ui::parse_date(vigilor::ui::format_date(*date)) != date) std::abort();
    }

    // The first byte splits the rest into the text to find and the text it is looked for in.
    if (size == 0) return 0;
    const std::size_t split = std::min<std::size_t>(data[0], size - 1);
    const std::string_view needle = input.substr(1, split);
    const std::string_view haystack = input.substr(1 + split);
    const std::size_t found = vigilor::platform::FoldedNeedle(needle).find_in(haystack);
    const std::string n = vigilor::platform::fold_cp437(needle);
    const std::string h = vigilor::platform::fold_cp437(haystack);
    const std::size_t expected = n.empty() ? std::string::npos : h.find(n);
    if (found != expected) std::abort();
    return 0;
}
