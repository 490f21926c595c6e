/*
 * Builds the option sets that several subcommands share, and turns what they collected into dates,
 * signatures and entry keys. The add_ functions only bind options to the caller's settings by
 * reference, so those settings must outlive the parse, and the texts are interpreted later by the
 * functions that take a Run. These write their message to the run's error stream, set `status`
 * only on failure and return an empty optional or a false. Choosing entries goes from dates and
 * selection to a ListQuery, then a ListMatcher, with an extra walk first when groups were named.
 */
#include "cli/command.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>

#include "cli/app.h"
#include "cli/calendar.h"
#include "cli/messages.h"

namespace vigilor::cli {

int Run::usage(const std::string& message) const {
    return usage_error(err, message);
}

// The cli:: is needed: inside the member, the bare name finds the member itself, which takes two
// arguments, and not the free function.
int Run::file_error(const std::string& name, const std::string& reason) const {
    return cli::file_error(err, name, reason);
}

void add_dates(CLI::App& command, DateOptions& period) {
    command
        .add_option("-S,--since", period.since, "first day or second of the period (local time)")
        ->type_name("DATE");
    command.add_option("-U,--until", period.until, "last day or second of the period (local time)")
        ->type_name("DATE");
}

// capture_default_str takes the help's default from `output` as it stands at this call, so the
// caller must have put the default there before.
void add_output(CLI::App& command, std::string& output) {
    command
        .add_option("--output", output,
                    "a file, replaced whole when the command succeeds; - for standard output")
        ->type_name("FILE")
        ->capture_default_str();
}

void add_server_option(CLI::App& command, EntrySelection& selection) {
    command
        .add_option("--server", selection.servers,
                    "only the ABENDs of this server (may be repeated)")
        ->type_name("NAME")
        ->allow_extra_args(false);
}

void add_grep_option(CLI::App& command, EntrySelection& selection) {
    command
        .add_option("-g,--grep", selection.grep,
                    "only the entries whose server name, reason or process (as the console "
                    "shows it: \"NAME Process\") the PCRE2 regular expression PATTERN matches, "
                    "each on its own (letter case ignored; at most one -g)")
        ->type_name("PATTERN");
    command.add_flag("--case-sensitive", selection.case_sensitive,
                     "-g matches letter case as it is typed");
}

void add_cost_options(CLI::App& command, bool& cost, std::string& site, const char* cost_help) {
    command.add_flag("--cost", cost, cost_help);
    command
        .add_option("--site", site,
                    "the directory of VIGILOR.CFG and VIGILOR.CST (default: the current one)")
        ->type_name("DIR")
        ->capture_default_str();
}

std::optional<SiteCosts> read_costs(const Run& run, const std::string& site, int& status) {
    SiteCostsFault fault;
    auto costs = read_site_costs(site.empty() ? "." : site, fault);
    if (!costs) status = run.file_error(fault.path, fault.reason);
    return costs;
}

void add_row_options(CLI::App& command, RowOptions& rows, const char* count_help) {
    command.add_flag("--no-legend", rows.no_legend, "text and CSV without the heading line");
    command.add_flag("--count", rows.count, count_help);
    // This check is what stops a mistyped format: format_of would take an unknown name as text.
    command.add_option("--format", rows.format, "output format")
        ->check(CLI::IsMember(row_formats))
        ->capture_default_str();
    add_output(command, rows.output);
}

// The clock is settled first, since --since and --until may be spans back from it. The order of
// the two bounds is tested next, and clamping comes last.
std::optional<Dates> read_dates(const Run& run, const DateOptions& period, int& status) {
    Dates d;
    auto parse = [&](const char* option, const std::string& text, DayEdge edge, std::int64_t now,
                     std::optional<std::int64_t>& into) {
        // An option not given is a success that leaves `into` empty, so callers tell "no bound"
        // from a failure by the return value.
        if (text.empty()) return true;
        DateFault fault = DateFault::none;
        into = parse_date_option(text, edge, now, &fault);
        if (into) return true;
        run.err << "vigilor-report: " << option << ": \"" << text << "\" ";
        if (fault == DateFault::out_of_range)
            run.err << "is out of range: its time cannot be computed\n";
        else
            run.err << "is not a date; it takes " << date_forms << "\n";
        status = exit_usage_error;
        return false;
    };
    // --now wins over the environment variable, and a variable set to nothing counts as not set.
    // `now_option` follows the source, so that an error names the one the bad text came from.
    std::string now_text = run.common.now;
    const char* now_option = "--now";
    if (now_text.empty()) {
        const char* env = std::getenv(now_variable);
        if (env && *env) now_text = env, now_option = now_variable;
    }
    std::optional<std::int64_t> now;
    // A span given as the clock itself counts from the system clock: -1d is this second yesterday.
    // A day without a time is its first second.
    if (!parse(now_option, now_text, DayEdge::start, std::time(nullptr), now)) return std::nullopt;
    d.now = now ? *now : static_cast<std::int64_t>(std::time(nullptr));
    if (!parse("--since", period.since, DayEdge::start, d.now, d.since) ||
        !parse("--until", period.until, DayEdge::end, d.now, d.until))
        return std::nullopt;
    // Compared before clamping: a --since in 2050 and an --until in 2040 would both become
    // 2147483647 and no longer look reversed. Equal bounds pass, as a period of one second.
    if (d.since && d.until && *d.since > *d.until) {
        status = run.usage("--since " + period.since + " is after --until " + period.until);
        return std::nullopt;
    }
    auto clamp = [](std::optional<std::int64_t>& t, bool& cut) {
        if (!t) return;
        // The flag must be set before `t` is overwritten. For example 2147483648 gives `cut` true
        // and then 2147483647; a value inside the range leaves both unchanged.
        cut = clamp_to_abend_times(*t) != *t;
        t = clamp_to_abend_times(*t);
    };
    clamp(d.since, d.since_cut);
    clamp(d.until, d.until_cut);
    return d;
}

OutputFormat format_of(const std::string& name) {
    if (name == "csv") return OutputFormat::csv;
    if (name == "json") return OutputFormat::json;
    if (name == "jsonl") return OutputFormat::jsonl;
    return OutputFormat::text;
}

// The compiled pattern is dropped here, as the call only tests it. query_of later hands on the
// text and the case setting, not this result.
bool compile_grep(const Run& run, const EntrySelection& selection, int& status) {
    if (selection.grep.empty()) return true;
    std::string error;
    if (GrepPattern::compile(selection.grep, selection.case_sensitive, error)) return true;
    run.err << "vigilor-report: -g: \"" << selection.grep
            << "\" is no regular expression: " << error << "\n";
    status = exit_usage_error;
    return false;
}

void add_group_option(CLI::App& command, std::vector<std::string>& groups) {
    command
        .add_option("--group", groups,
                    "only the entries of this fault signature: its id or its first 6 or more "
                    "digits (may be repeated; see groups)")
        ->type_name("ID")
        ->allow_extra_args(false);
}

// Works in three steps: parse each value, walk the files once to collect the ids each one begins,
// then judge each value. The ids come back in the order of `groups`, and one may stand twice when
// two values name it, which a membership test does not mind.
std::optional<std::vector<history::SignatureId>> resolve_groups(
    const Run& run, const std::vector<std::string>& groups, Walk& walk, const ListMatcher& matcher,
    int& status) {
    // All values are parsed before the walk, so a malformed one is refused without reading any
    // file.
    std::vector<history::SignaturePrefix> prefixes;
    for (const auto& text : groups) {
        auto prefix = history::parse_signature_prefix(text);
        if (!prefix) {
            status = run.usage("--group: \"" + text +
                               "\" is not a signature id (6 to 12 hexadecimal digits)");
            return std::nullopt;
        }
        prefixes.push_back(*prefix);
    }
    std::vector<std::vector<history::SignatureId>> named(prefixes.size());
    // Whether a value names the signature of any entry read, selected or not: one that names
    // none is a mistyped id, not a group the other options leave out.
    std::vector<bool> in_files(prefixes.size(), false);
    // Counts the values not yet met in any entry. At 0 an entry the matcher leaves out can tell
    // nothing more, and its signature is not computed.
    std::size_t unseen = prefixes.size();
    // Only the texts asked for are decoded, so those of the matcher and of the signature are both
    // needed here. The caller must set `texts` again for its own walk.
    walk.texts = matcher.texts() | history::signature_texts;
    // This walk only looks: a fleet member skipped or a damaged tail is told by the walk that
    // lists.
    std::ostream* const err = walk.err;
    const std::size_t skipped = walk.skipped;
    walk.err = nullptr;
    int read_error = walk.each([&](std::size_t, const HistoryEntry& e) {
        const bool selected = matcher.matches(e);
        if (!selected && unseen == 0) return true;
        const history::SignatureId id = history::signature_id(e.record);
        for (std::size_t i = 0; i < prefixes.size(); ++i) {
            // The loop goes on after a match, because values may overlap: a1b2c3 and a1b2c3d4 can
            // both begin the same id.
            if (!prefixes[i].matches(id)) continue;
            if (!in_files[i]) in_files[i] = true, --unseen;
            // Each id is kept once per value, so that a size above 1 means different signatures
            // and not repeated entries.
            if (selected && std::find(named[i].begin(), named[i].end(), id) == named[i].end())
                named[i].push_back(id);
        }
        return true;
    });
    // Puts back what this walk changed. Otherwise the listing walk would stay silent, and skipped
    // members and damaged files would be counted twice.
    walk.err = err;
    walk.skipped = skipped;
    walk.damaged.clear();
    if (read_error) {
        status = finish_walk(run, walk, read_error);
        return std::nullopt;
    }
    std::vector<history::SignatureId> ids;
    for (std::size_t i = 0; i < named.size(); ++i) {
        // Tested before the number of ids: an empty `named[i]` alone may only mean that the other
        // options left the group out, which is no error.
        if (!in_files[i]) {
            run.err << "vigilor-report: --group " << groups[i]
                    << " names no signature of the ABENDs read\n";
            status = exit_file_error;
            return std::nullopt;
        }
        // Only ids of selected entries count. If a1b2c3 begins a1b2c3000001 and a1b2c3000002, it
        // is refused when both are selected and accepted when the other options leave one.
        if (named[i].size() > 1) {
            // Sorted so that the message does not depend on the order of the entries in the files.
            std::sort(named[i].begin(), named[i].end());
            std::string list;
            for (auto id : named[i]) list += " " + history::format_signature_id(id);
            status = run.usage("--group " + groups[i] + " names " +
                               std::to_string(named[i].size()) + " signatures:" + list);
            return std::nullopt;
        }
        ids.insert(ids.end(), named[i].begin(), named[i].end());
    }
    // The list may be empty and is still a result: choose_entries then takes no entry, whereas an
    // empty optional there means no filter by group.
    return ids;
}

void add_query_options(CLI::App& command, EntryQuery& query) {
    add_server_option(command, query.selection);
    add_grep_option(command, query.selection);
    add_group_option(command, query.groups);
}

// The options are tested in this fixed order, whatever their order on the command line. Lines of 0
// count as given, since only a negative number means that -n was absent.
std::string first_query_option(const EntryQuery& query, bool dates) {
    if (dates && !query.selection.period.since.empty()) return "--since";
    if (dates && !query.selection.period.until.empty()) return "--until";
    if (!query.selection.servers.empty()) return "--server";
    if (!query.selection.grep.empty()) return "-g";
    if (!query.groups.empty()) return "--group";
    if (query.lines >= 0) return "-n";
    return {};
}

// Uses `lines` and not query.lines, so a command can apply its own default. With groups the files
// are walked twice, first to resolve the ids and then to collect the keys.
std::optional<std::vector<ListedKey>> choose_entries(const Run& run, Walk& walk,
                                                     const EntryQuery& query, std::int64_t lines,
                                                     int& status) {
    ListQuery list_query = query_of(query.selection, walk.dates);
    if (lines >= 0) list_query.lines = lines;
    const ListMatcher matcher(list_query);
    std::optional<std::vector<history::SignatureId>> ids;
    if (!query.groups.empty()) {
        ids = resolve_groups(run, query.groups, walk, matcher, status);
        if (!ids) return std::nullopt;
    }
    ListSelection selection(list_query, walk.sources.size());
    // Set after resolve_groups, which changes it. The signature's texts are added only when ids
    // are compared, as signature_id below reads them from the record.
    walk.texts = matcher.texts() | (ids ? history::signature_texts : history::no_texts);
    const int read_error = walk.each([&](std::size_t file, const HistoryEntry& e) {
        if (!matcher.matches(e)) return true;
        if (ids &&
            std::find(ids->begin(), ids->end(), history::signature_id(e.record)) == ids->end())
            return true;
        selection.add(file, e);
        // The walk is not stopped early even for a small `lines`, because newer entries may still
        // follow; the choice is made in finish().
        return true;
    });
    if (read_error) {
        status = run.file_error(walk.failed, read_error_text(read_error));
        return std::nullopt;
    }
    return selection.finish();
}

std::optional<std::vector<ListedKey>> choose_matching_entries(const Run& run, Walk& walk,
                                                              const EntryQuery& query,
                                                              std::int64_t lines, int& status,
                                                              bool none_asked) {
    auto keys = choose_entries(run, walk, query, lines, status);
    // An empty optional has its message and status already and is passed on as it is. Only a
    // successful but empty choice is reported here.
    if (keys && keys->empty() && !none_asked) {
        run.err << "vigilor-report: no entry matches\n";
        status = exit_file_error;
        return std::nullopt;
    }
    return keys;
}

bool refuse_format_word(const Run& run, const std::string& output,
                        const std::vector<std::string>& formats, int& status) {
    if (std::find(formats.begin(), formats.end(), output) == formats.end()) return false;
    std::error_code error;
    // symlink_status does not follow links, so a dangling link of that name counts as existing. If
    // the lookup fails for another reason the type is not not_found, and the word is taken as a
    // file name.
    if (std::filesystem::symlink_status(output, error).type() !=
        std::filesystem::file_type::not_found)
        return false;
    status = run.usage("--output names the file; did you mean --format " + output + "?");
    return true;
}

namespace {

// A whole number of entries, 0 or more: what the option's own conversion takes, refused in the
// words of the other options (CLI11's NonNegativeNumber names its range up to the largest double,
// some 300 digits, and a fraction got a second, different message from the conversion).
// lexical_cast is CLI11's internal conversion (checked against CLI11 2.1.2), used so that what
// the option takes stays what its own conversion takes.
CLI::Validator entry_count() {
    // A CLI11 validator returns an empty string to accept and the error text to refuse. "0"
    // passes, "-1" converts but is below 0, and "2.5" does not convert.
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            std::int64_t count = 0;
            if (CLI::detail::lexical_cast(text, count) && count >= 0) return {};
            return "\"" + text + "\" is not a number of entries (0 or more)";
        },
        "");
}

}  // namespace

// As the check refuses negative numbers, a caller can preset `lines` to -1 and read it after the
// parse as "not given".
void add_lines_option(CLI::App& command, std::int64_t& lines, const char* help) {
    // The help shows "[N]" as the usage does, and no default beside it: 10 is what -n alone
    // takes (CLI11's default string is the value of an option given without one), not what a
    // command does without -n; each command's help text says both.
    command.add_option("-n,--lines", lines, help)
        ->type_name("N")
        ->option_text("[N]")
        ->expected(0, 1)
        ->default_str("10")
        ->check(entry_count());
}

}  // namespace vigilor::cli

namespace vigilor::cli {

// The bounds come from `dates`, already resolved and clamped, and not from the texts in
// selection.period. A bound not given stays empty, and the number of lines is left for the caller
// to set.
ListQuery query_of(const EntrySelection& selection, const Dates& dates) {
    ListQuery query;
    query.since = dates.since;
    query.until = dates.until;
    query.servers = selection.servers;
    query.grep = selection.grep;
    query.case_sensitive = selection.case_sensitive;
    return query;
}

}  // namespace vigilor::cli
