// vigilor-report -g: any bytes as a pattern either compile or give a message, and a compiled
// one matched against any CP437 text ends (under its match and depth limits) without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/grep_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte: where the pattern ends and the text begins, and the letter case rule.
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = std::min<std::size_t>(data[0] >> 1, input.size());
    const std::string_view pattern = input.substr(0, split);
    const std::string_view text = input.substr(split);
    std::string error;
    auto compiled = vigilor::cli::GrepPattern::compile(pattern, (data[0] & 1) != 0, error);
    if (!compiled) {
        if (error.empty()) std::abort();
        return 0;
    }
    const vigilor::history::SearchParts parts{text, text.substr(text.size() / 2), pattern};
    (void)compiled->matches(parts);
    return 0;
}
