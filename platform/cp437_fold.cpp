#include "platform/cp437_fold.h"

#include <algorithm>
#include <limits>

namespace vigilor::platform {
namespace {

constexpr std::array<std::uint8_t, 256> make_fold_table() {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i);
    for (std::size_t c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<std::uint8_t>(c - 'A' + 'a');
    // Capital and small letter of each pair code page 437 holds.
    constexpr std::uint8_t pairs[][2] = {
        {0x8E, 0x84},  // Ä ä
        {0x90, 0x82},  // É é
        {0x80, 0x87},  // Ç ç
        {0x9A, 0x81},  // Ü ü
        {0x99, 0x94},  // Ö ö
        {0x8F, 0x86},  // Å å
        {0x92, 0x91},  // Æ æ
        {0xA5, 0xA4},  // Ñ ñ
    };
    for (const auto& p : pairs) table[p[0]] = p[1];
    return table;
}

constexpr std::array<std::uint8_t, 256> fold_table = make_fold_table();

inline std::uint8_t fold(char c) {
    return fold_table[static_cast<std::uint8_t>(c)];
}

}  // namespace

std::uint8_t fold_cp437(std::uint8_t code) {
    return fold_table[code];
}

std::string fold_cp437(std::string_view text) {
    std::string out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(),
                   [](char c) { return static_cast<char>(fold(c)); });
    return out;
}

FoldedNeedle::FoldedNeedle(std::string_view needle) : needle_(fold_cp437(needle)) {
    // Skips are bytes: a needle longer than 255 still finds its matches, in shorter steps.
    const std::size_t n = needle_.size();
    const std::size_t most = std::min<std::size_t>(n, std::numeric_limits<std::uint8_t>::max());
    std::array<std::uint8_t, 256> folded_skip;
    folded_skip.fill(static_cast<std::uint8_t>(most));
    for (std::size_t i = 0; i + 1 < n; ++i)
        folded_skip[static_cast<std::uint8_t>(needle_[i])] =
            static_cast<std::uint8_t>(std::min(n - 1 - i, most));
    // Every byte that folds to the same letter skips alike, so the table is indexed by the
    // haystack's bytes as they stand.
    for (std::size_t b = 0; b < 256; ++b) skip_[b] = folded_skip[fold_table[b]];
}

std::size_t FoldedNeedle::find_in(std::string_view haystack, std::size_t from) const {
    const std::size_t n = needle_.size();
    if (n == 0 || from > haystack.size() || haystack.size() - from < n) return npos;
    const char last = needle_[n - 1];
    for (std::size_t pos = from; pos + n <= haystack.size();) {
        const char tail = haystack[pos + n - 1];
        if (static_cast<char>(fold(tail)) == last) {
            std::size_t i = 0;
            while (i + 1 < n && static_cast<char>(fold(haystack[pos + i])) == needle_[i]) ++i;
            if (i + 1 >= n) return pos;
        }
        pos += skip_[static_cast<std::uint8_t>(tail)];
    }
    return npos;
}

}  // namespace vigilor::platform
