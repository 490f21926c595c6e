// vigilor-report report: the console's report of the chosen entries.
#include <unistd.h>

#include <memory>

#include "cli/command.h"
#include "cli/report_subcommand.h"

namespace vigilor::cli {

namespace {

struct ReportSettings {
    ReportOptions report;
    DateOptions period;
};

int run_report(Run& run, const ReportSettings& s) {
    int status = exit_success;
    auto dates = read_dates(run, s.period, status);
    if (!dates) return status;
    // The report is converted for reading only where a person reads it: on the terminal of the
    // process's own standard output (which main hands over as a descriptor stream).
    bool out_is_terminal =
        dynamic_cast<FdStreamBuf*>(run.out.rdbuf()) != nullptr && ::isatty(STDOUT_FILENO) == 1;
    return run_report_command(
        s.report, ReportContext{run.common.history, dates->since, dates->until, dates->now, run.out,
                                run.err, out_is_terminal});
}

}  // namespace

Command add_report_command(CLI::App& app) {
    auto s = std::make_shared<ReportSettings>();
    auto* report = app.add_subcommand("report", "the console's report of the chosen entries");
    add_report_options(*report, s->report);
    add_dates(*report, s->period);
    return Command{report, true, [s](Run& run) { return run_report(run, *s); }};
}

}  // namespace vigilor::cli
