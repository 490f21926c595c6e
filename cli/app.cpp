/*
 * Parses the vigilor-report command line with CLI11 into one Settings object and runs the one
 * command it names. list, availability and metrics share a path: start_walk reads the dates, opens
 * the histories and then the output, Walk::each hands the entries to the command's visitor, and
 * finish_walk reports a failure or commits the output. screen reads one entry through a
 * HistoryReader of its own, and report is passed on to run_report_command. Failures travel as exit
 * statuses: a helper that returns an empty optional has already written its message and set the
 * status, which the caller returns unchanged.
 */
#include "cli/app.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>

#include "cli/availability.h"
#include "cli/availability_output.h"
#include "cli/calendar.h"
#include "cli/entry_list.h"
#include "cli/history_scan.h"
#include "cli/history_set.h"
#include "cli/list_output.h"
#include "cli/list_query.h"
#include "cli/messages.h"
#include "cli/metrics.h"
#include "cli/output.h"
#include "cli/periods.h"
#include "cli/report_subcommand.h"
#include "cli/screen_dump.h"
#include "history/history_file.h"
#include "platform/cp437.h"
#include "platform/product.h"
#include "siteconfig/site_config.h"

namespace vigilor::cli {

// Kept by hand beside the CLI11 definitions in run_vigilor_report, so an option changed there
// needs its line changed here. --help does not print this text but the help CLI11 builds.
const char* const usage_text =
    "usage: vigilor-report [--history PATH]... [--histories DIR] [--now DATE] COMMAND [OPTIONS]\n"
    "  vigilor-report list [--since DATE] [--until DATE] [--server NAME]... [-g TEXT]\n"
    "                      [-r] [-n N] [--no-legend] [--count]\n"
    "                      [--format text|csv|json|jsonl] [--output FILE|-]\n"
    "  vigilor-report report --option technical|cost|both\n"
    "                      (--entries LIST | --since DATE --until DATE)\n"
    "                      [--output FILE|-|LPT1] [--site DIR] [--encoding cp437|utf8]\n"
    "                      [--eol crlf|lf]\n"
    "  vigilor-report availability [--since DATE] [--until DATE] [--format text|csv|json]\n"
    "                      [--by month|week|day] [--slo PERCENT] [--business-hours]\n"
    "                      [--site DIR] [--output FILE|-]\n"
    "  vigilor-report screen INDEX [--name NAME] [--ansi]\n"
    "  vigilor-report metrics [--since DATE] [--output FILE|-]\n"
    "  vigilor-report --help | --version\n"
    "DATE is YYYY-MM-DD[THH:MM[:SS]] (or \"YYYY-MM-DD HH:MM\"), YYYY-MM, today, yesterday,\n"
    "now, -7d, -12h or -30min, in local time; LIST is like 0,3,5-9. report and screen take\n"
    "one history file.\n";

namespace {

constexpr const char* program = "vigilor-report";

// CLI11 stores the parsed values straight into these fields, so the object must outlive the parse.
// Several commands bind the same field, such as since, format or output; that works because a run
// accepts exactly one command. The initial values are the defaults.
struct Settings {
    // The one history of report and screen; list, availability and metrics take every file of
    // `histories` (the --history options in their order, then those found under --histories).
    std::string history = "SYS:\\VIGILOR\\ABEND.HST";
    // Filled by the options and then, if still empty, with the default history, so it holds at
    // least one name when a command starts.
    std::vector<std::string> histories;
    std::string histories_dir;
    std::string now;
    std::string since, until;
    std::vector<std::string> servers;
    std::string grep;
    bool reverse = false;
    std::int64_t lines = -1;  // -1: every matching entry
    bool no_legend = false;
    bool count = false;
    std::string by;   // month, week or day: availability per period
    double slo = -1;  // percent; below 0: no target
    bool business_hours = false;
    std::string site = ".";  // where VIGILOR.CFG is read for the business hours
    std::string format = "text";
    std::string output = "-";
    ReportOptions report;
    std::string index;
    std::string screen_name;
    bool ansi = false;
};

// The streams of a run and its two kinds of failure.
struct Run {
    std::ostream& out;
    std::ostream& err;
    // Both kinds of failure write to err and give back the exit status, so a caller can return the
    // call itself.
    int usage(const std::string& message) { return usage_error(err, message); }
    int file_error(const std::string& name, const std::string& reason) {
        return cli::file_error(err, name, reason);
    }
};

// Seconds as std::time counts them. An empty since or until leaves that end of the period open;
// now is set whenever read_dates succeeds.
struct Dates {
    std::optional<std::int64_t> since, until;
    std::int64_t now = 0;
};

// The dates of the options and the clock; a usage error sets `status`. A date that is none of
// the forms gets one line naming the option and the forms, not the whole usage.
std::optional<Dates> read_dates(Run& run, const Settings& s, int& status) {
    Dates d;
    auto parse = [&](const char* option, const std::string& text, DayEdge edge, std::int64_t now,
                     std::optional<std::int64_t>& into) {
        // An empty text counts as an option not given: it succeeds and leaves the target unset.
        if (text.empty()) return true;
        into = parse_date_option(text, edge, now);
        if (into) return true;
        run.err << program << ": " << option << ": \"" << text << "\" is not a date; it takes "
                << date_forms << "\n";
        status = exit_usage_error;
        return false;
    };
    // The clock is taken from --now, else from the environment variable if it is set and not
    // empty, else from the system. now_option remembers which one supplied the text, so that a
    // message about a bad date names the right source.
    std::string now_text = s.now;
    const char* now_option = "--now";
    if (now_text.empty()) {
        const char* env = std::getenv(now_variable);
        if (env && *env) now_text = env, now_option = now_variable;
    }
    std::optional<std::int64_t> now;
    if (!parse(now_option, now_text, DayEdge::start, std::time(nullptr), now)) return std::nullopt;
    d.now = now ? *now : static_cast<std::int64_t>(std::time(nullptr));
    // These come after the clock because relative dates count from d.now: with --now 2024-03-10, a
    // --since of -7d counts back from that day and not from today. The end edge lets --until take
    // in the whole of a day given without a time.
    if (!parse("--since", s.since, DayEdge::start, d.now, d.since) ||
        !parse("--until", s.until, DayEdge::end, d.now, d.until))
        return std::nullopt;
    // Equal bounds are accepted; only a start later than the end is a usage error.
    if (d.since && d.until && *d.since > *d.until) {
        status = run.usage("--since " + s.since + " is after --until " + s.until);
        return std::nullopt;
    }
    return d;
}

// The host path of the history file, or the message of a volume that is not mapped.
std::optional<std::filesystem::path> history_path(Run& run, const Settings& s, int& status) {
    auto path = history_host_path(s.history);
    if (!path) status = run.file_error(s.history, unmapped_volume_reason(s.history));
    return path;
}

// A name that is not listed falls back to text. The IsMember checks of the options have already
// refused unknown names, and only list accepts jsonl.
OutputFormat format_of(const std::string& name) {
    if (name == "csv") return OutputFormat::csv;
    if (name == "json") return OutputFormat::json;
    if (name == "jsonl") return OutputFormat::jsonl;
    return OutputFormat::text;
}

// The history walk of a command that writes what it finds: every file opened first, so that a
// history that cannot be read writes nothing, then the output, then the walks.
struct Source {
    std::string name;  // as the command line or the --histories search gave it
    HistoryScan scan;
};
// The position in sources is the file number handed to the visitors, and the commands use it to
// index their names and tallies, so the order must not change once the walk has started.
struct Walk {
    Dates dates;
    std::vector<Source> sources;
    std::unique_ptr<CommandOutput> output;
    std::string failed;  // the file whose read failed
    // Walks every file in order until one fails; 0 or that read's errno.
    int each(const std::function<bool(std::size_t, const HistoryEntry&)>& visit) {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            // The visitor's answer is passed through to HistoryScan::each. A read error ends the
            // whole walk, and later files are not opened to the visitor.
            int error = sources[i].scan.each([&](const HistoryEntry& e) { return visit(i, e); });
            if (error) {
                failed = sources[i].name;
                return error;
            }
        }
        return 0;
    }
};
std::optional<Walk> start_walk(Run& run, const Settings& s, int& status) {
    // The dates are checked before a file is touched, and the output is opened last, so a bad date
    // or an unreadable history leaves the output alone.
    auto dates = read_dates(run, s, status);
    if (!dates) return std::nullopt;
    Walk walk{*dates, {}, nullptr, {}};
    OutputFiles files;
    for (const auto& name : s.histories) {
        auto path = history_host_path(name);
        if (!path) {
            status = run.file_error(name, unmapped_volume_reason(name));
            return std::nullopt;
        }
        auto scan = HistoryScan::open(*path);
        if (!scan) {
            status = run.file_error(name, read_error_text(scan.error));
            return std::nullopt;
        }
        // The scan is moved into the walk, in the order of s.histories, under the name the user
        // gave, which messages and rows show instead of the host path.
        walk.sources.push_back(Source{name, std::move(scan.value)});
        files.read.push_back(*path);
    }
    std::string reason;
    // Guarded because front() of an empty vector is undefined.
    if (!s.histories.empty()) files.console.history = s.histories.front();
    walk.output = CommandOutput::open(s.output, run.out, files, reason);
    if (!walk.output) {
        status = run.file_error(s.output, reason);
        return std::nullopt;
    }
    return walk;
}

// The end of a walk: a failed read or write, or the output made final. A write that failed on
// the caller's stream is left to the caller, which knows what the stream is (a closed pipe is
// no news to whoever closed it).
int finish_walk(Run& run, const Settings& s, Walk& walk, int read_error) {
    // The checks run from write error to read error to commit. Each failure returns before commit,
    // so a partly written result is not made final.
    CommandOutput& output = *walk.output;
    int write_error = stream_error(output.stream());
    if (write_error && !output.to_file()) return exit_file_error;
    if (write_error) return run.file_error(s.output, std::strerror(write_error));
    if (read_error) return run.file_error(walk.failed, read_error_text(read_error));
    std::string reason;
    // commit answers true when it fails and then explains itself in reason. For a stream that is
    // not a file the status alone is returned, as for a failed write.
    if (output.commit(reason))
        return output.to_file() ? run.file_error(s.output, reason) : exit_file_error;
    return exit_success;
}

int run_list(Run& run, const Settings& s) {
    int status = exit_success;
    auto walk = start_walk(run, s, status);
    if (!walk) return status;
    ListQuery query;
    query.since = walk->dates.since;
    query.until = walk->dates.until;
    query.servers = s.servers;
    query.grep = s.grep;
    query.reverse = s.reverse;
    // Left unset, the limit means every match; -n 0 is a real limit of no rows, which is why the
    // default is -1 and not 0.
    if (s.lines >= 0) query.lines = s.lines;
    const ListMatcher matcher(query);
    const std::size_t files = walk->sources.size();
    ListLayout layout;
    layout.legend = !s.no_legend;
    layout.with_file = files > 1;
    // The column is as wide as the longest name, known before the first row because all files are
    // already open.
    for (const auto& source : walk->sources)
        layout.file_width = std::max(layout.file_width, source.name.size());

    std::ostream& out = walk->output->stream();
    ListWriter writer(out, format_of(s.format), layout);
    // When the query allows it, rows go out as the walk meets them and nothing is held in memory;
    // otherwise they are collected in selection and written after the walk. The same flag decides
    // both halves, so a row is written once.
    const bool as_walked = ListSelection::streams(query, files);
    ListSelection selection(query, files);
    std::int64_t matched = 0;
    // The heading has to come before the walk, since streamed rows follow it at once. --count
    // writes neither heading nor ending.
    if (!s.count) writer.begin();
    int read_error = walk->each([&](std::size_t file, const HistoryEntry& e) {
        if (!matcher.matches(e)) return true;
        ++matched;
        if (s.count) return true;
        if (!as_walked) {
            selection.add(file, e);
            return true;
        }
        writer.row(e, walk->sources[file].name);
        // A failed stream answers false, as further rows could not be written; finish_walk then
        // finds the error on the stream.
        return static_cast<bool>(out);
    });
    // After a read error neither the collected rows nor the ending are written; finish_walk names
    // the file that failed.
    if (!read_error) {
        if (s.count) {
            // The count honours -n: 12 matches with -n 5 print 5, and 3 matches print 3.
            out << (query.lines ? std::min(matched, *query.lines) : matched) << "\n";
        } else {
            for (const auto& listed : selection.finish())
                writer.row(listed.entry, walk->sources[listed.file].name);
            writer.end();
        }
    }
    return finish_walk(run, s, *walk, read_error);
}

int run_availability(Run& run, const Settings& s) {
    int status = exit_success;
    AvailabilityStyle style;
    if (s.slo >= 0) style.slo_percent = s.slo;
    style.business_hours = s.business_hours;
    siteconfig::SiteConfig site;
    // Read before start_walk, so a missing or bad configuration is reported before the histories
    // and the output are opened.
    if (s.business_hours) {
        auto config = std::filesystem::path(s.site.empty() ? "." : s.site) /
                      siteconfig::site_config_file_name;
        if (auto read = siteconfig::read_site_config(config, site); !read)
            return run.file_error(config.string(), read_error_text(read.error));
    }
    auto walk = start_walk(run, s, status);
    if (!walk) return status;
    const Dates& d = walk->dates;
    // With several files each server is one server of one file, and says which.
    const bool several = walk->sources.size() > 1;
    std::vector<AvailabilityReport> reports;
    int read_error = 0;
    // With neither periods nor business hours the figures can be added up during the walk, without
    // keeping the entries.
    if (s.by.empty() && !s.business_hours) {
        AvailabilityTally tally(d.since, d.until, d.now);
        read_error = walk->each([&](std::size_t file, const HistoryEntry& e) {
            tally.add(e, several ? walk->sources[file].name : std::string());
            return true;
        });
        reports.push_back(tally.finish());
    } else {
        // The periods and business hours start at the first ABEND when --since is not given,
        // which only the end of the walk knows: what the figures read of each entry is kept.
        std::vector<ListedEntry> kept;
        read_error = walk->each([&](std::size_t file, const HistoryEntry& e) {
            // Only these fields are copied, to keep memory small over long histories; the others
            // stay at their defaults. A figure that needs another field of the entry must have it
            // copied here too.
            ListedEntry slim;
            slim.file = file;
            slim.entry.index = e.index;
            slim.entry.record.server_name = e.record.server_name;
            slim.entry.record.abend_time = e.record.abend_time;
            slim.entry.record.restore_time = e.record.restore_time;
            kept.push_back(std::move(slim));
            return true;
        });
        // Left empty for a single file. Otherwise names[i] belongs to the entries whose file is i,
        // because both follow the order of sources.
        std::vector<std::string> names;
        if (several)
            for (const auto& source : walk->sources) names.push_back(source.name);
        // A null site asks for figures over the whole time instead of the business hours.
        reports = availability_by_period(kept, names, d.since, d.until, d.now, period_unit_of(s.by),
                                         s.business_hours ? &site : nullptr);
    }
    if (!read_error) {
        std::ostream& out = walk->output->stream();
        // Without --by there is one block to show, taken from the front of reports, also when
        // business hours sent the entries through availability_by_period.
        if (s.by.empty())
            out << format_availability(reports.front(), format_of(s.format), style);
        else
            out << format_availability_periods(reports, s.by.c_str(), format_of(s.format), style);
    }
    // The target is judged after the output is final, so a missed target still delivers the
    // figures, and a read or write failure takes precedence over it.
    int done = finish_walk(run, s, *walk, read_error);
    if (done != exit_success || !style.slo_percent) return done;
    for (const auto& r : reports) {
        // The total and each server of every period must meet the target; the first miss decides
        // the exit status.
        if (meets_slo(r.total.availability, *style.slo_percent) == false) return exit_slo_missed;
        for (const auto& f : r.servers)
            if (meets_slo(f.availability, *style.slo_percent) == false) return exit_slo_missed;
    }
    return exit_success;
}

int run_screen(Run& run, const Settings& s) {
    // The index is checked first, so a mistyped one is a usage error even when the history could
    // not be read.
    auto index = parse_entry_index(s.index);
    if (!index) return run.usage("INDEX: \"" + s.index + "\" is not an entry index (from 0)");
    int status = exit_success;
    auto path = history_path(run, s, status);
    if (!path) return status;
    // A path that special_file_error refuses is not opened. Its code is wrapped as a failed
    // result, so both kinds of failure go through the one check below.
    int special = special_file_error(*path);
    auto reader = special ? platform::Result<history::HistoryReader>::failure(special)
                          : history::HistoryReader::open_file(*path);
    if (!reader) return run.file_error(s.history, read_error_text(reader.error));
    // walk_to fails both for a read error and for an index past the end; error() tells them apart.
    // Indexes start at 0, so a walk that stopped at entry 9 reports that the file holds 10.
    if (!reader.value.walk_to(*index)) {
        if (int e = reader.value.error()) return run.file_error(s.history, read_error_text(e));
        std::int64_t held = reader.value.current_index() + 1;
        return run.file_error(s.history, "no entry " + std::to_string(*index) + " (the file " +
                                             "holds " + std::to_string(held) + ")");
    }
    history::SavedScreen screen;
    // Without --name the next screen read after the walk is the entry's first. A name is converted
    // from the UTF-8 of the command line to code page 437 before it is compared.
    bool found = s.screen_name.empty()
                     ? reader.value.read_screen(screen) > 0
                     : reader.value.find_screen(platform::utf8_to_cp437(s.screen_name), screen);
    if (!found) {
        if (int e = reader.value.error()) return run.file_error(s.history, read_error_text(e));
        std::string what = s.screen_name.empty()
                               ? "no saved screen"
                               : "no saved screen named \"" + s.screen_name + "\"";
        return run.file_error(s.history, "entry " + std::to_string(*index) + " has " + what);
    }
    run.out << dump_screen(screen.screen_image, s.ansi);
    return exit_success;
}

// The settings are taken by value because the default window is filled in here. It cannot be the
// field's initial value, since for the other commands an empty since means no lower bound.
int run_metrics(Run& run, Settings s) {
    if (s.since.empty()) s.since = "-30d";
    int status = exit_success;
    auto walk = start_walk(run, s, status);
    if (!walk) return status;
    std::vector<MetricsTally> tallies;
    // since is set here in every case, as its text is not empty and start_walk succeeded, so it
    // can be dereferenced. One tally per file, in the order of sources, lets the visitor index by
    // file number.
    for (const auto& source : walk->sources)
        tallies.emplace_back(source.name, *walk->dates.since, walk->dates.now);
    int read_error = walk->each([&](std::size_t file, const HistoryEntry& e) {
        tallies[file].add(e);
        return true;
    });
    // The text is produced after all files were read, so a read error writes no metrics at all.
    if (!read_error) walk->output->stream() << format_metrics(tallies);
    return finish_walk(run, s, *walk, read_error);
}

// What stood where the command should: an unknown word, or nothing.
std::string missing_command(const std::vector<std::string>& args) {
    // The word after one of these options is its value and is skipped: in "--now today lst" the
    // unknown command is lst, not today. The form --now=today is one word starting with '-' and is
    // passed over like a flag.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--history" || args[i] == "--histories" || args[i] == "--now") {
            ++i;
        } else if (args[i].empty() || args[i][0] != '-') {
            return "unknown command \"" + args[i] +
                   "\": the commands are list, report, availability, screen and metrics";
        }
    }
    return "a command is required: list, report, availability, screen or metrics";
}

// Shared by list, report and availability. metrics defines its own --since, with another default,
// and takes no --until.
void add_dates(CLI::App& command, Settings& s) {
    command.add_option("--since", s.since, "first day or second of the period (local time)")
        ->type_name("DATE");
    command.add_option("--until", s.until, "last day or second of the period (local time)")
        ->type_name("DATE");
}

void add_output(CLI::App& command, Settings& s) {
    command
        .add_option("--output", s.output,
                    "a file, replaced whole when the command succeeds; - for standard output")
        ->type_name("FILE")
        ->capture_default_str();
}

}  // namespace

// args holds the words after the program name; the result is the exit status of the process.
int run_vigilor_report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Run run{out, err};
    Settings s;
    CLI::App app("Reports and exports of the Vigilor ABEND history, without a terminal.", program);
    // The common options may stand before or after the command.
    app.fallthrough();
    // Exactly one command: the dispatch at the end relies on it, treating whatever is not one of
    // the four commands tested there as report.
    app.require_subcommand(1, 1);
    app.set_version_flag("--version", std::string(program) + " " + platform::product_version +
                                          "\n" + platform::copyright_line);
    // Each --history takes one value. As the target is a vector, CLI11 would otherwise go on
    // collecting words, and in "--history a.hst list" the command would be taken as a second path.
    app.add_option("--history", s.histories,
                   "history file: a DOS path through the volume mapping, or a host path; "
                   "list, availability and metrics take it more than once (default " +
                       s.history + ")")
        ->type_name("PATH")
        ->allow_extra_args(false);
    app.add_option("--histories", s.histories_dir,
                   "every DIR/*/VIGILOR/ABEND.HST, one SYS volume per server (list, "
                   "availability, metrics)")
        ->type_name("DIR");
    app.add_option(
           "--now", s.now,
           "the clock of the run (default: the system clock, or " + std::string(now_variable) + ")")
        ->type_name("DATE");

    auto* list = app.add_subcommand("list", "one row per ABEND");
    add_dates(*list, s);
    list->add_option("--server", s.servers, "only the ABENDs of this server (may be repeated)")
        ->type_name("NAME")
        ->allow_extra_args(false);
    list->add_flag("-r,--reverse", s.reverse, "newest first");
    // Negative numbers are refused, so -1 in lines can only mean that the option was not given;
    // the range check of --slo does the same for its -1.
    list->add_option("-n,--lines", s.lines,
                     "only the N newest matching entries, shown in the chosen order")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    list->add_option("-g,--grep", s.grep,
                     "only the entries whose server name, reason or process holds TEXT "
                     "(letter case ignored)")
        ->type_name("TEXT");
    list->add_flag("--no-legend", s.no_legend, "text and CSV without the heading line");
    list->add_flag("--count", s.count, "only the number of matching entries");
    list->add_option("--format", s.format, "output format")
        ->check(CLI::IsMember({"text", "csv", "json", "jsonl"}))
        ->capture_default_str();
    add_output(*list, s);

    auto* report = app.add_subcommand("report", "the console's report of the chosen entries");
    add_report_options(*report, s.report);
    add_dates(*report, s);

    auto* availability =
        app.add_subcommand("availability", "availability, MTTR and MTBF per server and in total");
    add_dates(*availability, s);
    availability->add_option("--format", s.format, "output format")
        ->check(CLI::IsMember({"text", "csv", "json"}))
        ->capture_default_str();
    availability
        ->add_option("--by", s.by,
                     "one block per month, week (from Monday) or day, cut at local midnight")
        ->type_name("UNIT")
        ->check(CLI::IsMember({"month", "week", "day"}));
    availability
        ->add_option("--slo", s.slo,
                     "target availability in percent: each figure met or missed, exit status 3 "
                     "when any missed")
        ->type_name("PERCENT")
        ->check(CLI::Range(0.0, 100.0));
    availability->add_flag(
        "--business-hours", s.business_hours,
        "availability within the peak business hours and days of VIGILOR.CFG only");
    availability
        ->add_option("--site", s.site, "the directory of VIGILOR.CFG (default: the current one)")
        ->type_name("DIR")
        ->capture_default_str();
    add_output(*availability, s);

    auto* screen = app.add_subcommand("screen", "a saved screen of an entry as UTF-8 text");
    // Taken as text so that run_screen can parse it and quote the user's own words in the message.
    screen->add_option("INDEX", s.index, "entry index, from 0")->required()->type_name("INDEX");
    screen
        ->add_option("--name", s.screen_name,
                     "the first screen of this name (letter case ignored); default the first")
        ->type_name("NAME");
    screen->add_flag("--ansi", s.ansi, "colours of the attribute bytes as ANSI sequences");

    auto* metrics = app.add_subcommand(
        "metrics", "Prometheus text format for node_exporter's textfile collector or a scraper");
    metrics
        ->add_option("--since", s.since,
                     "start of the window of the availability, MTTR and MTBF gauges (default -30d)")
        ->type_name("DATE");
    add_output(*metrics, s);

    // CLI11 expects the program name first, as in main. The pointers refer to the strings in args,
    // which must stay unchanged until the parse is over.
    std::vector<const char*> argv = {program};
    for (const auto& a : args) argv.push_back(a.c_str());
    // The help and version requests arrive as exceptions derived from ParseError, so their
    // handlers must stand before the general one, which would turn them into usage errors.
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return exit_success;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return exit_success;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return exit_success;
    } catch (const CLI::ParseError& e) {
        // RequiredError also arises when screen lacks its INDEX. Only when no command was
        // recognised is CLI11's message replaced by one that names the unknown word or lists the
        // commands.
        bool no_command = !list->parsed() && !report->parsed() && !availability->parsed() &&
                          !screen->parsed() && !metrics->parsed();
        std::string message = e.what();
        if (no_command && e.get_name() == "RequiredError") message = missing_command(args);
        // Line breaks become spaces, to keep the message on one line.
        for (char& c : message)
            if (c == '\n') c = ' ';
        return run.usage(message);
    }

    // The files found are added after those of --history. A directory that holds none is an error,
    // so the run does not fall back to the default history unnoticed.
    if (!s.histories_dir.empty()) {
        auto found = histories_under(s.histories_dir);
        if (!found) return run.file_error(s.histories_dir, std::strerror(found.error));
        if (found.value.empty())
            return run.file_error(s.histories_dir, "holds no */VIGILOR/ABEND.HST");
        for (const auto& path : found.value) s.histories.push_back(path.string());
    }
    // The default applies when neither option gave a file. Afterwards history is the first of the
    // list, so report and screen use the same file whichever option named it.
    if (s.histories.empty()) s.histories.push_back(s.history);
    s.history = s.histories.front();
    // Several files are refused here because these two commands read s.history alone and would
    // ignore the rest.
    if (s.histories.size() > 1 && (report->parsed() || screen->parsed()))
        return run.usage(std::string(report->parsed() ? "report" : "screen") +
                         " takes one history file, as the console's view does");

    if (list->parsed()) return run_list(run, s);
    if (availability->parsed()) return run_availability(run, s);
    if (screen->parsed()) return run_screen(run, s);
    if (metrics->parsed()) return run_metrics(run, s);
    int status = exit_success;
    // What remains is report. It does not go through start_walk, so its dates are read here, with
    // the same clock and the same messages.
    auto dates = read_dates(run, s, status);
    if (!dates) return status;
    // The report is converted for reading only where a person reads it: on the terminal of the
    // process's own standard output (which main hands over as a descriptor stream).
    bool out_is_terminal =
        dynamic_cast<FdStreamBuf*>(out.rdbuf()) != nullptr && ::isatty(STDOUT_FILENO) == 1;
    return run_report_command(s.report, ReportContext{s.history, dates->since, dates->until,
                                                      dates->now, out, err, out_is_terminal});
}

}  // namespace vigilor::cli
