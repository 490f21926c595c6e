// Help: the topic stack and the help window over the pages of VIGILOR.HLP.
#include <algorithm>
#include <string>

#include "ui/frame.h"
#include "ui/help_file.h"
#include "ui/kit.h"
#include "ui/message_box.h"
#include "ui/scoped_value.h"

namespace vigilor::ui {
namespace {

constexpr std::size_t max_help_topics = 25;
constexpr ColourSet help_colours = ColourSet::standard;
// Shown in a notice, which wraps words and so squeezes runs of blanks: each line says its key
// with a colon rather than lining the keys up in a column.
constexpr std::string_view help_keys_text =
    "Help Keys\n"
    "\n"
    "PgDn: next page\n"
    "PgUp: previous page\n"
    "Tab: next page; from the last page back to the first\n"
    "F1: this list of keys\n"
    "Esc: leave help";

std::vector<std::string> page_lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

}  // namespace

void Kit::push_help(int topic) {
    if (topic != -1 && !(help_ && help_->has_topic(topic))) {
        // Without a help file every topic is -1, and that is no fault of the caller's.
        if (help_)
            message_box(*this, identity_.message_title,
                        "Help topic " + std::to_string(topic) + " is not in the help file\n",
                        ColourSet::message, true);
        topic = -1;
    }
    help_stack_.push_back(topic);
    if (help_stack_.size() > max_help_topics) help_stack_.erase(help_stack_.begin());
}

void Kit::pop_help() {
    if (!help_stack_.empty()) help_stack_.pop_back();
}

void Kit::show_help() {
    const int topic = help_stack_.empty() ? -1 : help_stack_.back();
    const std::uint32_t first = help_ ? help_->topic_offset(topic) : 0;
    if (first == 0 || !help_->page_at(first)) {
        notice("No Help Is Available For This Topic");
        return;
    }
    ScopedValue in_help(in_help_, true);
    show_help_page(first);
}

void Kit::show_help_page(std::uint32_t first_page) {
    std::uint32_t at = first_page;
    auto usable = [this](std::uint32_t link) { return link != 0 && help_->page_at(link); };
    // Goes along a page link, or tells that there is no page that way.
    auto follow = [&](std::uint32_t link, std::string_view no_page) {
        if (!usable(link)) {
            notice(no_page);
            return false;
        }
        at = link;
        return true;
    };
    for (;;) {
        const auto page = help_->page_at(at);
        if (!page) return;
        const auto lines = page_lines(page->text);
        // The page header gives the window; one too small for its frame gets a usable size.
        const int rows = page->height >= 3 ? page->height : static_cast<int>(lines.size()) + 2;
        const int cols = page->width >= 10 ? page->width : screen_cols - 10;
        Window w = open_window(place(place_centre, place_centre, rows, cols), "Help", help_colours);
        const int inner_rows = w.rect.rows - 2, inner_cols = w.rect.cols - 4;
        for (int i = 0; i < inner_rows && i < static_cast<int>(lines.size()); ++i)
            put_field(screen_, w.rect.row + 1 + i, w.rect.col + 2, inner_cols,
                      lines[static_cast<std::size_t>(i)], attr(help_colours, Role::normal));
        screen_.cursor_row = -1;
        for (bool stay = true; stay;) {
            const HelpKey* bound = find_key(help_window_keys, get_key());
            if (!bound) continue;
            switch (bound->action) {
                case HelpAction::leave:
                    close_window(w);
                    return;
                case HelpAction::next_page:
                    stay = !follow(page->next, "This Is The Last Page Of Help");
                    break;
                case HelpAction::next_or_first:
                    at = usable(page->next) ? page->next : first_page;
                    stay = at == page->offset;
                    break;
                case HelpAction::previous_page:
                    stay = !follow(page->previous, "This Is The First Page Of Help");
                    break;
            }
        }
        close_window(w);
    }
}

void Kit::show_help_keys() {
    notice(help_keys_text);
}

}  // namespace vigilor::ui
