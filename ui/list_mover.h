// The one way a highlight moves through a list shown in a window of a number of rows: the pick
// list's and the form's list box's, by the movement rows of pick_list_keys.
#pragma once

#include "ui/key_tables.h"
#include "ui/list.h"

namespace vigilor::ui {

// Keeps the highlight on an entry (none in an empty list) and the window's top row where the
// highlight is in view and no blank row shows below the list that could show an entry.
void keep_in_view(List& list, int rows);

// Runs a movement row (up, down, a page, the first, the last entry) and keeps the highlight in
// view; false for an action that is no movement. A page moves the highlight and the window's
// top row by the window's rows, so that the rows of the page before or after come into view.
bool move_highlight(List& list, PickAction action, int rows);

}  // namespace vigilor::ui
