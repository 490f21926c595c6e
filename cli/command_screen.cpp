// vigilor-report screen: a saved screen of an entry as UTF-8 text.
#include <memory>
#include <ostream>

#include "cli/command.h"
#include "cli/entry_list.h"
#include "cli/screen_dump.h"
#include "history/history_file.h"
#include "platform/cp437.h"

namespace vigilor::cli {

namespace {

struct ScreenSettings {
    std::string index;
    std::string screen_name;
    bool ansi = false;
};

int run_screen(Run& run, const ScreenSettings& s) {
    auto index = parse_entry_index(s.index);
    if (!index) return run.usage("INDEX: \"" + s.index + "\" is not an entry index (from 0)");
    const std::string& history = run.common.history;
    auto path = history_host_path(history);
    if (!path) return run.file_error(history, unmapped_volume_reason(history));
    auto reader = history::HistoryReader::open_file(*path);
    if (!reader) return run.file_error(history, read_error_text(reader.error));
    if (!reader.value.walk_to(*index)) {
        if (int e = reader.value.error()) return run.file_error(history, read_error_text(e));
        std::int64_t held = reader.value.current_index() + 1;
        return run.file_error(history, "no entry " + std::to_string(*index) + " (the file " +
                                           "holds " + std::to_string(held) + ")");
    }
    history::SavedScreen screen;
    bool found = s.screen_name.empty()
                     ? reader.value.read_screen(screen) > 0
                     : reader.value.find_screen(platform::utf8_to_cp437(s.screen_name), screen);
    if (!found) {
        if (int e = reader.value.error()) return run.file_error(history, read_error_text(e));
        std::string what = s.screen_name.empty()
                               ? "no saved screen"
                               : "no saved screen named \"" + s.screen_name + "\"";
        return run.file_error(history, "entry " + std::to_string(*index) + " has " + what);
    }
    run.out << dump_screen(screen.screen_image, s.ansi);
    return exit_success;
}

}  // namespace

Command add_screen_command(CLI::App& app) {
    auto s = std::make_shared<ScreenSettings>();
    auto* screen = app.add_subcommand("screen", "a saved screen of an entry as UTF-8 text");
    screen->add_option("INDEX", s->index, "entry index, from 0")->required()->type_name("INDEX");
    screen
        ->add_option("--name", s->screen_name,
                     "the first screen of this name (letter case ignored); default the first")
        ->type_name("NAME");
    screen->add_flag("--ansi", s->ansi, "colours of the attribute bytes as ANSI sequences");
    return Command{screen, true, [s](Run& run) { return run_screen(run, *s); }};
}

}  // namespace vigilor::cli
