/*
 * Turns a command line into one run of one command and its exit status. run_vigilor_report
 * declares the common options, lets the commands add themselves to the same CLI11 app, parses,
 * settles which history files to read and runs the parsed command. CommonOptions is the shared
 * state: the parser fills it and gather_histories completes it. Both steps return an optional
 * status: a value ends the run at once, nothing lets it go on.
 */
#include "cli/app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>

#include "cli/command.h"
#include "cli/history_set.h"
#include "platform/product.h"

namespace vigilor::cli {

const char* const usage_text =
    "usage: vigilor-report [--history PATH]... [--histories DIR [--skip-unreadable]] [--now DATE]\n"
    "                      COMMAND [OPTIONS]\n"
    "  vigilor-report list [--since DATE] [--until DATE] [--server NAME]... [-g PATTERN]\n"
    "                      [--case-sensitive] [-r] [-n [N]] [-f] [--no-legend] [--count]\n"
    "                      [--format text|csv|json|jsonl] [--output FILE|-] [--group ID]...\n"
    "  vigilor-report groups [--since DATE] [--until DATE] [--server NAME]... [-g PATTERN]\n"
    "                      [--case-sensitive] [--sort count|last|first|cost] [-r] [-n [N]]\n"
    "                      [--no-legend] [--count] [--cost [--site DIR]]\n"
    "                      [--format text|csv|json|jsonl] [--output FILE|-]\n"
    "  vigilor-report report --option technical|cost|both\n"
    "                      (--entries LIST | [--since DATE] [--until DATE] [--server NAME]...\n"
    "                      [-g PATTERN] [--case-sensitive] [--group ID]... [-n [N]])\n"
    "                      [--output FILE|-|LPT1] [--site DIR] [--encoding cp437|utf8]\n"
    "                      [--eol crlf|lf] [--skip-missing]\n"
    "  vigilor-report availability [--since DATE] [--until DATE] [--format text|csv|json]\n"
    "                      [--by month|week|day] [--slo PERCENT] [--business-hours]\n"
    "                      [--cost] [--site DIR] [--output FILE|-]\n"
    "  vigilor-report screen (INDEX | [--since DATE] [--until DATE] [--server NAME]...\n"
    "                      [-g PATTERN] [--case-sensitive] [--group ID]...)\n"
    "                      [--name NAME | --list] [--ansi]\n"
    "  vigilor-report metrics [--since DATE] [--site DIR] [--output FILE|-]\n"
    "  vigilor-report info [--since DATE] [--until DATE] [--server NAME]... [-g PATTERN]\n"
    "                      [--case-sensitive] [--group ID]... [-n [N]] [--entries LIST]\n"
    "                      [--format text|json] [--output FILE|-]\n"
    "  vigilor-report --help | --version\n"
    "DATE is YYYY-MM-DD[THH:MM[:SS]] (or \"YYYY-MM-DD HH:MM\"), YYYY-MM, today, yesterday,\n"
    "now, -7d, -12h or -30min, in local time; LIST is like 0,3,5-9. report and screen take\n"
    "one history file.\n";

namespace {

constexpr const char* program = "vigilor-report";

// The command names joined for a message: "a, b and c" (`last` "or" for "a, b or c").
std::string joined(const std::vector<Command>& commands, const char* last) {
    std::string text;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // The last name gets the word in last instead of a comma; a single name stands alone.
        if (i > 0) text += i + 1 == commands.size() ? std::string(" ") + last + " " : ", ";
        text += commands[i].app->get_name();
    }
    return text;
}

// What stood where the command should: an unknown word, or nothing.
std::string missing_command(const std::vector<std::string>& args,
                            const std::vector<Command>& commands) {
    // Finds the first argument that is neither an option nor an option's value. The three options
    // named here have their value in the next argument, so it is stepped over; otherwise --now
    // today lst would report "today" instead of "lst". An option that ends the arguments moves i
    // past the end, which just stops the loop. A new common option with a value has to be named
    // here too.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--history" || args[i] == "--histories" || args[i] == "--now") {
            ++i;
        } else if (args[i].empty() || args[i][0] != '-') {
            return "unknown command \"" + args[i] + "\": the commands are " +
                   joined(commands, "and");
        }
    }
    return "a command is required: " + joined(commands, "or");
}

void add_common_options(CLI::App& app, CommonOptions& common) {
    // The common options may stand before or after the command.
    app.fallthrough();
    app.require_subcommand(1, 1);
    app.set_version_flag("--version", std::string(program) + " " + platform::product_version +
                                          "\n" + platform::copyright_line);
    // allow_extra_args(false) gives each --history one path; without it the option could take a
    // plain word after the path, such as the INDEX of screen, as another history. The help shows
    // common.history as it stands before parsing.
    app.add_option("--history", common.histories,
                   "history file: a DOS path through the volume mapping, or a host path; "
                   "list, groups, availability, metrics and info take it more than once (default " +
                       common.history + ")")
        ->type_name("PATH")
        ->allow_extra_args(false);
    app.add_option("--histories", common.histories_dir,
                   "every DIR/*/VIGILOR/ABEND.HST, one SYS volume per server (list, groups, "
                   "availability, metrics, info)")
        ->type_name("DIR");
    app.add_flag("--skip-unreadable", common.skip_unreadable,
                 "with --histories: a server whose history cannot be read is skipped (a line on "
                 "standard error says so) and the run still succeeds");
    app.add_option(
           "--now", common.now,
           "the clock of the run (default: the system clock, or " + std::string(now_variable) + ")")
        ->type_name("DATE");
}

// Parses the arguments; a status to return at once (help, version, a usage error) or nothing.
std::optional<int> parse(CLI::App& app, const std::vector<Command>& commands,
                         const std::vector<std::string>& args, Run& run) {
    // CLI11 skips the first element as the program's name, so one is put in front. The pointers
    // borrow from args, which outlives the parse.
    std::vector<const char*> argv = {program};
    for (const auto& a : args) argv.push_back(a.c_str());
    // Help and version arrive as exceptions derived from ParseError, so their handlers must stand
    // before the general one, or --help would end as a usage error.
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        run.out << app.help();
        return exit_success;
    } catch (const CLI::CallForAllHelp&) {
        run.out << app.help("", CLI::AppFormatMode::All);
        return exit_success;
    } catch (const CLI::CallForVersion& e) {
        run.out << e.what() << "\n";
        return exit_success;
    } catch (const CLI::ParseError& e) {
        // RequiredError is also raised for a required option missing from a command, so the
        // message is replaced only when no command was parsed.
        bool no_command = std::none_of(commands.begin(), commands.end(),
                                       [](const Command& c) { return c.app->parsed(); });
        std::string message = e.what();
        if (no_command && e.get_name() == "RequiredError")
            message = missing_command(args, commands);
        for (char& c : message)
            if (c == '\n') c = ' ';
        return run.usage(message);
    }
    return std::nullopt;
}

// The files of --histories after those of --history, or the default history.
std::optional<int> gather_histories(CommonOptions& common, Run& run) {
    if (!common.histories_dir.empty()) {
        auto found = histories_under(common.histories_dir);
        if (!found) return run.file_error(common.histories_dir, std::strerror(found.error));
        // A readable directory without a history is an error as well, rather than a reason to fall
        // back on the default.
        if (found.value.empty())
            return run.file_error(common.histories_dir, "holds no */VIGILOR/ABEND.HST");
        common.fleet = std::move(found.value);
    }
    // The default counts only when neither option gave a file. After this step at least one of the
    // two lists has an entry, which makes front() valid below. With --histories alone, history
    // becomes the first file of the fleet; with both options the first --history wins.
    if (common.histories.empty() && common.fleet.empty())
        common.histories.push_back(common.history);
    common.history =
        common.histories.empty() ? common.fleet.front().string() : common.histories.front();
    return std::nullopt;
}

}  // namespace

int run_vigilor_report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommonOptions common;
    Run run{out, err, common};
    CLI::App app("Reports and exports of the Vigilor ABEND history, without a terminal.", program);
    // Comes before the commands are added: a CLI11 subcommand inherits fallthrough from its parent
    // when it is created, and needs it to accept --now after the command name.
    add_common_options(app, common);
    const std::vector<Command> commands = {
        add_list_command(app),         add_groups_command(app), add_report_command(app),
        add_availability_command(app), add_screen_command(app), add_metrics_command(app),
        add_info_command(app),
    };
    if (auto done = parse(app, commands, args, run)) return *done;
    if (auto failed = gather_histories(common, run)) return *failed;
    for (const auto& command : commands) {
        if (!command.app->parsed()) continue;
        // Checked after gather_histories, so the files of --histories count as well: a directory
        // with a single server gives 0 + 1 and passes, two --history options give 2 and are
        // refused.
        if (command.one_history && common.histories.size() + common.fleet.size() > 1)
            return run.usage(command.app->get_name() +
                             " takes one history file, as the console's view does");
        return command.run(run);
    }
    return exit_usage_error;  // CLI11 requires one command
}

}  // namespace vigilor::cli
