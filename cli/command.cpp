#include "cli/command.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ostream>

#include "cli/app.h"
#include "cli/calendar.h"
#include "cli/messages.h"

namespace vigilor::cli {

int Run::usage(const std::string& message) const {
    return usage_error(err, message);
}

int Run::file_error(const std::string& name, const std::string& reason) const {
    return cli::file_error(err, name, reason);
}

void add_dates(CLI::App& command, DateOptions& period) {
    command.add_option("--since", period.since, "first day or second of the period (local time)")
        ->type_name("DATE");
    command.add_option("--until", period.until, "last day or second of the period (local time)")
        ->type_name("DATE");
}

void add_output(CLI::App& command, std::string& output) {
    command
        .add_option("--output", output,
                    "a file, replaced whole when the command succeeds; - for standard output")
        ->type_name("FILE")
        ->capture_default_str();
}

std::optional<Dates> read_dates(const Run& run, const DateOptions& period, int& status) {
    Dates d;
    auto parse = [&](const char* option, const std::string& text, DayEdge edge, std::int64_t now,
                     std::optional<std::int64_t>& into) {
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
    std::string now_text = run.common.now;
    const char* now_option = "--now";
    if (now_text.empty()) {
        const char* env = std::getenv(now_variable);
        if (env && *env) now_text = env, now_option = now_variable;
    }
    std::optional<std::int64_t> now;
    if (!parse(now_option, now_text, DayEdge::start, std::time(nullptr), now)) return std::nullopt;
    d.now = now ? *now : static_cast<std::int64_t>(std::time(nullptr));
    if (!parse("--since", period.since, DayEdge::start, d.now, d.since) ||
        !parse("--until", period.until, DayEdge::end, d.now, d.until))
        return std::nullopt;
    if (d.since && d.until && *d.since > *d.until) {
        status = run.usage("--since " + period.since + " is after --until " + period.until);
        return std::nullopt;
    }
    auto clamp = [](std::optional<std::int64_t>& t, bool& cut) {
        if (!t) return;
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

int Walk::each(const std::function<bool(std::size_t, const HistoryEntry&)>& visit) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        int error = sources[i].scan.each([&](const HistoryEntry& e) { return visit(i, e); }, texts);
        if (error) {
            failed = sources[i].name;
            return error;
        }
        if (const auto& tail = sources[i].scan.damaged_tail())
            damaged.emplace_back(sources[i].name, *tail);
    }
    return 0;
}

std::optional<Walk> start_walk(const Run& run, const DateOptions& period, const std::string& output,
                               int& status, std::optional<Dates> dates) {
    if (!dates) dates = read_dates(run, period, status);
    if (!dates) return std::nullopt;
    Walk walk;
    walk.dates = *dates;
    walk.output_name = output;
    OutputFiles files;
    const auto& histories = run.common.histories;
    for (const auto& name : histories) {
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
        walk.sources.push_back(Source{name, std::move(scan.value)});
        files.read.push_back(*path);
    }
    std::string reason;
    if (!histories.empty()) files.console.history = histories.front();
    walk.output = CommandOutput::open(output, run.out, files, reason);
    if (!walk.output) {
        status = run.file_error(output, reason);
        return std::nullopt;
    }
    return walk;
}

int finish_walk(const Run& run, Walk& walk, int read_error) {
    CommandOutput& output = *walk.output;
    int write_error = stream_error(output.stream());
    if (write_error && !output.to_file()) return exit_file_error;
    if (write_error) return run.file_error(walk.output_name, std::strerror(write_error));
    if (read_error) return run.file_error(walk.failed, read_error_text(read_error));
    std::string reason;
    if (output.commit(reason))
        return output.to_file() ? run.file_error(walk.output_name, reason) : exit_file_error;
    for (const auto& [name, tail] : walk.damaged)
        run.file_error(name, "the walk stopped at byte " + std::to_string(tail.offset) +
                                 ", at a record that does not read as a history's; " +
                                 std::to_string(tail.unread) + " bytes after it were left unread");
    return walk.damaged.empty() ? exit_success : exit_file_error;
}

}  // namespace vigilor::cli
