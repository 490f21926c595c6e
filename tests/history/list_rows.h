// The history list's rows as the screen shows them: each row's reason, top to bottom.
#pragma once

#include <string>
#include <vector>

#include "ui/term/screen.h"

namespace vigilor::history::testing {

inline std::vector<std::string> shown_reasons(const ui::Screen& s) {
    std::vector<std::string> shown;
    for (int r = 0; r < ui::screen_rows; ++r) {
        const std::string row = s.row_text(r);
        const auto bar = row.find(" \xB3 ");
        if (bar == std::string::npos) continue;
        const std::string reason = row.substr(bar + 3);
        shown.push_back(reason.substr(0, reason.find("  ")));
    }
    return shown;
}

}  // namespace vigilor::history::testing
