// The subcommands of vigilor-report and what they share. Each command is wired in a file of its
// own (command_<name>.cpp): its options, bound to settings it owns, and what runs it; app.cpp
// only adds the common options, the commands in their order, and dispatches.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/app.h"
#include "cli/history_scan.h"
#include "cli/list_output.h"
#include "cli/list_query.h"
#include "cli/output.h"
#include "cli/site_costs.h"
#include "files/console_files.h"
#include "history/fault_signature.h"

namespace vigilor::cli {

// The options that may stand before or after the command.
struct CommonOptions {
    // The one history of report and screen; list, groups, availability, metrics and info take every
    // file of `histories` (the --history options in their order, then those found under
    // --histories).
    std::string history{files::default_history_path};
    std::vector<std::string> histories;
    std::string histories_dir;
    // The files found under --histories, host paths as the directory gave them (never read as
    // DOS paths), after those of --history.
    std::vector<std::filesystem::path> fleet;
    // A fleet member that cannot be read is skipped with a line on standard error either way;
    // this makes such a run a success.
    bool skip_unreadable = false;
    std::string now;
};

// The streams of a run, its common options and its two kinds of failure.
struct Run {
    std::ostream& out;
    std::ostream& err;
    const CommonOptions& common;
    int usage(const std::string& message) const;
    int file_error(const std::string& name, const std::string& reason) const;
};

// A subcommand: its parser, whether it reads one history only, and what runs it once parsed.
struct Command {
    CLI::App* app = nullptr;
    bool one_history = false;
    std::function<int(Run&)> run;
};

// The commands, each adding itself to `app` (in the order of the help).
Command add_list_command(CLI::App& app);
Command add_groups_command(CLI::App& app);
Command add_report_command(CLI::App& app);
Command add_availability_command(CLI::App& app);
Command add_screen_command(CLI::App& app);
Command add_metrics_command(CLI::App& app);
Command add_info_command(CLI::App& app);

// --since and --until as given.
struct DateOptions {
    std::string since, until;
};
void add_dates(CLI::App& command, DateOptions& period);

// The formats of list and groups.
inline const std::vector<std::string> row_formats = {"text", "csv", "json", "jsonl"};

// A bare --output word that is one of the command's `formats`, with no file of that name: the
// format was meant ("--output json"), so the run is refused before anything is written; true
// then, with `status` set. "./json" names the file.
bool refuse_format_word(const Run& run, const std::string& output,
                        const std::vector<std::string>& formats, int& status);

// -n N, --lines N: the N first or newest; -n alone is 10, as journalctl's.
void add_lines_option(CLI::App& command, std::int64_t& lines, const char* help);
// --output FILE|-, bound to `output` (whose value is the default shown).
void add_output(CLI::App& command, std::string& output);
// Which entries list and groups take: the period, --server NAME (repeatable) and -g TEXT.
struct EntrySelection {
    DateOptions period;
    std::vector<std::string> servers;
    std::string grep;
    bool case_sensitive = false;
};
void add_server_option(CLI::App& command, EntrySelection& selection);
void add_grep_option(CLI::App& command, EntrySelection& selection);
// Compiles -g before anything is read or written: a pattern that does not compile is one line
// naming the option and PCRE2's message, exit status 2 (then false).
bool compile_grep(const Run& run, const EntrySelection& selection, int& status);
// --no-legend, --count, --format text|csv|json|jsonl and --output of list and groups.
struct RowOptions {
    bool no_legend = false;
    bool count = false;
    std::string format = "text";
    std::string output = "-";
};
void add_row_options(CLI::App& command, RowOptions& rows, const char* count_help);
// --cost (with `cost_help`) and --site DIR, the directory of VIGILOR.CFG and VIGILOR.CST.
void add_cost_options(CLI::App& command, bool& cost, std::string& site, const char* cost_help);

struct Dates {
    // Taken as the ends of the 32-bit range of an ABEND time when they lie outside it (no ABEND
    // does); `*_cut` says they did.
    std::optional<std::int64_t> since, until;
    std::int64_t now = 0;  // the clock as given
    bool since_cut = false, until_cut = false;
};

// The dates of the options and the clock; a usage error sets `status`. A date that is none of
// the forms gets one line naming the option and the forms, not the whole usage; one of a form
// whose value cannot be computed is out of range.
std::optional<Dates> read_dates(const Run& run, const DateOptions& period, int& status);

OutputFormat format_of(const std::string& name);

// The history walk of a command that writes what it finds. Every file is tried first, so that a
// --history file that cannot be read writes nothing (a fleet member that cannot be read is
// skipped, with a line on standard error), and a file named twice (by another spelling, a link
// or a second path: the same device and inode) is read once, with a line naming both. Then the
// output is opened, and the files are walked one after the other, each opened when its entries
// are needed and closed after them, so that a fleet of any size needs one descriptor.
struct Source {
    std::string name;  // as the command line or the --histories search gave it
    std::filesystem::path path;
    bool fleet = false;  // found under --histories
    // The device and inode the file had when it was tried first: every later open is of that
    // file, or fails with ESTALE (a file replaced during the run is not read in its place).
    std::optional<std::pair<dev_t, ino_t>> identity;
    // Opens the file for a walk or a read of its entries again, checking that it is the same.
    platform::Result<HistoryScan> open() const;
};
struct Walk {
    Dates dates;
    std::vector<Source> sources;
    std::unique_ptr<CommandOutput> output;
    std::string output_name;  // as --output gave it
    std::string failed;       // the file whose read failed
    // The texts of each record the command reads (history::RecordTexts): only they are decoded.
    unsigned texts = history::all_texts;
    // The files whose walk met a damaged record short of their end (HistoryScan::DamagedTail):
    // the run is incomplete (what was read is written, and the status is 1).
    std::vector<std::pair<std::string, HistoryScan::DamagedTail>> damaged;
    std::size_t skipped = 0;  // fleet members that could not be read
    bool skip_unreadable = false;
    std::ostream* err = nullptr;
    // Entry `index` of source `file` again, from its record at `offset`: 0, or an errno (then
    // `failed` names the file). The files are opened as their entries are asked for and kept
    // open, up to reread_open_limit of them (rows merged by time go from file to file); past
    // it the one opened first is closed. With `screen_names` the names of the entry's saved
    // screens too, in file order.
    int entry_at(std::size_t file, std::uint64_t offset, std::int64_t index, HistoryEntry& entry,
                 std::vector<std::string>* screen_names = nullptr);
    static constexpr std::size_t reread_open_limit = 64;
    std::vector<std::optional<HistoryScan>> rereads;  // by source
    std::vector<std::size_t> reread_open;             // the sources open, first opened first
    // Walks every file in order until `visit` returns false or a --history file fails (a fleet
    // member that fails is skipped); 0, or the failed read's errno.
    int each(const std::function<bool(std::size_t, const HistoryEntry&)>& visit);
    // The same entries merged by ABEND time, equal times in the order of the files, then in
    // file order. A first walk reads only the records' times (and says what each() says of
    // skipped members and damage); the files each in time order are then walked together,
    // one entry of each held, and the entries of any other file are kept as keys (24 bytes an
    // entry), sorted and read again at their offsets. With more files in time order than
    // reread_open_limit every file is kept as keys. A file is read up to the entries the first
    // walk found (one written to meanwhile was not checked past them).
    int each_by_time(const std::function<bool(std::size_t, const HistoryEntry&)>& visit);
    // Says on standard error that a fleet member is skipped, and counts it.
    void skip(const std::string& name, int error);
};
// The dates are read first unless the command gives them, read already.
std::optional<Walk> start_walk(const Run& run, const DateOptions& period, const std::string& output,
                               int& status, std::optional<Dates> dates = std::nullopt);
// The same walk without an output, for a command that chooses entries before it writes.
std::optional<Walk> open_sources(const Run& run, const Dates& dates, int& status);
// The query of a selection over the walk's dates (no order, no -n).
ListQuery query_of(const EntrySelection& selection, const Dates& dates);

// --group ID (repeatable): a fault signature's id or its first digits.
void add_group_option(CLI::App& command, std::vector<std::string>& groups);
// The signatures `groups` names, resolved over the entries `matcher` selects by a walk of its
// own before anything is written: each value names the one signature whose id it begins (one
// that names none of theirs selects nothing); a value that names several is a usage error that
// lists them, and one that names the signature of no entry of the files at all is an error
// (exit status 1: the id is mistyped or of another history).
std::optional<std::vector<history::SignatureId>> resolve_groups(
    const Run& run, const std::vector<std::string>& groups, Walk& walk, const ListMatcher& matcher,
    int& status);

// The query options of list that info, report and screen take to choose their entries: the
// period, --server, -g, --group and -n.
struct EntryQuery {
    EntrySelection selection;
    std::vector<std::string> groups;
    std::int64_t lines = -1;  // -1: not given
};
// --server, -g, --case-sensitive and --group (the dates and -n are added by the command).
void add_query_options(CLI::App& command, EntryQuery& query);
// The first query option the command line gave ("--server"), the dates counted or not; empty
// when none was.
std::string first_query_option(const EntryQuery& query, bool dates);
// The keys of the entries the query chooses, the `lines` newest of them (all when it is
// negative), in list's order: file order for one file, by ABEND time for several. Nothing,
// with `status` set, when a read failed or --group is not one signature's.
std::optional<std::vector<ListedKey>> choose_entries(const Run& run, Walk& walk,
                                                     const EntryQuery& query, std::int64_t lines,
                                                     int& status);
// The same for a command that goes on to read the entries it chose: a query that chooses none
// is "no entry matches" on standard error and exit status 1 (nothing then, with `status` set),
// unless the command line asked for none (`none_asked`: info -n 0, which writes nothing).
std::optional<std::vector<ListedKey>> choose_matching_entries(const Run& run, Walk& walk,
                                                              const EntryQuery& query,
                                                              std::int64_t lines, int& status,
                                                              bool none_asked = false);

// The end of a walk: a failed read or write, or the output made final. A write that failed on
// the caller's stream is left to the caller, which knows what the stream is (a closed pipe is
// no news to whoever closed it). A run that failed leaves an --output file as it was; one that
// is incomplete (a damaged tail, a fleet member skipped) makes what it wrote the output, then
// says what was left unread and ends with status 1 (a skipped member: 0 with --skip-unreadable).
int finish_walk(const Run& run, Walk& walk, int read_error);

// The site's costs of --cost, read from `site` (empty: the current directory). A file that is
// missing or damaged is a file error with the reason: nothing, and `status` says so.
std::optional<SiteCosts> read_costs(const Run& run, const std::string& site, int& status);

}  // namespace vigilor::cli
