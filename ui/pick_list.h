// The pick list over the kit's current list: moving, type-ahead, marking, and the results a
// screen's handler receives.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "ui/key_tables.h"
#include "ui/kit.h"
#include "ui/list.h"

namespace vigilor::ui {

// Pick-list parameters, as the screens give them.
struct PickListSpec {
    std::string title;
    int centre_row = place_centre;  // placement convention of keys.h
    int centre_col = place_centre;
    int rows = 10;                              // visible rows
    int min_width = 0;                          // minimum width of the window's text area
    int text_width = 0;                         // width of the row text (0: as wide as the window)
    int accept = result_escape | result_enter;  // results passed to the handler
    bool marking = false;                       // F5 toggles, F7 clears all
    // Text shown right-aligned in the bottom frame, asked for at every redraw with the room the
    // frame has for it (none: empty; a longer text is cut there).
    std::function<std::string(std::size_t room)> status;
    // Keys of the screen's own on top of the pick list's (ui/key_tables.h): give_result rows
    // whose results the handler always gets.
    std::span<const PickKey> screen_keys = {};
    // What the key loop looks after while this list waits for its key (ui/kit.h); a look that
    // changed something draws the list again.
    KeyWait* wait = nullptr;
};

// Called with the result and the highlighted entry (nullptr in an empty list); -1 keeps the
// list open, any other value closes it and is returned by run_pick_list.
using PickHandler = std::function<int(int result, ListEntry* current)>;

// Pick list over the current list. Enter/Escape/Insert/Delete/F3/Tab give their results
// when accepted; Delete, Enter and F3 only with an entry highlighted. For F3 with nothing
// marked the highlighted entry is marked for the call; for Enter with marks the marks are set
// aside and the highlighted entry alone is marked for the call. Without a handler the first
// accepted result closes the list and is returned.
int run_pick_list(Kit& kit, const PickListSpec& spec, const PickHandler& handler = {});

}  // namespace vigilor::ui
