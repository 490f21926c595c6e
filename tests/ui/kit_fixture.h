// A kit on the scripted backend, without a help file, and ways to look at its screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/kit.h"
#include "ui/term/scripted_backend.h"

namespace vigilor::ui::testing {

inline Identity test_identity() {
    Identity id;
    id.program_title = "Vigilor Console";
    id.program_version = "v5.10";
    id.short_name = "VIGILOR";
    id.message_title = "<<< INFORM >>>";
    id.banner_1 = "Banner one";
    id.banner_2 = "Banner two";
    return id;
}

// True when some row of the screen holds `text` (CP437).
inline bool screen_shows(const Screen& s, const std::string& text) {
    for (int r = 0; r < screen_rows; ++r)
        if (s.row_text(r).find(text) != std::string::npos) return true;
    return false;
}

// The row of the screen that holds `text`, or -1.
inline int row_of(const Screen& s, const std::string& text) {
    for (int r = 0; r < screen_rows; ++r)
        if (s.row_text(r).find(text) != std::string::npos) return r;
    return -1;
}

class KitTest : public ::testing::Test {
  protected:
    Kit& start(const std::string& help_file = "NO-SUCH-HELP-FILE.HLP") {
        kit_ = std::make_unique<Kit>(backend, test_identity(), help_file);
        return *kit_;
    }
    Kit& kit() { return kit_ ? *kit_ : start(); }
    // Fills the current list with entries in insertion order.
    void fill(std::initializer_list<const char*> texts) {
        kit().list().set_order(List::Order::insertion);
        for (const char* t : texts) kit().list().append(t);
    }

    ScriptedBackend backend;

  private:
    std::unique_ptr<Kit> kit_;
};

}  // namespace vigilor::ui::testing
