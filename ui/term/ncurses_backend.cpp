#include "ui/term/ncurses_backend.h"
// The kit's headers come before curses.h, whose macros (clear, erase, move...) would spoil them.
#include "platform/cp437.h"
#include "platform/fd.h"
#include "platform/locale_charset.h"
#include "platform/signals.h"
#include "ui/term/key_codes.h"
#include "ui/term/line_drawing.h"
#include "ui/term/word_wrap.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vigilor::ui {
namespace {

// What a signal handler needs to give the terminal back; set while a backend is active.
// Only async-signal-safe calls touch it there.
struct Restore {
    termios saved_termios{};
    bool have_termios = false;
    char sequence[256] = {};
    std::size_t sequence_length = 0;
};
Restore restore_state;
volatile sig_atomic_t restore_armed = 0;
int winch_pipe[2] = {-1, -1};

struct sigaction previous_winch;

constexpr const char* mouse_on = "\x1b[?1000h\x1b[?1006h";
constexpr const char* mouse_off = "\x1b[?1006l\x1b[?1000l";

void restore_terminal_now() {
    if (!restore_armed) return;
    restore_armed = 0;
    ssize_t ignored = write(STDOUT_FILENO, restore_state.sequence, restore_state.sequence_length);
    (void)ignored;
    if (restore_state.have_termios)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &restore_state.saved_termios);
}

void on_winch(int) {
    const int saved_errno = errno;
    const char b = 'w';
    ssize_t ignored = write(winch_pipe[1], &b, 1);
    (void)ignored;
    errno = saved_errno;
}

void add_sequence(const char* s) {
    // tigetstr() says "not a string capability" with the pointer value -1.
    if (!s || s == reinterpret_cast<const char*>(-1)) return;  // NOLINT(performance-no-int-to-ptr)
    const std::size_t n = std::strlen(s);
    if (restore_state.sequence_length + n >= sizeof restore_state.sequence) return;
    std::memcpy(restore_state.sequence + restore_state.sequence_length, s, n);
    restore_state.sequence_length += n;
}

// The platform takes the fatal signals before curses looks at them: curses would end the
// program with status 1 on SIGTERM, where the default action (or a sanitizer's handler) is what
// should follow once the terminal is back.
void remember_signal_actions() {
    platform::install_fatal_signal_handlers();
    sigaction(SIGWINCH, nullptr, &previous_winch);
}

void arm_restore(const termios& original) {
    restore_state = Restore{};
    restore_state.saved_termios = original;
    restore_state.have_termios = true;
    add_sequence(mouse_off);
    add_sequence(tigetstr(const_cast<char*>("sgr0")));
    add_sequence(tigetstr(const_cast<char*>("cnorm")));
    add_sequence(tigetstr(const_cast<char*>("rmcup")));
    restore_armed = 1;
    platform::add_fatal_signal_cleanup(restore_terminal_now);
    if (pipe(winch_pipe) == 0) {
        for (int fd : winch_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        struct sigaction wa {};
        wa.sa_handler = on_winch;
        sigemptyset(&wa.sa_mask);
        wa.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &wa, nullptr);
    }
}

void disarm_restore() {
    restore_armed = 0;
    platform::remove_fatal_signal_cleanup(restore_terminal_now);
    if (winch_pipe[0] >= 0) {
        sigaction(SIGWINCH, &previous_winch, nullptr);
        close(winch_pipe[0]);
        close(winch_pipe[1]);
        winch_pipe[0] = winch_pipe[1] = -1;
    }
}

// CGA colour numbers to curses colour numbers (CGA: blue 1, red 4; curses: red 1, blue 4).
constexpr short cga_to_curses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pair numbers: with 16 colours one pair per foreground (16) and background (8, or 16 where
// bright backgrounds stand for blinking); with 8, pair 0 (the terminal's white on black) stands
// for grey on black, so 64 pairs are enough.
short pair_for(int fg, int bg, bool sixteen) {
    if (sixteen) return static_cast<short>(1 + bg * 16 + fg);
    return static_cast<short>(bg * 8 + (7 - (fg & 7)));
}

// A control sequence for the terminal beside what curses sends; a terminal that is gone takes
// nothing, and there is nobody left to tell.
void send(std::string_view sequence) {
    (void)platform::write_all(STDOUT_FILENO, sequence);
}

// The words of the start-up refusal, which the notice of a terminal shrunk during a run repeats.
std::string too_small_text(int cols, int rows) {
    return "Vigilor Console needs a terminal of at least 80 columns and 25 rows; this one has " +
           std::to_string(cols) + " columns and " + std::to_string(rows) + " rows.";
}

}  // namespace

std::unique_ptr<NcursesBackend> NcursesBackend::start(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "Vigilor Console needs a terminal: standard input and output must be one.";
        return nullptr;
    }
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 &&
        (ws.ws_row < screen_rows || ws.ws_col < screen_cols)) {
        error = too_small_text(ws.ws_col, ws.ws_row);
        return nullptr;
    }
    termios original{};
    const bool have_termios = tcgetattr(STDIN_FILENO, &original) == 0;
    remember_signal_actions();
    const auto cannot_drive = [&error] {
        const char* term = std::getenv("TERM");
        error = std::string("Vigilor Console cannot drive this terminal (TERM=") +
                (term ? term : "") + ").";
    };
    SCREEN* scr = newterm(nullptr, stdout, stdin);
    if (!scr) {
        cannot_drive();
        return nullptr;
    }
    set_term(scr);
    // A terminal that cannot place the cursor (TERM=dumb, say) would show every frame as one
    // long run of text: it is refused like one that terminfo does not know.
    const char* cup = tigetstr(const_cast<char*>("cup"));
    // tigetstr answers (char*)-1 for a name that is not a string capability.
    if (cup == nullptr ||
        cup == reinterpret_cast<char*>(-1)) {  // NOLINT(performance-no-int-to-ptr)
        cannot_drive();
        endwin();
        delscreen(scr);
        return nullptr;
    }
    if (LINES < screen_rows || COLS < screen_cols) {
        error = too_small_text(COLS, LINES);
        endwin();
        delscreen(scr);
        return nullptr;
    }
    // Until its screen has once been left, curses sends what it has buffered at every cursor
    // motion: the first frame would go out in fifty writes, each a wake-up of the terminal.
    // Left and entered again before anything is drawn (and before the colours start, which
    // coming back would reset to the terminal's defaults), each frame is one write. This is
    // how ncurses 6.4 buffers, which its manual does not promise; the cost is one more leaving
    // and entering of the terminal's alternate screen at start-up, which a terminal may show as
    // a flash of the shell's screen (tests/tmux/terminal_kinds.sh checks the outcome in tmux).
    endwin();
    refresh();
    std::unique_ptr<NcursesBackend> b(new NcursesBackend());
    b->active_ = true;
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // the KeyDecoder reads the bytes itself
    // Keys are read between frames, never in the middle of one: a frame goes out whole.
    typeahead(-1);
    const char* no_color = std::getenv("NO_COLOR");
    b->monochrome_ = (no_color && *no_color) || !has_colors();
    // Bit 7 of an attribute is blink, as on the adapter the server screens were saved from; a
    // terminal without blink shows it as the adapter's other setting, a bright background.
    b->blink_ = (termattrs() & A_BLINK) != 0;
    // Blue on black is underlined, as on a monochrome adapter (the kit's monochrome set draws its
    // fields so); a terminal without underline shows the nearest attribute it has.
    for (const attr_t shown : {A_UNDERLINE, A_ITALIC, A_DIM}) {
        if ((term_attrs() & shown) != 0) {
            b->underline_ = shown;
            break;
        }
    }
    if (!b->monochrome_) {
        start_color();
        b->sixteen_colours_ = COLORS >= 16 && COLOR_PAIRS >= 129;
        b->bright_backgrounds_ = !b->blink_ && COLORS >= 16 && COLOR_PAIRS >= 257;
        // Each pair is made when a cell first needs it (draw_cell): a screen shows a handful of
        // the 256, and curses files every pair it is given in a tree of its own.
    }
    b->utf8_ = platform::is_utf8_codeset(nl_langinfo(CODESET));
    if (have_termios)
        arm_restore(original);
    else
        restore_armed = 0;
    curs_set(0);
    b->cursor_visible_ = 0;
    return b;
}

NcursesBackend::~NcursesBackend() {
    shut_down();
}

void NcursesBackend::set_mouse_reporting(bool on) {
    if (!active_ || on == mouse_on_) return;
    mouse_on_ = on;
    send(on ? mouse_on : mouse_off);
}

void NcursesBackend::shut_down() {
    if (!active_) return;
    active_ = false;
    send(mouse_off);
    curs_set(1);
    endwin();
    disarm_restore();
    SCREEN* scr = set_term(nullptr);
    if (scr) delscreen(scr);
}

void NcursesBackend::draw_cell(int row, int col, const Cell& cell) {
    if (row >= LINES || col >= COLS) return;
    wchar_t text[2] = {0, 0};
    attr_t a = A_NORMAL;
    if (utf8_) {
        const char32_t u = platform::cp437_to_unicode(cell.ch);
        text[0] = u == 0 ? L' ' : static_cast<wchar_t>(u);
    } else if (const char letter = line_drawing_letter(cell.ch);
               letter != 0 && (NCURSES_ACS(letter) & A_ALTCHARSET) != 0) {
        // The terminal's description has this line character: curses draws it in the
        // alternate character set.
        text[0] = static_cast<wchar_t>(letter);
        a |= A_ALTCHARSET;
    } else {
        text[0] = static_cast<wchar_t>(platform::cp437_to_ascii(cell.ch));
    }
    const int fg = cell.attr & 0x0F;
    int bg = (cell.attr >> 4) & 0x07;
    if (cell.attr & 0x80) {
        if (blink_)
            a |= A_BLINK;
        else if (bright_backgrounds_)
            bg |= 8;
    }
    short pair = 0;
    if (monochrome_) {
        if (bg != 0) a |= A_REVERSE;
        if (fg & 8) a |= A_BOLD;
        if (bg == 0 && (fg & 7) == 1) a |= static_cast<attr_t>(underline_);
    } else {
        const int shown_fg = sixteen_colours_ ? fg : fg & 7;
        pair = pair_for(shown_fg, bg, sixteen_colours_);
        if (pair != 0 && pair < COLOR_PAIRS && !pairs_made_.test(static_cast<std::size_t>(pair))) {
            const short f =
                static_cast<short>(cga_to_curses[shown_fg & 7] + (shown_fg & 8 ? 8 : 0));
            const short g = static_cast<short>(cga_to_curses[bg & 7] + (bg & 8 ? 8 : 0));
            init_pair(pair, f, g);
            pairs_made_.set(static_cast<std::size_t>(pair));
        }
        if (!sixteen_colours_ && (fg & 8)) a |= A_BOLD;
    }
    cchar_t cc;
    setcchar(&cc, text, a, pair, nullptr);
    mvadd_wch(row, col, &cc);
}

void NcursesBackend::present(const Screen& screen) {
    if (!active_) return;
    if (too_small_) {
        draw_too_small_notice();
        return;
    }
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < screen_cols; ++c)
            if (!shown_valid_ || !(screen.at(r, c) == shown_.at(r, c)))
                draw_cell(r, c, screen.at(r, c));
    shown_ = screen;
    shown_valid_ = true;
    const int want_cursor = screen.cursor_row >= 0 ? 1 : 0;
    if (want_cursor != cursor_visible_) {
        curs_set(want_cursor);
        cursor_visible_ = want_cursor;
    }
    if (want_cursor) move(screen.cursor_row, screen.cursor_col);
    refresh();
}

void NcursesBackend::resize() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
    // A cropped screen would hide the key-help row and the right-hand column without a word.
    too_small_ = LINES < screen_rows || COLS < screen_cols;
    // Everything is drawn again: a larger terminal shows the 80x25 screen at its top left.
    erase();
    clearok(stdscr, TRUE);
    shown_valid_ = false;
}

// The notice stands alone, centred, in place of the whole screen; the next present after the
// terminal has grown again draws every cell.
void NcursesBackend::draw_too_small_notice() {
    erase();
    std::vector<std::string> lines = word_wrap(too_small_text(COLS, LINES), std::max(COLS, 1));
    if (static_cast<int>(lines.size()) > LINES) lines.resize(static_cast<std::size_t>(LINES));
    const int top = (LINES - static_cast<int>(lines.size())) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int col = std::max((COLS - static_cast<int>(lines[i].size())) / 2, 0);
        mvaddnstr(top + static_cast<int>(i), col, lines[i].c_str(), COLS - col);
    }
    if (cursor_visible_ != 0) {
        curs_set(0);
        cursor_visible_ = 0;
    }
    refresh();
}

// Waits for input bytes, a resize or the descriptor to wake on.
NcursesBackend::Input NcursesBackend::read_input(int timeout_ms) {
    // Descriptors poll skips stand at -1.
    pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {winch_pipe[0], POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    const int n = poll(fds, 3, timeout_ms);
    if (n <= 0) return Input::bytes_or_none;
    if (winch_pipe[0] >= 0 && (fds[1].revents & POLLIN)) {
        char drain[64];
        while (read(winch_pipe[0], drain, sizeof drain) > 0) {
        }
        resize();
        return Input::resize;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[256];
        const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
        if (got > 0) {
            decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)), monotonic_ms());
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal has gone: unwind as Alt+F10 does, saving nothing on the way, and
            // end as a hangup would.
            throw TerminalLost{};
        }
        return Input::bytes_or_none;
    }
    return wake_fd_ >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) ? Input::woken
                                                                            : Input::bytes_or_none;
}

int NcursesBackend::read_key(int timeout_ms) {
    const std::int64_t start = monotonic_ms();
    for (;;) {
        const std::int64_t now_ms = monotonic_ms();
        if (auto k = decoder_.next(now_ms)) return *k;
        std::int64_t wait = timeout_ms < 0 ? -1 : timeout_ms - (now_ms - start);
        if (timeout_ms >= 0 && wait <= 0) return key_none;
        const std::int64_t esc_wait = decoder_.wait_ms(now_ms);
        if (esc_wait >= 0 && (wait < 0 || esc_wait < wait)) wait = esc_wait;
        const Input got = read_input(static_cast<int>(wait));
        if (got == Input::resize) return key_resize;
        if (got == Input::woken) return key_none;
    }
}

void NcursesBackend::discard_pending_keys() {
    char buf[256];
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
        if (read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
    }
    decoder_.clear();
}

void NcursesBackend::bell() {
    send("\a");
}

std::time_t NcursesBackend::now() {
    return std::time(nullptr);
}

}  // namespace vigilor::ui
