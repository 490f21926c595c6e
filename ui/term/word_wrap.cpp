/*
 * Splits text at its line breaks and fills each paragraph greedily with words, both measured in
 * bytes. Runs of spaces shrink to one, and leading spaces are lost.
 */
#include "ui/term/word_wrap.h"

#include <algorithm>

namespace vigilor::ui {
namespace {

void wrap_paragraph(std::string_view para, std::size_t width, std::vector<std::string>& out) {
    std::string line;
    std::size_t i = 0;
    while (i < para.size()) {
        while (i < para.size() && para[i] == ' ') ++i;
        std::size_t j = i;
        while (j < para.size() && para[j] != ' ') ++j;
        std::string_view word = para.substr(i, j - i);
        i = j;
        if (word.empty()) break;
        // A word wider than the line is cut: at width 3, "abcdefgh" gives "abc" and "def", and
        // "gh" goes on as an ordinary word.
        while (word.size() > width) {
            if (!line.empty()) {
                out.push_back(std::move(line));
                line.clear();
            }
            out.emplace_back(word.substr(0, width));
            word.remove_prefix(width);
        }
        if (word.empty()) continue;
        // The 1 is the joining space: "hello" and "world" need 11, so width 10 breaks between
        // them.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    // Pushed even when empty, so a blank paragraph keeps its line and empty text yields one empty
    // line.
    out.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> word_wrap(std::string_view text, int width) {
    std::vector<std::string> out;
    // With a width of 0 the cutting loop would never shorten its word.
    const std::size_t w = width < 1 ? 1 : static_cast<std::size_t>(width);
    // One line break at the end closes the last line; it adds no empty line.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    while (true) {
        const auto nl = text.find('\n');
        wrap_paragraph(text.substr(0, nl), w, out);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

int text_width(const std::vector<std::string>& lines) {
    int w = 0;
    for (const auto& l : lines) w = std::max(w, static_cast<int>(l.size()));
    return w;
}

}  // namespace vigilor::ui
