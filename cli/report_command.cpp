/*
 * Runs the report command: it checks the options, reads the inputs and has the report writer send
 * the chosen entries to a file, a stream or the printer. The history is first walked once, to
 * count its entries and pick those of a period; the resulting indexes, the site settings and the
 * cost categories then go into one writer request. The report passes through a converting sink
 * that sets its encoding and line ends. A failed step returns its exit status at once, so an
 * output file is committed only after the report has succeeded.
 */
#include "cli/report_command.h"

#include <CLI/CLI.hpp>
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
#include "platform/save_file.h"
#include "reports/report_writer.h"
#include "siteconfig/site_config.h"

namespace vigilor::cli {
namespace {

namespace fs = std::filesystem;

int usage(const ReportContext& c, const std::string& message) {
    return usage_error(c.err, message);
}

int file_error(const ReportContext& c, const std::string& name, const std::string& reason) {
    // The qualified name is needed: inside this namespace the plain name finds this wrapper first
    // and hides the outer function.
    return cli::file_error(c.err, name, reason);
}

// The entries of the history that the report takes, from one walk over the records alone (no
// saved screen is read): the number of entries, and with a period the indexes of its ABENDs.
struct Selection {
    std::int64_t count = 0;
    std::vector<std::int64_t> in_period;
};
platform::Result<Selection> select_history(const fs::path& path, const ReportContext& c,
                                           bool by_period) {
    // Tested before the open, so that a special file is refused without being opened.
    if (int error = special_file_error(path)) return platform::Result<Selection>::failure(error);
    auto reader = history::HistoryReader::open_file(path);
    if (!reader) return platform::Result<Selection>::failure(reader.error);
    Selection selection;
    long long n = 0;
    // read_record answers above 0 for a record, 0 at the end and a negated error number on
    // failure, which is turned positive again after the loop.
    while ((n = reader.value.read_record()) > 0) {
        std::int64_t at = reader.value.record_bytes().abend_time();
        // Both bounds are included, and a missing one leaves that side open. The count below takes
        // in the records outside the period too.
        if (by_period && (!c.since || at >= *c.since) && (!c.until || at <= *c.until))
            selection.in_period.push_back(reader.value.current_index());
        ++selection.count;
        reader.value.skip_screens();
    }
    if (n < 0) return platform::Result<Selection>::failure(static_cast<int>(-n));
    return platform::Result<Selection>::success(std::move(selection));
}

// A name other than cost or both means the technical report; the option's own check has already
// limited the names to three.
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
    // Callers test for a status of 0 or more, so -1 cannot be mistaken for an exit status.
    if (outcome.ok()) return -1;
    // The reason for a cost file failure is kept in the request's own load result, so the request
    // must be the one that was given to the writer.
    if (outcome.failure == reports::ReportFailure::cost_file)
        return file_error(c, cost_path.string(), read_error_text(request.categories.error));
    if (outcome.failure == reports::ReportFailure::write_error)
        return file_error(c, output, std::strerror(outcome.error));
    return file_error(c, c.history, std::strerror(outcome.error));
}

}  // namespace

// The parser keeps references to the fields of `request` and fills them when it parses, so
// `request` must outlive the parsing. Encoding and line ends show no captured default, because
// empty means that the terminal decides.
void add_report_options(CLI::App& command, ReportRequest& request) {
    command.add_option("--option", request.option, "the report: technical, cost, or both")
        ->required()
        ->type_name("OPTION")
        ->check(CLI::IsMember({"technical", "cost", "both"}));
    command.add_option("--entries", request.entries, "entry indexes from 0, like 0,3,5-9")
        ->type_name("LIST");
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

int run_report_command(const ReportRequest& request, const ReportContext& c) {
    // One bound alone is enough to make a period, and the two tests below leave exactly one way of
    // choosing entries.
    bool by_period = c.since || c.until;
    if (!request.entries.empty() && by_period)
        return usage(c, "--entries cannot be used with --since or --until");
    if (request.entries.empty() && !by_period)
        return usage(c, "report needs --entries LIST, or --since DATE and --until DATE");
    if (request.output.empty()) return usage(c, "--output needs a file name, - or LPT1");
    // The report's clock is the 32-bit calendar time of the history file, as the console's is.
    if (c.now < INT32_MIN || c.now > INT32_MAX)
        return usage(c, "the clock of a report must lie between 1901-12-13 and 2038-01-19");
    // Stays empty when a period chooses, which is how the later steps tell the two ways apart.
    std::optional<std::vector<EntryRange>> ranges;
    if (!request.entries.empty()) {
        ranges = parse_entry_list(request.entries);
        if (!ranges)
            return usage(c, "--entries: \"" + request.entries +
                                "\" is not a list of entry indexes like 0,3,5-9");
    }

    // The mapped path is used to open the file, while messages and the report itself keep the name
    // as typed.
    auto history_path = history_host_path(c.history);
    if (!history_path) return file_error(c, c.history, unmapped_volume_reason(c.history));
    fs::path site_dir = request.site.empty() ? fs::path(".") : fs::path(request.site);
    fs::path config_path = site_dir / siteconfig::site_config_file_name;
    fs::path cost_path = site_dir / costs::cost_file_name;
    // Done before anything is read: the output is compared with the three input files, so that a
    // report is not written over its own history or settings. A printer name is no file to
    // compare.
    if (!platform::is_printer_name(request.output)) {
        std::string refusal =
            refused_output(request.output, {*history_path, config_path, cost_path});
        if (!refusal.empty()) return file_error(c, request.output, refusal);
    }

    // The writer request holds a pointer to this object, so it must live until write_report
    // returns.
    siteconfig::SiteConfig site;
    if (auto status = siteconfig::read_site_config(config_path, site); !status)
        return file_error(c, config_path.string(), read_error_text(status.error));
    auto selection = select_history(*history_path, c, by_period);
    if (!selection) return file_error(c, c.history, read_error_text(selection.error));
    std::int64_t count = selection.value.count;

    std::vector<std::int64_t> indexes;
    if (ranges) {
        indexes = select_entries(*ranges, count);
        // With 7 entries, the list 0,3,5-9 names 7 to 9 as well: the message says that the entries
        // from 7 on are skipped, and index 7 is added at the end.
        if (names_entry_beyond(*ranges, count)) {
            c.err << "vigilor-report: " << c.history << " holds " << count
                  << " entries; the entries from " << count << " on are skipped\n";
            // The console's pass walks to the end of the file for such a mark and is left with
            // the file's last record, whose server and day the cost overview names: one index
            // past the end, after all the others, does the same.
            indexes.push_back(count);
        }
    } else {
        indexes = std::move(selection.value.in_period);
    }
    reports::ReportRequest writer_request;
    writer_request.entry_indexes = indexes;
    writer_request.option = option_of(request.option);
    writer_request.site = &site;
    // A failed load is not reported here; it ends the command only if the writer answers with a
    // cost file failure.
    writer_request.categories = costs::load_cost_file(cost_path);
    writer_request.history_path = c.history;
    // The range check above keeps this cast from changing the value. The clock then gives the same
    // time at each call, however long the report takes.
    auto now = static_cast<std::int32_t>(c.now);
    writer_request.clock = [now] { return now; };
    reports::ReportPageState page_state;
    const bool to_terminal = request.output == "-" && c.out_is_terminal;
    TextForm form;
    // An explicit choice wins, and the two settings are independent: on a terminal, cp437 alone
    // still leaves LF line ends.
    form.utf8 = request.encoding.empty() ? to_terminal : request.encoding == "utf8";
    form.lf = request.eol.empty() ? to_terminal : request.eol == "lf";
    if (platform::is_printer_name(request.output)) {
        // The printer takes a job whole.
        reports::StringSink bytes;
        ConvertingSink converting(bytes, form);
        auto outcome = reports::write_report(writer_request, page_state, converting);
        // Tested before printing, so a report that fails midway sends nothing to the printer.
        if (int status = outcome_status(c, outcome, cost_path, writer_request, request.output);
            status >= 0)
            return status;
        auto printed = platform::print_bytes(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.bytes().data()), bytes.bytes().size()));
        return printed ? exit_success : file_error(c, request.output, std::strerror(printed.error));
    }
    std::string reason;
    auto output = CommandOutput::open(request.output, c.out, reason);
    if (!output) return file_error(c, request.output, reason);
    StreamSink to_stream(output->stream());
    ConvertingSink sink(output->file_sink() ? *output->file_sink() : to_stream, form);
    auto outcome = reports::write_report(writer_request, page_state, sink);
    // Applies to standard output; a failed write to a file is reported below under the file's
    // name.
    if (outcome.failure == reports::ReportFailure::write_error && !output->to_file())
        return exit_file_error;  // the caller says why its stream failed
    if (int status = outcome_status(c, outcome, cost_path, writer_request, request.output);
        status >= 0)
        return status;
    // commit answers true on failure, with the text in `reason`.
    if (output->commit(reason))
        return output->to_file() ? file_error(c, request.output, reason) : exit_file_error;
    return exit_success;
}

}  // namespace vigilor::cli
