// What a screen sets up in the kit while it is open (its help topic, a list of its own, the
// key-help line, the colour set), given back on every way out of it, the exit request's
// unwinding included. Screens open one of these instead of pairing the kit's pushes and pops.
#pragma once

#include <optional>

#include "ui/kit.h"

namespace vigilor::ui {

struct ScreenSetup {
    std::optional<int> help = {};          // the topic F1 shows while the screen is open
    bool fresh_list = false;               // a new, empty current list; the one before comes back
    List* own_list = nullptr;              // or a list the screen keeps, current while it is open
    std::optional<KeyHelp> key_help = {};  // drawn now; the line before is drawn again after
    std::span<const PickKey> key_help_keys = {};  // the screen's own keys with words on it
    std::optional<ColourSet> colour_set = {};     // current colour set
};

class ScreenScope {
  public:
    // The help topic goes on first: its warning for a topic the help file lacks is a message
    // box, and nothing else is set up yet if the exit request unwinds from it.
    ScreenScope(Kit& kit, const ScreenSetup& setup);
    ~ScreenScope();
    ScreenScope(const ScreenScope&) = delete;
    ScreenScope& operator=(const ScreenScope&) = delete;

    // A screen whose help follows its focus (a form's current field) changes its topic.
    void set_help(int topic);

  private:
    Kit& kit_;
    bool help_ = false;
    bool list_ = false;
    List* own_list_ = nullptr;
    std::optional<KeyHelp> key_help_before_;
    std::span<const PickKey> key_help_keys_before_;
    std::optional<ColourSet> colour_set_before_;
};

}  // namespace vigilor::ui
