// The read-only text viewer: the text up to its first NUL, in lines, scrolled with the usual
// keys, and searched with F2 or '/' (the next match with F8 or 'n').
#include "ui/text_viewer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437_fold.h"
#include "platform/text_lines.h"
#include "ui/find_prompt.h"
#include "ui/frame.h"
#include "ui/kit.h"
#include "ui/messages.h"

namespace vigilor::ui {
namespace {

// Left and right move the text a tab stop at a time.
constexpr int side_step = platform::viewer_tab_width;

// Shows a text in a framed window and lets the user scroll and search it until the leave key is
// pressed. The text is split into lines once. Each pass of the loop then draws the visible part,
// waits for one key and changes the scroll position or the current match. The search returns a
// line, column and length, which the drawing uses for the highlight and the next search uses as
// its starting point.
struct Match {
    int line = 0, col = 0, length = 0;
};

// The next match after `after` (from the start of line `first` when there is none yet),
// wrapping past the end, up to and including the place it started from.
std::optional<Match> find_match(const std::vector<std::string>& lines, const std::string& text,
                                const std::optional<Match>& after, int first) {
    // A repeated search starts one column after the last match began, not after it ended, so
    // overlapping matches are found: "aa" in "aaa" is found at column 0, then at 1.
    const platform::FoldedNeedle needle(text);
    const int count = static_cast<int>(lines.size());
    const int start = after ? after->line : first;
    std::size_t from = after ? static_cast<std::size_t>(after->col) + 1 : 0;
    for (int step = 0; step <= count; ++step) {
        const int n = (start + step) % count;
        const std::size_t at = needle.find_in(lines[static_cast<std::size_t>(n)], from);
        if (at != platform::FoldedNeedle::npos)
            return Match{n, static_cast<int>(at), static_cast<int>(needle.size())};
        from = 0;
    }
    return std::nullopt;
}

}  // namespace

// The caller owns `find_text`, so a later call can repeat the search without asking. The window
// opened here is closed on the only way out, the leave action.
void view_text(Kit& kit, std::string& find_text, std::string_view title, std::string_view text,
               int rows, int cols, int centre_row, int centre_col) {
    Screen& screen = kit.screen();
    const auto lines = platform::viewer_lines(text);
    rows = std::clamp(rows, 1, screen_rows - 2);
    cols = std::clamp(cols, 1, screen_cols - 2);
    // A blank column inside the frame on each side, as long as the screen has room for it: a
    // text area as wide as a report's 78 columns keeps every column and gives up the margin.
    const int width = std::min(cols + 4, screen_cols);
    // The margin counts the frame column. The clamp of `cols` leaves room for both sides of the
    // frame, so the margin is 2, or 1 when the blank columns don't fit.
    const int margin = (width - cols) / 2;
    Window w = kit.open_window(kit.place(centre_row, centre_col, rows + 2, width), title,
                               kit.colour_set());
    const int count = static_cast<int>(lines.size());
    // The last page stays full: 100 lines in 20 rows give 80. A text shorter than the window gives
    // 0 and doesn't scroll.
    const int last_top = std::max(count - rows, 0);
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, static_cast<int>(l.size()));
    const int last_left = std::max(widest - cols, 0);
    int top = 0, left = 0;
    std::optional<Match> match;
    for (;;) {
        for (int i = 0; i < rows; ++i) {
            const int n = top + i;
            std::string_view line = n < count ? std::string_view(lines[static_cast<std::size_t>(n)])
                                              : std::string_view();
            // substr throws when its start is past the end, so a line shorter than `left` is cut
            // to an empty one.
            line = line.substr(std::min(line.size(), static_cast<std::size_t>(left)));
            put_field(screen, w.rect.row + 1 + i, w.rect.col + margin, cols, line,
                      kit.attr(Role::normal));
            // The highlight is drawn over the finished line and clipped to the visible columns, as
            // a match may be partly scrolled out.
            if (match && match->line == n)
                for (int c = std::max(match->col, left);
                     c < match->col + match->length && c < left + cols; ++c)
                    screen.put(w.rect.row + 1 + i, w.rect.col + margin + c - left,
                               static_cast<std::uint8_t>(
                                   lines[static_cast<std::size_t>(n)][static_cast<std::size_t>(c)]),
                               kit.attr(Role::highlight));
        }
        const std::string where =
            " " + std::to_string(std::min(top + 1, count)) + "/" + std::to_string(count) + " ";
        // The frame's bottom edge is redrawn first, or a shorter counter would leave part of a
        // longer one behind, as when "10/120" becomes "9/120".
        const int bottom = w.rect.row + w.rect.rows - 1;
        for (int x = w.rect.col + 1; x < w.rect.col + w.rect.cols - 1; ++x)
            screen.put(bottom, x, glyph::horizontal, kit.attr(Role::frame));
        screen.put_text(bottom, w.rect.col + w.rect.cols - 2 - static_cast<int>(where.size()),
                        where, kit.attr(Role::frame));
        screen.cursor_row = -1;
        const ViewKey* bound = find_key(viewer_keys, kit.get_key());
        if (!bound) continue;
        switch (bound->action) {
            case ViewAction::leave:
                kit.close_window(w);
                return;
            case ViewAction::find:
            case ViewAction::find_next: {
                // With no text to repeat, find next asks for one like a plain find.
                const bool again = bound->action == ViewAction::find_next && !find_text.empty();
                if (!again) {
                    // Giving up the prompt keeps the current match and its highlight.
                    if (!ask_find_text(kit, find_text)) break;
                    // Without a match the new search starts at the top visible line.
                    match.reset();
                }
                if (auto found = find_match(lines, find_text, match, top)) {
                    match = found;
                    // The view moves only when the match is outside it. Sideways it goes back to
                    // column 0 if the match fits there, else the match ends at the right edge:
                    // column 100, length 5 and 78 columns give `left` 27.
                    if (match->line < top || match->line >= top + rows) top = match->line;
                    if (match->col < left || match->col + match->length > left + cols)
                        left = match->col + match->length <= cols
                                   ? 0
                                   : match->col + match->length - cols;
                } else {
                    match.reset();
                    show_message(kit, "Text Not Found");
                }
                break;
            }
            case ViewAction::line_up:
                --top;
                break;
            case ViewAction::line_down:
                ++top;
                break;
            case ViewAction::page_up:
                top -= rows;
                break;
            case ViewAction::page_down:
                top += rows;
                break;
            case ViewAction::first:
                top = 0;
                left = 0;
                break;
            case ViewAction::last:
                top = last_top;
                break;
            case ViewAction::left:
                left -= side_step;
                break;
            case ViewAction::right:
                left += side_step;
                break;
        }
        // The actions above may step out of range and rely on this clamp before the next drawing.
        // With `last_top` 80, a page of 20 down from 70 gives 90, then 80.
        top = std::clamp(top, 0, last_top);
        left = std::clamp(left, 0, last_left);
    }
}

}  // namespace vigilor::ui
