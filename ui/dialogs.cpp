// The kit's questions and boxes: yes/no, the message box and the short notices of its own.
#include <algorithm>

#include "ui/frame.h"
#include "ui/key_tables.h"
#include "ui/kit.h"
#include "ui/scoped_value.h"
#include "ui/word_wrap.h"

namespace vigilor::ui {
namespace {

// With the 3 blank columns between them the two answers take 5 + 3 + 4 = 12 columns, the least
// inner width of a question.
constexpr std::string_view yes_label = " Yes ";
constexpr std::string_view no_label = " No ";
constexpr std::string_view acknowledge_line = "Press ESC To Continue";
// Wrap width of message boxes and notices: 60 columns of text and 4 of border and padding make a
// box of 64.
constexpr int max_box_text = 60;

// Counts one column per byte; no lines at all give 0.
int text_width(const std::vector<std::string>& lines) {
    int w = 0;
    for (const auto& l : lines) w = std::max(w, static_cast<int>(l.size()));
    return w;
}

}  // namespace

// Returns 1 for yes, 0 for no and -1 for escape. Callers must not test the result as a plain bool,
// since -1 would count as yes.
int Kit::ask_yes_no(std::string_view text, bool cursor_on_yes, int centre_row, int centre_col) {
    auto lines = word_wrap(text, screen_cols - 8);
    // A question longer than the screen shows what fits above its answers.
    if (static_cast<int>(lines.size()) > screen_rows - 4)
        lines.resize(static_cast<std::size_t>(screen_rows - 4));
    // The gap of 3 must match the one in no_col below, or the pair is no longer centred.
    const int answers = static_cast<int>(yes_label.size() + 3 + no_label.size());
    const int inner = std::max(text_width(lines), answers);
    // Two border rows, a blank row and the answer row. Two lines of text give 6 rows: text on rows
    // 1 and 2, answers on row 4, counted from the window's top.
    const int rows = static_cast<int>(lines.size()) + 4;
    Window w = open_window(place(centre_row, centre_col, rows, inner + 4), {}, colour_set_);
    const Rect& r = w.rect;
    for (std::size_t i = 0; i < lines.size(); ++i)
        screen_.put_text(r.row + 1 + static_cast<int>(i),
                         r.col + 2 + (inner - static_cast<int>(lines[i].size())) / 2, lines[i],
                         attr(Role::normal));
    const int answer_row = r.row + rows - 2;
    const int yes_col = r.col + 2 + (inner - answers) / 2;
    const int no_col = yes_col + static_cast<int>(yes_label.size()) + 3;
    bool on_yes = cursor_on_yes;
    for (;;) {
        screen_.put_text(answer_row, yes_col, yes_label,
                         attr(on_yes ? Role::highlight : Role::normal));
        screen_.put_text(answer_row, no_col, no_label,
                         attr(on_yes ? Role::normal : Role::highlight));
        screen_.cursor_row = -1;
        const int key = get_key();
        // -2 means no answer yet, because -1, 0 and 1 are all results. A key outside yes_no_keys
        // leaves it at -2, and the loop draws the answers again and reads on.
        int answer = -2;
        if (const YesNoKey* row = find_key(yes_no_keys, key)) {
            switch (row->action) {
                case YesNoAction::other_answer:
                    on_yes = !on_yes;
                    break;
                case YesNoAction::take_highlighted:
                    answer = on_yes ? 1 : 0;
                    break;
                case YesNoAction::escape:
                    answer = -1;
                    break;
                case YesNoAction::yes:
                    answer = 1;
                    break;
                case YesNoAction::no:
                    answer = 0;
                    break;
            }
        }
        if (answer != -2) {
            close_window(w);
            return answer;
        }
    }
}

// With `wait` the box is closed before the call returns -1. Without it the call returns 1 at once
// and the box stays up until close_message(), which the next message_box() runs first, so
// open_box_ holds at most one window.
int Kit::message_box(std::string_view title, std::string_view text, int colour_set, bool wait) {
    close_message();
    auto lines = word_wrap(text, max_box_text);
    int inner = text_width(lines);
    if (wait) inner = std::max(inner, static_cast<int>(acknowledge_line.size()));
    inner = std::max(inner, static_cast<int>(title.size()) + 2);
    // This limit comes last so that it also binds the title and the acknowledge line: with the 4
    // columns added below, the box is at most as wide as the screen.
    inner = std::min(inner, screen_cols - 4);
    // A text longer than the screen shows as many lines as fit.
    const int room = screen_rows - 2 - (wait ? 2 : 0);
    if (static_cast<int>(lines.size()) > room) lines.resize(static_cast<std::size_t>(room));
    // Waiting adds a blank row and the acknowledge line: 3 lines of text give 7 rows, with the
    // acknowledge line on row 5.
    const int rows = static_cast<int>(lines.size()) + 2 + (wait ? 2 : 0);
    Window w = open_window(place(place_centre, place_centre, rows, inner + 4), title, colour_set);
    const Rect& r = w.rect;
    for (std::size_t i = 0; i < lines.size(); ++i)
        screen_.put_text(r.row + 1 + static_cast<int>(i), r.col + 2, lines[i],
                         attr(colour_set, Role::normal));
    screen_.cursor_row = -1;
    if (!wait) {
        // The window moves into the Kit, so `w` and `r` must not be used after this. No key is
        // read on this path, hence the explicit refresh().
        open_box_ = std::move(w);
        refresh();
        return 1;
    }
    screen_.put_text(r.row + rows - 2,
                     r.col + 2 + (inner - static_cast<int>(acknowledge_line.size())) / 2,
                     acknowledge_line, attr(colour_set, Role::title));
    backend_.bell();
    {
        // A click acknowledges the box too; reports are off again on every way out.
        struct MouseReports {
            Backend& backend;
            explicit MouseReports(Backend& b) : backend(b) { backend.set_mouse_reporting(true); }
            ~MouseReports() { backend.set_mouse_reporting(false); }
        } mouse(backend_);
        // Other keys are swallowed; the box stays until ESC or a click.
        for (;;) {
            const int key = get_key();
            if (key == key_escape || key == key_mouse_click) break;
        }
    }
    close_window(w);
    return -1;
}

// Does nothing when no box is open, so message_box() can call it without asking first.
void Kit::close_message() {
    if (!open_box_) return;
    close_window(*open_box_);
    open_box_.reset();
}

// Its window is local and open_box_ is left alone, so a message box left open stays open under a
// notice.
void Kit::notice(std::string_view text) {
    auto lines = word_wrap(text, max_box_text);
    if (static_cast<int>(lines.size()) > screen_rows - 2)
        lines.resize(static_cast<std::size_t>(screen_rows - 2));
    const int inner = text_width(lines);
    const int rows = static_cast<int>(lines.size()) + 2;
    Window w = open_window(place(place_centre, place_centre, rows, inner + 4), {}, colours_message);
    for (std::size_t i = 0; i < lines.size(); ++i)
        screen_.put_text(w.rect.row + 1 + static_cast<int>(i), w.rect.col + 2, lines[i],
                         attr(colours_message, Role::normal));
    screen_.cursor_row = -1;
    // Any key closes the notice, F1 too: a notice never calls up help or another notice.
    {
        ScopedValue in_notice(in_notice_, true);
        get_key();
    }
    close_window(w);
}

}  // namespace vigilor::ui
