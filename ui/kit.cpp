// The kit's life and its screen: start, header and clock, key loop, colour sets, windows, the
// busy notice, the list stack and the allocation seam.
#include "ui/kit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/local_time.h"
#include "ui/colours.h"
#include "ui/frame.h"
#include "ui/help_file.h"
#include "ui/scoped_value.h"
#include "ui/yes_no.h"

namespace vigilor::ui {
namespace {

constexpr int header_rows = 3;
// Title, two blanks and version: what the header's left side holds.
constexpr std::size_t max_header_title = 36;
constexpr std::size_t max_saved_lists = 11;
constexpr int banner_row = 21;
constexpr int clock_tick_ms = 1000;
// The header clock, "Wed Mar 02, 1994  04:05:03 PM": its place on row 1, right-aligned.
constexpr const char* header_clock_format = "%a %b %d, %Y  %I:%M:%S %p";
constexpr int clock_row = 1;
constexpr int clock_width = 29;
constexpr int clock_col = screen_cols - 2 - clock_width;
constexpr std::string_view busy_text = "Working, Please Wait ...";
// Work shorter than this shows the plain notice; longer work its percentage, redrawn at most
// every tenth of a second.
constexpr std::int64_t busy_progress_after_ms = 300;
constexpr std::int64_t busy_progress_every_ms = 100;

int place_axis(int v, int size, int screen_size) {
    int start;
    if (v == place_centre)
        start = (screen_size - size) / 2;
    else if (v & 128)
        start = v - 128;
    else
        start = v - (size + 1) / 2;
    // A window never hangs off the screen: it is pushed back inside.
    start = std::min(start, screen_size - size);
    return std::max(start, 0);
}

}  // namespace

Kit::Kit(Backend& backend, Identity identity, const std::string& help_file_name)
    : backend_(backend),
      identity_(std::move(identity)),
      colour_sets_(colour_sets(backend.monochrome())),
      base_list_(std::make_unique<List>()),
      current_list_(base_list_.get()) {
    // A file of that name that cannot be read is passed over for the next place.
    find_help_file(help_file_name, [this](const std::filesystem::path& path) {
        if (auto file = HelpFile::load(path)) help_ = std::make_unique<HelpFile>(std::move(*file));
        return help_ != nullptr;
    });
    // Nothing is sent yet: the first frame goes out with the first dialog (or busy notice).
    draw_desktop();
}

Kit::~Kit() = default;

std::int64_t Backend::monotonic_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Kit::draw_desktop() {
    screen_.fill(Rect{header_rows, 0, screen_rows - header_rows, screen_cols}, ' ',
                 attr(ColourSet::standard, Role::desktop));
    for (int i = 0; i < 2; ++i) {
        const std::string& line = i == 0 ? identity_.banner_1 : identity_.banner_2;
        const std::string shown = line.substr(0, screen_cols);
        screen_.put_text(banner_row + i, (screen_cols - static_cast<int>(shown.size())) / 2, shown,
                         attr(ColourSet::standard, Role::desktop));
    }
    screen_.fill(Rect{0, 0, header_rows, screen_cols}, ' ',
                 attr(ColourSet::standard, Role::header));
    draw_frame(screen_, Rect{0, 0, header_rows, screen_cols},
               attr(ColourSet::standard, Role::header), {}, 0);
    std::string title = identity_.program_title + "  " + identity_.program_version;
    if (title.size() > max_header_title) title.resize(max_header_title);
    screen_.put_text(1, 2, title, attr(ColourSet::standard, Role::header));
    draw_header();
}

void Kit::draw_header() {
    // A window over the clock (a tall help page, say) keeps its cells until it closes.
    if (windows_over_clock_ > 0) return;
    const std::string clock =
        platform::format_local_time(static_cast<std::int32_t>(backend_.now()), header_clock_format);
    screen_.put_text(clock_row, screen_cols - 2 - static_cast<int>(clock.size()), clock,
                     attr(ColourSet::standard, Role::header));
}

void Kit::refresh() {
    draw_header();
    backend_.present(screen_);
}

int Kit::get_key(KeyWait* wait) {
    for (;;) {
        refresh();
        int timeout = clock_tick_ms;
        if (wait) {
            const std::int64_t due = wait->due_ms() - backend_.monotonic_ms();
            timeout = static_cast<int>(std::clamp<std::int64_t>(due, 0, clock_tick_ms));
            backend_.wake_on(wait->fd());
        }
        const int key = backend_.read_key(timeout);
        if (wait) {
            backend_.wake_on(-1);
            if (key == key_none && wait->look(backend_.monotonic_ms())) return key_redraw;
        }
        // Nothing is done that the user cannot see.
        if (backend_.too_small() && key != key_alt_f10 && !in_exit_question_) continue;
        // The clock ticked, or the terminal wants the whole screen again.
        if (key == key_none || key == key_resize) continue;
        const KitKey* kit_key = find_key(kit_keys, key);
        if (!kit_key) return key;
        switch (kit_key->action) {
            case KitAction::help:
                if (in_notice_) return key;
                if (in_help_)
                    show_help_keys();
                else
                    show_help();
                break;
            case KitAction::exit_question:
                exit_question();
                break;
        }
    }
}

void Kit::exit_question() {
    if (in_exit_question_) return;
    int answer;
    {
        ScopedValue asking(in_exit_question_, true);
        // F1 on the question over a notice is no key of the notice's.
        ScopedValue no_notice(in_notice_, false);
        answer = ask_yes_no(*this, "Exit " + identity_.short_name + " ?", true);
    }
    if (answer == 1) throw ExitRequest{};
}

void Kit::select_colour_set(ColourSet set) {
    colour_set_ = set;
}

std::uint8_t Kit::attr(Role role) const {
    return attr(colour_set_, role);
}

std::uint8_t Kit::attr(ColourSet set, Role role) const {
    return colour_sets_[static_cast<std::size_t>(set)][static_cast<std::size_t>(role)];
}

Rect Kit::place(int centre_row, int centre_col, int rows, int cols) const {
    rows = std::clamp(rows, 1, screen_rows);
    cols = std::clamp(cols, 1, screen_cols);
    return Rect{place_axis(centre_row, rows, screen_rows),
                place_axis(centre_col, cols, screen_cols), rows, cols};
}

Window Kit::open_window(const Rect& rect, std::string_view title, ColourSet colour_set) {
    hide_busy();
    Window w{rect, screen_.save(rect), colour_set};
    w.over_clock = rect.row <= clock_row && rect.row + rect.rows > clock_row &&
                   rect.col < clock_col + clock_width && rect.col + rect.cols > clock_col;
    if (w.over_clock) ++windows_over_clock_;
    screen_.fill(rect, ' ', attr(colour_set, Role::normal));
    draw_frame(screen_, rect, attr(colour_set, Role::frame), title, attr(colour_set, Role::title));
    return w;
}

void Kit::close_window(Window& window) {
    if (window.over_clock) --windows_over_clock_;
    window.over_clock = false;
    screen_.restore(window.rect, window.saved);
    window.saved.clear();
    window.rect = Rect{};
}

void Kit::show_busy() {
    if (busy_) return;
    draw_busy(busy_text);
    busy_started_ms_ = backend_.monotonic_ms();
    busy_next_check_ = 0;
    busy_drawn_ms_.reset();
    refresh();
}

void Kit::draw_busy(std::string_view text) {
    if (busy_) close_window(*busy_);
    const Rect r = place(place_centre, place_centre, 3, static_cast<int>(text.size()) + 4);
    Window w{r, screen_.save(r), ColourSet::standard};
    screen_.fill(r, ' ', attr(ColourSet::standard, Role::normal));
    draw_frame(screen_, r, attr(ColourSet::standard, Role::frame), {}, 0);
    screen_.put_text(r.row + 1, r.col + 2, text, attr(ColourSet::standard, Role::title));
    busy_ = std::move(w);
}

void Kit::busy_progress(std::uint64_t done, std::uint64_t total) {
    // The clock is read once for every thousandth of the work, however often this is called.
    if (!busy_ || total == 0 || done < busy_next_check_) return;
    busy_next_check_ = done + std::max<std::uint64_t>(total / 1000, 1);
    const std::int64_t now = backend_.monotonic_ms();
    if (now - busy_started_ms_ < busy_progress_after_ms) return;
    if (busy_drawn_ms_ && now - *busy_drawn_ms_ < busy_progress_every_ms) return;
    busy_drawn_ms_ = now;
    const std::uint64_t percent = done >= total ? 100 : done * 100 / total;
    char figure[8];
    std::snprintf(figure, sizeof figure, "%3u%%", static_cast<unsigned>(percent));
    draw_busy(std::string(busy_text) + " " + figure);
    refresh();
}

void Kit::hide_busy() {
    if (!busy_) return;
    close_window(*busy_);
    busy_.reset();
}

void Kit::push_list() {
    // The stack holds 11 lists; a deeper push drops the oldest so that the newest screens
    // still find their lists.
    list_stack_.push_back(std::move(base_list_));
    if (list_stack_.size() > max_saved_lists) list_stack_.erase(list_stack_.begin());
    base_list_ = std::make_unique<List>();
    current_list_ = base_list_.get();
}

void Kit::pop_list() {
    if (list_stack_.empty()) {
        list().clear();
        return;
    }
    base_list_ = std::move(list_stack_.back());
    list_stack_.pop_back();
    current_list_ = base_list_.get();
}

bool Kit::take_alloc_failure(Alloc what) {
    auto it = std::find(alloc_failures_.begin(), alloc_failures_.end(), what);
    if (it == alloc_failures_.end()) return false;
    alloc_failures_.erase(it);
    return true;
}

}  // namespace vigilor::ui
