/*
 * Wraps a text, sizes a centred window to it, and either waits for Escape or a click or leaves the
 * window open in the kit's single slot. A box left open earlier is closed first in both cases, so
 * the slot never has to hold two and the new window does not save the old box as its background. A
 * box that waited returns -1, one left open returns 1.
 */
#include "ui/message_box.h"

#include <algorithm>
#include <optional>

#include "ui/term/word_wrap.h"

namespace vigilor::ui {
namespace {

constexpr std::string_view acknowledge_line = "Press ESC To Continue";

}  // namespace

int message_box(Kit& kit, std::string_view title, std::string_view text, ColourSet colour_set,
                bool wait) {
    close_message(kit);
    auto lines = word_wrap(text, box_text_width);
    int inner = text_width(lines);
    if (wait) inner = std::max(inner, static_cast<int>(acknowledge_line.size()));
    inner = std::max(inner, static_cast<int>(title.size()) + 2);
    // The four columns held back are the frame and one blank on each side, added again when the
    // window is placed.
    inner = std::min(inner, screen_cols - 4);
    // A text longer than the screen shows as many lines as fit.
    const int room = screen_rows - 2 - (wait ? 2 : 0);
    if (static_cast<int>(lines.size()) > room) lines.resize(static_cast<std::size_t>(room));
    // Two lines in a waiting box give 6 rows: frame, two lines, a blank, the acknowledge line,
    // frame.
    const int rows = static_cast<int>(lines.size()) + 2 + (wait ? 2 : 0);
    Window w =
        kit.open_window(kit.place(place_centre, place_centre, rows, inner + 4), title, colour_set);
    const Rect& r = w.rect;
    for (std::size_t i = 0; i < lines.size(); ++i)
        kit.screen().put_text(r.row + 1 + static_cast<int>(i), r.col + 2, lines[i],
                              kit.attr(colour_set, Role::normal));
    kit.screen().cursor_row = -1;
    if (!wait) {
        kit.message_left_open() = std::move(w);
        kit.refresh();
        return 1;
    }
    kit.screen().put_text(r.row + rows - 2,
                          r.col + 2 + (inner - static_cast<int>(acknowledge_line.size())) / 2,
                          acknowledge_line, kit.attr(colour_set, Role::title));
    kit.backend().bell();
    {
        // A click acknowledges the box too; reports are off again on every way out.
        struct MouseReports {
            Backend& backend;
            explicit MouseReports(Backend& b) : backend(b) { backend.set_mouse_reporting(true); }
            // An ExitRequest thrown by get_key skips the code after the loop, so the destructor
            // turns the reports off.
            ~MouseReports() { backend.set_mouse_reporting(false); }
        } mouse(kit.backend());
        for (;;) {
            const int key = kit.get_key();
            if (key == key_escape || key == key_mouse_click) break;
        }
    }
    kit.close_window(w);
    return -1;
}

void close_message(Kit& kit) {
    std::optional<Window>& open = kit.message_left_open();
    if (!open) return;
    kit.close_window(*open);
    // Emptied so that a second call finds nothing to close.
    open.reset();
}

bool message_open(Kit& kit) {
    return kit.message_left_open().has_value();
}

}  // namespace vigilor::ui
