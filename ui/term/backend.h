// The one narrow display interface between the kit and a terminal: present the screen model,
// bring keys back, ring the bell, tell the time. Its implementations are the ncurses backend and
// the scripted backend of the tests.
#pragma once

#include <cstdint>
#include <ctime>

#include "ui/term/screen.h"

namespace vigilor::ui {

// Thrown on Yes to the Alt+F10 exit question; main() catches it and ends with status 0.
struct ExitRequest {};
// Thrown when the terminal can no longer be read (a read error such as EIO, or the end of its
// input): it unwinds as ExitRequest does, saving nothing, but the user did not leave, so main()
// ends as a hangup ends the console, with status 129 (terminal_lost_status).
struct TerminalLost : ExitRequest {};
constexpr int terminal_lost_status = 129;

class Backend {
  public:
    virtual ~Backend() = default;
    // Sends the changed cells of the screen model to the terminal.
    virtual void present(const Screen& screen) = 0;
    // Waits up to timeout_ms (negative: forever) for a key; key_none when none came.
    virtual int read_key(int timeout_ms) = 0;
    // A descriptor whose readiness also ends read_key's wait, with key_none (-1: none): the
    // work a screen does while it waits for a key (the history list's watch of its file).
    virtual void wake_on(int) {}
    // Throws away every key that is already waiting.
    virtual void discard_pending_keys() = 0;
    virtual void bell() = 0;
    // The clock of the header and of every time stamp the kit makes.
    virtual std::time_t now() = 0;
    // Milliseconds of a clock that only goes forward, for how long work has run.
    virtual std::int64_t monotonic_ms();
    // Releases the terminal (idempotent).
    virtual void shut_down() {}
    // True when the terminal is to be drawn without colours (NO_COLOR): the kit then picks its
    // monochrome colour sets.
    virtual bool monochrome() const { return false; }
    // Mouse reports from the terminal, on only while a dialog takes a click: with them on, the
    // terminal's own text selection (to copy a halt message, say) does not work.
    virtual void set_mouse_reporting(bool) {}
    // True while the terminal is smaller than the screen: it shows a notice in place of the
    // screen, and the kit takes no key but the exit question's.
    virtual bool too_small() const { return false; }
};

}  // namespace vigilor::ui
