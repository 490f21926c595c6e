// vigilor-report screen: a saved screen of an entry as UTF-8 text.
#include <memory>
#include <ostream>

#include "cli/command.h"
#include "cli/entry_list.h"
#include "cli/json_members.h"
#include "cli/screen_dump.h"
#include "history/history_file.h"
#include "platform/cp437.h"

namespace vigilor::cli {

namespace {

struct ScreenSettings {
    std::string index;
    EntryQuery query;
    std::string screen_name;
    bool list = false;
    bool ansi = false;
    const CLI::Option* name_option = nullptr;  // given, even as "" (which every name begins with)

    bool name_given() const { return name_option != nullptr && name_option->count() > 0; }
};

// Whether `name` begins with `start`, letter case a-z ignored.
bool starts_with_name(std::string_view name, std::string_view start) {
    return name.size() >= start.size() &&
           history::screen_name_matches(name.substr(0, start.size()), start);
}

// What --name found among an entry's screens: the first of that exact name, else the first
// whose name begins with it when every such screen has the same name; `starting` holds the
// different names that begin with it (more than one: it names no single screen).
struct NameSearch {
    std::string wanted;  // CP437
    bool exact = false;
    bool found = false;
    history::SavedScreen screen;
    std::vector<std::string> starting;

    // Takes the next screen; false once the search is done.
    bool take(const history::SavedScreen& s) {
        if (history::screen_name_matches(s.screen_name, wanted)) {
            screen = s;
            found = exact = true;
            return false;
        }
        if (!starts_with_name(s.screen_name, wanted)) return true;
        bool known = false;
        for (const auto& name : starting)
            known = known || history::screen_name_matches(name, s.screen_name);
        if (known) return true;
        starting.push_back(s.screen_name);
        if (starting.size() == 1) screen = s, found = true;
        return true;
    }
};

// The history open at the entry whose screens are shown, and the name it is known by.
struct OpenEntry {
    std::string history;
    std::int64_t index = 0;
    HistoryScan scan;
};

// The newest entry the query chooses, read again at its record through the source the query
// walked, so that a file put in the place of the one queried is not read; or nothing with
// `status` set.
std::optional<OpenEntry> open_chosen_entry(Run& run, const ScreenSettings& s, int& status) {
    if (!compile_grep(run, s.query.selection, status)) return std::nullopt;
    auto dates = read_dates(run, s.query.selection.period, status);
    if (!dates) return std::nullopt;
    auto walk = open_sources(run, *dates, status);
    if (!walk) return std::nullopt;
    auto keys = choose_matching_entries(run, *walk, s.query, 1, status);
    if (!keys) return std::nullopt;
    const ListedKey& key = keys->front();
    const Source& source = walk->sources[key.file];
    auto scan = source.open();
    HistoryEntry entry;
    const int error =
        scan ? scan.value.entry_at(key.offset, key.index, entry, history::no_texts) : scan.error;
    if (error) {
        status = run.file_error(source.name, read_error_text(error));
        return std::nullopt;
    }
    return OpenEntry{source.name, key.index, std::move(scan.value)};
}

// Entry `index` of the history, or nothing with `status` set.
std::optional<OpenEntry> open_entry(const Run& run, std::int64_t index, int& status) {
    const std::string& history = run.common.history;
    auto path = history_host_path(history);
    if (!path) {
        status = run.file_error(history, unmapped_volume_reason(history));
        return std::nullopt;
    }
    auto scan = HistoryScan::open(*path);
    if (!scan) {
        status = run.file_error(history, read_error_text(scan.error));
        return std::nullopt;
    }
    std::int64_t held = 0;
    const int error = scan.value.each(
        [&](const HistoryEntry& e) {
            held = e.index + 1;
            return e.index < index;
        },
        history::no_texts);
    if (error || held <= index) {
        status =
            run.file_error(history, error ? read_error_text(error)
                                          : "no entry " + std::to_string(index) +
                                                " (the file holds " + std::to_string(held) + ")");
        return std::nullopt;
    }
    return OpenEntry{history, index, std::move(scan.value)};
}

int run_screen(Run& run, const ScreenSettings& s) {
    const std::string option = first_query_option(s.query, true);
    if (!s.index.empty() && !option.empty())
        return run.usage("INDEX cannot be used with " + option);
    if (s.index.empty() && option.empty())
        return run.usage("screen needs INDEX, or query options to choose the entry");
    if (s.list && s.name_given()) return run.usage("--list cannot be used with --name");
    int status = exit_success;
    std::optional<OpenEntry> opened;
    if (s.index.empty()) {
        opened = open_chosen_entry(run, s, status);
    } else {
        auto index = parse_entry_index(s.index);
        if (!index) return run.usage("INDEX: \"" + s.index + "\" is not an entry index (from 0)");
        opened = open_entry(run, *index, status);
    }
    if (!opened) return status;
    const std::string& history = opened->history;
    HistoryScan& scan = opened->scan;
    const std::string entry = "entry " + std::to_string(opened->index);
    if (s.list) {
        std::vector<std::string> names;
        const int error = scan.screen_names(names);
        std::string text;
        for (const auto& name : names) {
            append_utf8_of(text, name);
            text += '\n';
        }
        run.out << text;
        if (error) return run.file_error(history, read_error_text(error));
        return exit_success;
    }
    NameSearch search;
    search.wanted = platform::utf8_to_cp437(s.screen_name);
    bool found = false;
    long long n = 0;
    if (!s.name_given()) {
        found = (n = scan.read_screen(search.screen)) > 0;
    } else {
        history::SavedScreen screen;
        while ((n = scan.read_screen(screen)) > 0 && search.take(screen)) {
        }
        found = search.found;
    }
    if (n < 0) return run.file_error(history, read_error_text(static_cast<int>(-n)));
    if (!found) {
        std::string what =
            !s.name_given() ? "no saved screen" : "no saved screen named \"" + s.screen_name + "\"";
        return run.file_error(history, entry + " has " + what);
    }
    if (!search.exact && search.starting.size() > 1) {
        std::string text = "vigilor-report: --name \"" + s.screen_name + "\" names " +
                           std::to_string(search.starting.size()) + " screens of " + entry +
                           "; give more of the name:\n";
        for (const auto& name : search.starting) {
            text += "  ";
            append_utf8_of(text, name);
            text += '\n';
        }
        run.err << text;
        return exit_usage_error;
    }
    run.out << dump_screen(search.screen.screen_image, s.ansi);
    return exit_success;
}

}  // namespace

Command add_screen_command(CLI::App& app) {
    auto s = std::make_shared<ScreenSettings>();
    auto* screen = app.add_subcommand("screen", "a saved screen of an entry as UTF-8 text");
    screen
        ->add_option("INDEX", s->index,
                     "entry index, from 0 (or choose the newest entry with "
                     "the query options)")
        ->type_name("INDEX");
    add_dates(*screen, s->query.selection.period);
    add_query_options(*screen, s->query);
    s->name_option =
        screen
            ->add_option("--name", s->screen_name,
                         "the first screen of this name, or else the one whose name begins so "
                         "(letter case ignored); default the first")
            ->type_name("NAME");
    screen->add_flag("--list", s->list, "only the names of the entry's saved screens, one a line");
    screen->add_flag("--ansi", s->ansi, "colours of the attribute bytes as ANSI sequences");
    return Command{screen, true, [s](Run& run) { return run_screen(run, *s); }};
}

}  // namespace vigilor::cli
