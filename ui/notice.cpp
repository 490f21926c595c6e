// The kit's short notices of its own (no help, the last help page): a box until the next key.
#include <algorithm>

#include "ui/frame.h"
#include "ui/kit.h"
#include "ui/scoped_value.h"
#include "ui/term/word_wrap.h"

namespace vigilor::ui {
void Kit::notice(std::string_view text) {
    auto lines = word_wrap(text, box_text_width);
    if (static_cast<int>(lines.size()) > screen_rows - 2)
        lines.resize(static_cast<std::size_t>(screen_rows - 2));
    const int inner = text_width(lines);
    const int rows = static_cast<int>(lines.size()) + 2;
    Window w =
        open_window(place(place_centre, place_centre, rows, inner + 4), {}, ColourSet::message);
    for (std::size_t i = 0; i < lines.size(); ++i)
        screen_.put_text(w.rect.row + 1 + static_cast<int>(i), w.rect.col + 2, lines[i],
                         attr(ColourSet::message, Role::normal));
    screen_.cursor_row = -1;
    // Any key closes the notice, F1 too: a notice never calls up help or another notice.
    {
        ScopedValue in_notice(in_notice_, true);
        get_key();
    }
    close_window(w);
}

}  // namespace vigilor::ui
