/*
 * Moves the highlight by plain arithmetic that may run past either end, then clamps it and scrolls
 * the window after it in one place.
 */
#include "ui/list_mover.h"

#include <algorithm>

namespace vigilor::ui {

void keep_in_view(List& list, int rows) {
    rows = std::max(rows, 1);
    if (list.empty()) {
        list.current = -1;
        list.top = 0;
        return;
    }
    list.current = std::clamp(list.current, 0, list.count() - 1);
    // The inner max keeps the upper bound from falling below zero, which std::clamp does not
    // allow: 3 entries in 10 rows give top 0.
    list.top = std::clamp(list.top, 0, std::max(list.count() - rows, 0));
    if (list.current < list.top) list.top = list.current;
    if (list.current >= list.top + rows) list.top = list.current - rows + 1;
}

bool move_highlight(List& list, PickAction action, int rows) {
    rows = std::max(rows, 1);
    switch (action) {
        case PickAction::up:
            --list.current;
            break;
        case PickAction::down:
            ++list.current;
            break;
        case PickAction::page_up:
            list.current -= rows;
            list.top -= rows;
            break;
        // With 10 entries, 4 rows, highlight 1 and top 0 this gives 5 and 4; a second page is cut
        // to 9 and 6.
        case PickAction::page_down:
            list.current += rows;
            list.top += rows;
            break;
        case PickAction::first:
            list.current = 0;
            break;
        case PickAction::last:
            list.current = list.count() - 1;
            break;
        default:
            return false;
    }
    if (list.current < 0 && !list.empty()) list.current = 0;
    keep_in_view(list, rows);
    return true;
}

}  // namespace vigilor::ui
