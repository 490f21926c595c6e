// vigilor-report, the command-line companion of the console: lists, reports, availability
// figures and saved screens of the ABEND history, for cron jobs and monitoring stacks.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vigilor::cli {

constexpr int exit_success = 0;
constexpr int exit_file_error = 1;
constexpr int exit_usage_error = 2;
// availability --slo: a period or server missed the target.
constexpr int exit_slo_missed = 3;

// The clock of a run can be fixed (for tests, or to rerun a report as of a day): the --now
// option, or else this environment variable, in the date form of the command line.
constexpr const char* now_variable = "VIGILOR_REPORT_NOW";

extern const char* const usage_text;

// Runs the tool on its arguments (without the program name); results go to `out`, messages to
// `err`. Returns the exit status.
int run_vigilor_report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vigilor::cli
