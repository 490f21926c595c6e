// vigilor-report report: the console's report of the chosen entries.
#include <unistd.h>

#include <memory>

#include "cli/command.h"
#include "cli/report_subcommand.h"

namespace vigilor::cli {

namespace {

struct ReportSettings {
    ReportOptions report;
    EntryQuery query;
};

// The entries the query options choose, as ranges of one index each in file order; nothing,
// with `status` set, when none matches or a read failed.
std::optional<std::vector<EntryRange>> chosen_ranges(Run& run, const ReportSettings& s,
                                                     const Dates& dates, int& status) {
    if (!compile_grep(run, s.query.selection, status)) return std::nullopt;
    auto walk = open_sources(run, dates, status);
    if (!walk) return std::nullopt;
    auto keys = choose_entries(run, *walk, s.query, s.query.lines, status);
    if (!keys) return std::nullopt;
    if (keys->empty()) {
        run.err << "vigilor-report: no entry matches\n";
        status = exit_file_error;
        return std::nullopt;
    }
    std::vector<EntryRange> ranges;
    for (const ListedKey& key : *keys) ranges.push_back(EntryRange{key.index, key.index});
    return ranges;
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
    if (by_query) {
        request.chosen = chosen_ranges(run, s, *dates, status);
        if (!request.chosen) return status;
    }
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
