// Finding text in CP437 ignoring the case of letters: a-z and the pairs of accented letters
// that code page 437 holds in both cases (ä/Ä, é/É, ç/Ç, ü/Ü, ö/Ö, å/Å, æ/Æ, ñ/Ñ). Letters that
// the code page holds in one case only (ß, à, è ...) match themselves alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vigilor::platform {

// The small letter of a capital that has one in the code page; every other code as it is.
std::uint8_t fold_cp437(std::uint8_t code);
std::string fold_cp437(std::string_view text);

// A text to look for, folded once and searched for in any number of texts (Horspool's skip
// table over the folded bytes, so a long text is passed in steps of up to the needle's length).
class FoldedNeedle {
  public:
    FoldedNeedle() = default;
    explicit FoldedNeedle(std::string_view needle);

    bool empty() const { return needle_.empty(); }
    // Where the needle first stands in `haystack` at or after `from`, or npos. An empty needle
    // is found nowhere.
    std::size_t find_in(std::string_view haystack, std::size_t from = 0) const;
    bool found_in(std::string_view haystack) const { return find_in(haystack) != npos; }
    std::size_t size() const { return needle_.size(); }
    std::string_view folded() const { return needle_; }

    static constexpr std::size_t npos = std::string_view::npos;

  private:
    std::string needle_;  // folded
    std::array<std::uint8_t, 256> skip_{};
};

}  // namespace vigilor::platform
