// vigilor-report report: the console's report of the chosen entries.
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "cli/command.h"
#include "cli/report_subcommand.h"
#include "history/history_file.h"

namespace vigilor::cli {

namespace {

struct ReportSettings {
    ReportOptions report;
    EntryQuery query;
};

// The entries the query options choose, as the rows the report reads again (in file order),
// with the file they were read from; false, with `status` set, when none matches or a read
// failed.
bool choose_rows(Run& run, const ReportSettings& s, const Dates& dates, ReportOptions& request,
                 int& status) {
    if (!compile_grep(run, s.query.selection, status)) return false;
    auto walk = open_sources(run, dates, status);
    if (!walk) return false;
    auto keys = choose_matching_entries(run, *walk, s.query, s.query.lines, status);
    if (!keys) return false;
    const Source& source = walk->sources.front();
    auto reader = history::HistoryReader::open_file(source.path);
    if (!reader) {
        status = run.file_error(source.name, read_error_text(reader.error));
        return false;
    }
    if (source.identity)
        request.chosen_file =
            history::FileIdentity{source.identity->first, source.identity->second};
    for (const ListedKey& key : *keys) {
        const long long n = reader.value.read_record_at(key.offset, key.index);
        if (n <= 0) {
            status =
                run.file_error(source.name, read_error_text(n < 0 ? static_cast<int>(-n) : EIO));
            return false;
        }
        request.chosen.push_back(reader.value.current_row());
    }
    return true;
}

int run_report(Run& run, const ReportSettings& s) {
    int status = exit_success;
    // --server, -g, --group or -n choose the entries with the dates; the dates alone are the
    // report's period, as before there were query options.
    const bool by_query = !first_query_option(s.query, false).empty();
    if (by_query && !s.report.entries.empty())
        return run.usage("--entries cannot be used with " + first_query_option(s.query, true));
    auto dates = read_dates(run, s.query.selection.period, status);
    if (!dates) return status;
    ReportOptions request = s.report;
    if (by_query && !choose_rows(run, s, *dates, request, status)) return status;
    // The report is converted for reading only where a person reads it: on the terminal of the
    // process's own standard output (which main hands over as a descriptor stream).
    bool out_is_terminal =
        dynamic_cast<FdStreamBuf*>(run.out.rdbuf()) != nullptr && ::isatty(STDOUT_FILENO) == 1;
    const auto since = by_query ? std::nullopt : dates->since;
    const auto until = by_query ? std::nullopt : dates->until;
    return run_report_command(request, ReportContext{run.common.history, since, until, dates->now,
                                                     run.out, run.err, out_is_terminal});
}

}  // namespace

Command add_report_command(CLI::App& app) {
    auto s = std::make_shared<ReportSettings>();
    auto* report = app.add_subcommand("report", "the console's report of the chosen entries");
    add_report_options(*report, s->report);
    add_dates(*report, s->query.selection.period);
    add_query_options(*report, s->query);
    add_lines_option(*report, s->query.lines,
                     "only the N newest matching entries (10 if N is left out), in file order");
    return Command{report, true, [s](Run& run) { return run_report(run, *s); }};
}

}  // namespace vigilor::cli
