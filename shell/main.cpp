// The Vigilor console: starts the interface kit on the terminal, runs the main menu, and ends
// with status 0 after the exit question (or Alt+F10), 1 when the kit cannot start, and 129,
// as after a hangup, when the terminal can no longer be read. --check ends with 0, 1 or 2.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "files/console_files.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "ui/term/ncurses_backend.h"

int main(int argc, char** argv) {
    // Answered before the terminal is touched, so they work in a pipe or over a dumb line.
    if (auto answer = vigilor::shell::command_line_answer(
            std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc))) {
        bool written = std::fputs(answer->text.c_str(), stdout) >= 0;
        if (std::fflush(stdout) == 0 && written) return answer->status;
        std::fprintf(stderr, "vigilor: standard output: write failed\n");
        return 1;
    }
    // The terminal's character set for drawing; every date text stays in the C locale.
    std::setlocale(LC_CTYPE, "");
    std::string error;
    auto backend = vigilor::ui::NcursesBackend::start(error);
    if (!backend) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int status = 0;
    try {
        vigilor::ui::Kit kit(*backend, vigilor::shell::console_identity(),
                             std::string(vigilor::files::help_file_name));
        vigilor::shell::run_console(kit);
    } catch (const vigilor::ui::TerminalLost&) {
        // The terminal could not be read: every screen has unwound, nothing was saved, and a
        // script can tell this end from the user's.
        status = vigilor::ui::terminal_lost_status;
    } catch (const vigilor::ui::ExitRequest&) {
        // Alt+F10 and Yes: every screen has unwound, nothing was saved on the way.
    }
    backend->shut_down();
    return status;
}
