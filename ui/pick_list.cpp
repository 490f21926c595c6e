// The pick list over the kit's current list: moving, type-ahead, marking, and the results the
// handler receives, with the marking rules the report relies on for F3 and Enter.
#include "ui/pick_list.h"

#include <algorithm>
#include <cctype>

#include "platform/ascii_case.h"
#include "platform/typed_character.h"
#include "ui/frame.h"
#include "ui/kit.h"
#include "ui/list_mover.h"

namespace vigilor::ui {
namespace {

constexpr ColourSet pick_list_colours = ColourSet::pick_list;
// A marked row also carries a check in its margin, so that marks show without colours.

struct Geometry {
    Rect window;
    int rows = 1;   // visible rows
    int width = 1;  // text columns
};

Geometry layout(const Kit& kit, const PickListSpec& spec, const List& list) {
    int width = std::max(spec.min_width, spec.text_width);
    // The window widens to its longest entry.
    width = std::max(width, list.widest_row());
    width = std::clamp(width, 1, screen_cols - 6);
    const int rows = std::clamp(spec.rows, 1, screen_rows - 4);
    return Geometry{kit.place(spec.centre_row, spec.centre_col, rows + 4, width + 6), rows, width};
}

// A made row is made only as far as the typed text reaches.
int find_prefix(const List& list, const std::string& prefix) {
    std::string made;
    for (int i = 0; i < list.count(); ++i)
        if (platform::starts_with_ignoring_ascii_case(list.text(i, made, prefix.size()), prefix))
            return i;
    return -1;
}

void draw_rows(Kit& kit, const Geometry& g, const List& list, const PickListSpec& spec) {
    Screen& s = kit.screen();
    const ColourSet set = pick_list_colours;
    std::string made;
    for (int i = 0; i < g.rows; ++i) {
        const int index = list.top + i;
        const int row = g.window.row + 2 + i;
        const bool exists = index < list.count();
        const ListEntry* e = exists ? &list.at(index) : nullptr;
        Role role = Role::normal;
        if (e && index == list.current)
            role = e->mark ? Role::marked_highlight : Role::highlight;
        else if (e && e->mark)
            role = Role::marked;
        const std::uint8_t a = kit.attr(set, role);
        s.put(row, g.window.col + 2, spec.marking && e && e->mark ? glyph::check_mark : ' ', a);
        put_field(s, row, g.window.col + 3, g.width,
                  e ? list.text(index, made) : std::string_view(), a);
        s.put(row, g.window.col + 3 + g.width, ' ', a);
    }
    // Arrows in the frame tell that rows lie above or below the visible ones.
    const int right = g.window.col + g.window.cols - 1;
    const std::uint8_t frame = kit.attr(set, Role::frame);
    s.put(g.window.row + 1, right, list.top > 0 ? glyph::arrow_up : glyph::vertical, frame);
    s.put(g.window.row + g.window.rows - 2, right,
          list.top + g.rows < list.count() ? glyph::arrow_down : glyph::vertical, frame);
    if (spec.status) {
        const int bottom = g.window.row + g.window.rows - 1;
        for (int x = g.window.col + 1; x < right; ++x) s.put(bottom, x, glyph::horizontal, frame);
        // The frame's corners, a line on each side and a blank around the text stay.
        const auto room = static_cast<std::size_t>(std::max(g.window.cols - 6, 0));
        std::string text = spec.status(room);
        if (!text.empty()) {
            text = " " + text + " ";
            text.resize(std::min<std::size_t>(text.size(), room + 2));
            s.put_text(bottom, right - 1 - static_cast<int>(text.size()), text, frame);
        }
    }
    s.cursor_row = -1;
}

bool any_marked(const List& list) {
    return std::any_of(list.entries().begin(), list.entries().end(),
                       [](const ListEntry& e) { return e.mark; });
}

void clear_marks(List& list) {
    for (auto& e : list.entries()) e.mark = false;
}

// Calls the handler under the marking rules: F3 with nothing marked reports the highlighted
// entry alone; Enter always works on the highlighted entry alone, the user's marks set aside
// and put back afterwards.
int call_handler(List& list, int result, const PickHandler& handler) {
    ListEntry* current = list.current >= 0 ? &list.at(list.current) : nullptr;
    if (!current || (result != result_f3 && result != result_enter))
        return handler(result, current);
    if (result == result_f3 && any_marked(list)) return handler(result, current);
    std::vector<bool> saved;
    for (const auto& e : list.entries()) saved.push_back(e.mark);
    clear_marks(list);
    current->mark = true;
    const int r = handler(result, current);
    // A handler that changed the rows (a modified row re-sorted) leaves no user marks to put
    // back by position; the lists that do that never mark.
    if (list.entries().size() == saved.size()) {
        for (std::size_t i = 0; i < saved.size(); ++i) list.entries()[i].mark = saved[i];
    } else {
        clear_marks(list);
    }
    return r;
}

}  // namespace

int run_pick_list(Kit& kit, const PickListSpec& spec, const PickHandler& handler) {
    List& list = kit.list();
    Geometry g = layout(kit, spec, list);
    keep_in_view(list, g.rows);
    Window w =
        kit.open_window(g.window, spec.title.empty() ? list.title : spec.title, pick_list_colours);
    std::string typed;
    for (;;) {
        draw_rows(kit, g, list, spec);
        const int key = kit.get_key(spec.wait);
        if (key == key_redraw) continue;
        const PickKey* screen_key = find_key(spec.screen_keys, key);
        const PickKey* bound = screen_key ? screen_key : find_key(pick_list_keys, key);
        bool typing = false;
        const PickAction action = bound ? bound->action : PickAction::give_result;
        switch (action) {
            case PickAction::toggle_mark:
                if (spec.marking && list.current >= 0)
                    list.at(list.current).mark = !list.at(list.current).mark;
                break;
            case PickAction::clear_marks:
                if (spec.marking) clear_marks(list);
                break;
            case PickAction::give_result:
                if (!bound && platform::is_typed_character(key)) {
                    typing = true;
                    typed += static_cast<char>(key);
                    int found = find_prefix(list, typed);
                    if (found < 0) {
                        typed.assign(1, static_cast<char>(key));
                        found = find_prefix(list, typed);
                    }
                    if (found >= 0) list.current = found;
                }
                break;
            default:
                move_highlight(list, action, g.rows);
                break;
        }
        if (!typing) typed.clear();
        if (list.current < 0 && !list.empty()) list.current = 0;
        keep_in_view(list, g.rows);

        if (!bound || bound->action != PickAction::give_result) continue;
        const int result = bound->result;
        if (!screen_key && !(spec.accept & result)) continue;
        // Delete, Enter and F3 act on an entry; an empty list has none to give. A view that
        // shows nothing may still hide marked entries, and F3 is for the marked ones.
        if (list.empty() && (result & results_on_entry) != 0 &&
            !(result == result_f3 && any_marked(list)))
            continue;
        if (!handler) {
            kit.close_window(w);
            return result;
        }
        const int r = call_handler(list, result, handler);
        kit.hide_busy();
        if (r != keep_open) {
            kit.close_window(w);
            return r;
        }
        // The handler may have added or removed rows: the window keeps its place and size.
        keep_in_view(list, g.rows);
    }
}

}  // namespace vigilor::ui
