/*
 * Lays out a text in one pass, building up the last line of a growing list.
 */
#include "platform/text_lines.h"

namespace vigilor::platform {

std::vector<std::string> viewer_lines(std::string_view text) {
    if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else if (c == '\r' || c == '\f') {
        } else if (c == '\t') {
            // Pads before testing, so a tab at width 8 goes on to 16.
            do lines.back() += ' ';
            while (lines.back().size() % viewer_tab_width != 0);
        } else {
            lines.back() += c;
        }
    }
    // Only one goes: "a\n\n" still gives "a" and an empty line.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace vigilor::platform
