// The yes/no question: its answers on the bottom row of the box, the cursor on one of them.
#include "ui/yes_no.h"

#include <algorithm>

#include "ui/key_tables.h"
#include "ui/term/word_wrap.h"

namespace vigilor::ui {
namespace {

// Asks a question in a box sized to its wrapped text and waits until a key settles the answer. The
// two labels set the smallest width of the box and the places of the answers. The loop redraws
// both labels before each key, so a changed highlight shows at once.
constexpr std::string_view yes_label = " Yes ";
constexpr std::string_view no_label = " No ";

}  // namespace

int ask_yes_no(Kit& kit, std::string_view text, bool cursor_on_yes, int centre_row,
               int centre_col) {
    auto lines = word_wrap(text, screen_cols - 8);
    // A question longer than the screen shows what fits above its answers.
    if (static_cast<int>(lines.size()) > screen_rows - 4)
        lines.resize(static_cast<std::size_t>(screen_rows - 4));
    // The 3 is the gap between the labels, used again for `no_col`: 5 + 3 + 4 = 12 columns.
    const int answers = static_cast<int>(yes_label.size() + 3 + no_label.size());
    const int inner = std::max(text_width(lines), answers);
    // The four extra rows are the two frame rows, a blank row and the answer row. The cut above
    // therefore keeps the box within `screen_rows`.
    const int rows = static_cast<int>(lines.size()) + 4;
    Window w =
        kit.open_window(kit.place(centre_row, centre_col, rows, inner + 4), {}, kit.colour_set());
    const Rect& r = w.rect;
    for (std::size_t i = 0; i < lines.size(); ++i)
        kit.screen().put_text(r.row + 1 + static_cast<int>(i),
                              r.col + 2 + (inner - static_cast<int>(lines[i].size())) / 2, lines[i],
                              kit.attr(Role::normal));
    const int answer_row = r.row + rows - 2;
    // With `inner` 20 the answers start 4 columns into the text area, and No starts 8 columns
    // after Yes.
    const int yes_col = r.col + 2 + (inner - answers) / 2;
    const int no_col = yes_col + static_cast<int>(yes_label.size()) + 3;
    bool on_yes = cursor_on_yes;
    for (;;) {
        kit.screen().put_text(answer_row, yes_col, yes_label,
                              kit.attr(on_yes ? Role::highlight : Role::normal));
        kit.screen().put_text(answer_row, no_col, no_label,
                              kit.attr(on_yes ? Role::normal : Role::highlight));
        kit.screen().cursor_row = -1;
        const int key = kit.get_key();
        // -2 means not answered yet, since -1, 0 and 1 are all results. An unbound key or a moved
        // highlight leaves it so, and the loop goes on.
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
            kit.close_window(w);
            return answer;
        }
    }
}

}  // namespace vigilor::ui
