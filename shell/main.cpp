// The Vigilor console: starts the interface kit on the terminal, runs the main menu, and ends
// with status 0 after the exit question (or Alt+F10), 1 when the kit cannot start.
#include <clocale>
#include <cstdio>
#include <string>

#include "shell/console.h"
#include "ui/ncurses_backend.h"

int main() {
    // The terminal's character set for drawing; every date text stays in the C locale.
    std::setlocale(LC_CTYPE, "");
    std::string error;
    auto backend = vigilor::ui::NcursesBackend::start(error);
    if (!backend) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    try {
        vigilor::ui::Kit kit(*backend, vigilor::shell::console_identity(), "VIGILOR.HLP");
        vigilor::shell::run_console(kit);
    } catch (const vigilor::ui::ExitRequest&) {
        // Alt+F10 and Yes: every screen has unwound, nothing was saved on the way.
    }
    backend->shut_down();
    return 0;
}
