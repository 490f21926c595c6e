#include "cli/report_subcommand.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "cli/app.h"
#include "cli/entry_list.h"
#include "cli/history_scan.h"
#include "cli/messages.h"
#include "cli/output.h"
#include "cli/report_text.h"
#include "costs/cost_file.h"
#include "history/history_file.h"
#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "platform/printer.h"
#include "platform/safe_open.h"
#include "platform/save_file.h"
#include "platform/write_guard.h"
#include "reports/report_writer.h"
#include "siteconfig/site_config.h"

namespace vigilor::cli {
namespace {

namespace fs = std::filesystem;

int usage(const ReportContext& c, const std::string& message) {
    return usage_error(c.err, message);
}

int file_error(const ReportContext& c, const std::string& name, const std::string& reason) {
    return cli::file_error(c.err, name, reason);
}

// Entries named past the end of the file are skipped, as the console's pass skips them, and
// the others reported; but a report that lacks entries asked for is incomplete (exit status 1,
// naming how many) unless --skip-missing asks for the quiet skip. The count comes from the
// report's own walk, which reached the end of the file for them (so a file cut short while the
// report runs counts as it was read).
int entries_beyond_status(const ReportContext& c,
                          const std::optional<std::vector<EntryRange>>& ranges,
                          const reports::ReportOutcome& outcome, bool skip_missing) {
    std::int64_t count = outcome.entries_in_file;
    if (!ranges || count < 0 || !names_entry_beyond(*ranges, count)) return exit_success;
    c.err << "vigilor-report: " << c.history << " holds " << count << " entries; ";
    if (skip_missing) {
        c.err << "the entries from " << count << " on are skipped\n";
        return exit_success;
    }
    const std::int64_t missing = count_entries_beyond(*ranges, count);
    c.err << missing << (missing == 1 ? " entry" : " entries") << " asked for (from " << count
          << " on) could not be reported\n";
    return exit_file_error;
}

// A typed path to the device that VIGILOR_LPT1 names is the printer, the one device a report
// may go to (anything else that is not a regular file is refused where the output is opened).
bool names_printer_device(const std::string& output) {
    if (names_standard_output(output)) return false;
    auto host = platform::resolve_dos_path(output);
    if (!host) return false;
    auto where = platform::resolve_for_write(*host);
    if (!where || !where.value.exists()) return false;
    return platform::check_destination(where.value.st, {}) == EINVAL &&
           platform::check_destination(where.value.st, {}, platform::Destination::printer) == 0;
}

reports::ReportOption option_of(const std::string& name) {
    if (name == "cost") return reports::ReportOption::cost_only;
    if (name == "both") return reports::ReportOption::technical_with_cost;
    return reports::ReportOption::technical_only;
}

// The exit status of a report that failed, or -1 when it succeeded. The file named is the one
// that failed: the history (open or read), the cost file, or the output.
int outcome_status(const ReportContext& c, const reports::ReportOutcome& outcome,
                   const fs::path& cost_path, const reports::ReportRequest& request,
                   const std::string& output) {
    if (outcome.ok()) return -1;
    if (outcome.failure == reports::ReportFailure::cost_file)
        return file_error(c, cost_path.string(), read_error_text(request.categories.error));
    if (outcome.failure == reports::ReportFailure::write_error)
        return file_error(c, output, std::strerror(outcome.error));
    if (outcome.failure == reports::ReportFailure::history_changed)
        return file_error(c, c.history,
                          "changed since the entries were chosen: another file, or "
                          "another record where a chosen one stood");
    return file_error(c, c.history, std::strerror(outcome.error));
}

// The checks of the options before any file is read: a usage error's status, or -1 with the
// entry ranges of --entries (none when the period chooses).
int validate(const ReportOptions& request, const ReportContext& c,
             std::optional<std::vector<EntryRange>>& ranges) {
    const bool by_period = c.since || c.until;
    const bool chosen = !request.chosen.empty();
    if (!chosen && !request.entries.empty() && by_period)
        return usage(c, "--entries cannot be used with --since or --until");
    if (!chosen && request.entries.empty() && !by_period)
        return usage(c,
                     "report needs --entries LIST, the query options, or --since DATE and "
                     "--until DATE");
    if (request.output.empty()) return usage(c, "--output needs a file name, - or LPT1");
    // The report's clock is the 32-bit calendar time of the history file, as the console's is.
    if (c.now < INT32_MIN || c.now > INT32_MAX)
        return usage(c, "the clock of a report must lie between 1901-12-13 and 2038-01-19");
    if (!chosen && !request.entries.empty()) {
        ranges = parse_entry_list(request.entries);
        if (!ranges)
            return usage(c, "--entries: \"" + request.entries +
                                "\" is not a list of entry indexes like 0,3,5-9");
    }
    return -1;
}

// What the report reads and how it is written. The writer's `take` walks `wanted`, so a job
// stays where it was built.
struct ReportJob {
    fs::path history_path, config_path, cost_path;
    std::optional<std::vector<EntryRange>> ranges;
    std::vector<EntryRange> wanted;
    std::size_t next_range = 0;
    siteconfig::SiteConfig site;
    reports::ReportRequest writer;
    TextForm form;

    ReportJob() = default;
    ReportJob(const ReportJob&) = delete;
    ReportJob& operator=(const ReportJob&) = delete;
};

// The writer's request: the entries taken, the files read, the clock and the text form.
void build(ReportJob& job, const ReportOptions& request, const ReportContext& c) {
    reports::ReportRequest& writer = job.writer;
    if (!request.chosen.empty()) {
        // Each chosen record at its offset, checked against what the query read.
        writer.entry_rows = request.chosen;
        writer.listed_file = request.chosen_file;
    } else if (job.ranges) {
        // The report's own walk takes the entries as it meets them: one pass over the file.
        job.wanted = merge_ranges(*job.ranges);
        writer.take = [&job](std::int64_t index, const history::RecordBytes&) {
            while (job.next_range < job.wanted.size() && job.wanted[job.next_range].last < index)
                ++job.next_range;
            return job.next_range < job.wanted.size() && job.wanted[job.next_range].first <= index;
        };
        writer.last_index = job.wanted.back().last;
    } else {
        writer.take = [&c](std::int64_t, const history::RecordBytes& record) {
            std::int64_t at = record.abend_time();
            return (!c.since || at >= *c.since) && (!c.until || at <= *c.until);
        };
    }
    writer.option = option_of(request.option);
    writer.site = &job.site;
    writer.categories = costs::load_cost_file(job.cost_path);
    writer.history_path = c.history;
    auto now = static_cast<std::int32_t>(c.now);
    writer.clock = [now] { return now; };
    // Either name of standard output is the terminal when standard output is one.
    const bool to_terminal = names_standard_output(request.output) && c.out_is_terminal;
    job.form.utf8 = request.encoding.empty() ? to_terminal : request.encoding == "utf8";
    job.form.lf = request.eol.empty() ? to_terminal : request.eol == "lf";
}

// The printer takes a job whole.
int deliver_to_printer(ReportJob& job, const ReportOptions& request, const ReportContext& c) {
    reports::ReportPageState page_state;
    reports::StringSink bytes;
    ConvertingSink converting(bytes, job.form);
    auto outcome = reports::write_report(job.writer, page_state, converting);
    if (int status = outcome_status(c, outcome, job.cost_path, job.writer, request.output);
        status >= 0)
        return status;
    platform::SpoolerRefusal refusal;
    auto printed = platform::print_bytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.bytes().data()),
                                      bytes.bytes().size()),
        {}, &refusal);
    if (!printed)
        return file_error(c, request.output,
                          refusal.refused ? platform::describe_refusal(refusal)
                                          : std::string(std::strerror(printed.error)));
    return entries_beyond_status(c, job.ranges, outcome, request.skip_missing);
}

// A file or standard output, as the report is written.
int deliver_to_output(ReportJob& job, const ReportOptions& request, const ReportContext& c) {
    std::string reason;
    OutputFiles files;
    files.read = {job.history_path, job.config_path, job.cost_path};
    files.console.history = c.history;
    files.console.site_config = job.config_path;
    files.console.cost_categories = job.cost_path;
    auto output = CommandOutput::open(request.output, c.out, files, reason);
    if (!output) return file_error(c, request.output, reason);
    StreamSink to_stream(output->stream());
    reports::Sink& destination = output->file_sink() ? *output->file_sink() : to_stream;
    ConvertingSink converting(destination, job.form);
    // Bytes kept as written skip the converter: a report is millions of small pieces, and each
    // layer is a call for every one of them.
    reports::Sink& sink = job.form.as_written() ? destination : converting;
    reports::ReportPageState page_state;
    auto outcome = reports::write_report(job.writer, page_state, sink);
    if (outcome.failure == reports::ReportFailure::write_error && !output->to_file())
        return exit_file_error;  // the caller says why its stream failed
    if (int status = outcome_status(c, outcome, job.cost_path, job.writer, request.output);
        status >= 0)
        return status;
    if (output->commit(reason))
        return output->to_file() ? file_error(c, request.output, reason) : exit_file_error;
    // What could be written is delivered; the status says whether it is all that was asked.
    return entries_beyond_status(c, job.ranges, outcome, request.skip_missing);
}

}  // namespace

void add_report_options(CLI::App& command, ReportOptions& request) {
    command.add_option("--option", request.option, "the report: technical, cost, or both")
        ->required()
        ->type_name("OPTION")
        ->check(CLI::IsMember({"technical", "cost", "both"}));
    command.add_option("--entries", request.entries, "entry indexes from 0, like 0,3,5-9")
        ->type_name("LIST");
    command.add_flag("--skip-missing", request.skip_missing,
                     "entries past the end of the file are skipped with exit status 0 (default: "
                     "the others are reported, exit status 1)");
    command.add_option("--output", request.output, "a file, - for standard output, or LPT1")
        ->type_name("FILE")
        ->capture_default_str();
    command
        .add_option("--encoding", request.encoding,
                    "cp437 (the console's bytes) or utf8; default utf8 on a terminal")
        ->type_name("ENCODING")
        ->check(CLI::IsMember({"cp437", "utf8"}));
    command
        .add_option("--eol", request.eol,
                    "line ends: crlf (the console's) or lf; default lf on "
                    "a terminal")
        ->type_name("EOL")
        ->check(CLI::IsMember({"crlf", "lf"}));
    command
        .add_option("--site", request.site,
                    "the directory of VIGILOR.CFG and VIGILOR.CST (default: the current one)")
        ->type_name("DIR")
        ->capture_default_str();
}

int run_report_command(const ReportOptions& request, const ReportContext& c) {
    ReportJob job;
    if (int status = validate(request, c, job.ranges); status >= 0) return status;
    auto history_path = history_host_path(c.history);
    if (!history_path) return file_error(c, c.history, unmapped_volume_reason(c.history));
    job.history_path = *history_path;
    fs::path site_dir = request.site.empty() ? fs::path(".") : fs::path(request.site);
    job.config_path = site_dir / siteconfig::site_config_file_name;
    job.cost_path = site_dir / costs::cost_file_name;
    if (auto status = siteconfig::read_site_config(job.config_path, job.site); !status)
        return file_error(c, job.config_path.string(), read_error_text(status.error));
    // A FIFO would hold the report's open, a device give records for ever.
    if (int error = special_file_error(job.history_path))
        return file_error(c, c.history, read_error_text(error));
    build(job, request, c);
    if (platform::is_printer_name(request.output) || names_printer_device(request.output))
        return deliver_to_printer(job, request, c);
    return deliver_to_output(job, request, c);
}

}  // namespace vigilor::cli
