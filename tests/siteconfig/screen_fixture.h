// A kit on the scripted backend for the screen flows of the site, cost and password entries,
// and ways to look for text on the screen it presented.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "ui/kit.h"
#include "ui/term/scripted_backend.h"

namespace vigilor::testing {

inline ui::Identity test_identity() {
    ui::Identity id;
    id.program_title = "Vigilor Console";
    id.program_version = "v5.10";
    id.short_name = "VIGILOR";
    id.message_title = "<<< INFORM >>>";
    return id;
}

struct ScreenRig {
    ui::ScriptedBackend backend;
    // No help file: the flows under test never need its texts.
    ui::Kit kit{backend, test_identity(), "no-such-help-file.hlp"};
};

inline std::string screen_dump(const ui::Screen& s) {
    std::string out;
    for (int r = 0; r < ui::screen_rows; ++r) out += s.row_text(r) + "\n";
    return out;
}

// The row that shows `text`, or -1.
inline int row_with(const ui::Screen& s, std::string_view text) {
    for (int r = 0; r < ui::screen_rows; ++r)
        if (s.row_text(r).find(text) != std::string::npos) return r;
    return -1;
}

inline ::testing::AssertionResult shows(const ui::Screen& s, std::string_view text) {
    if (row_with(s, text) >= 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" is not on the screen:\n"
                                         << screen_dump(s);
}

// A script step that expects `text` on the screen when the next key is asked for.
inline std::function<void(const ui::Screen&)> expect_shown(const std::string& text) {
    return [text](const ui::Screen& s) { EXPECT_TRUE(shows(s, text)); };
}

}  // namespace vigilor::testing
