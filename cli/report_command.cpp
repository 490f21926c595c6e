#include "cli/report_command.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <ostream>

#include "cli/app.h"
#include "cli/entry_list.h"
#include "cli/history_scan.h"
#include "cli/messages.h"
#include "costs/cost_file.h"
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
    return cli::file_error(c.err, name, reason);
}

// The same file, whatever names lead to it (links, letter case through the volume mapping).
// Two names of which neither exists yet are the same file when they lead to the same place:
// writing the report there would create the file the other name stands for.
bool same_file(const fs::path& a, const fs::path& b) {
    struct stat sa {
    }, sb{};
    const bool a_exists = ::stat(a.c_str(), &sa) == 0, b_exists = ::stat(b.c_str(), &sb) == 0;
    if (a_exists || b_exists)
        return a_exists && b_exists && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// The site configuration as the console reads it: the first 142 bytes, a short file leaving
// zeros. The tool only reads it, so a file the user may read but not write still serves.
platform::Status read_site_config(const fs::path& path, siteconfig::SiteConfig& site) {
    site.clear();
    if (int error = special_file_error(path)) return platform::Status::failure(error);
    auto file = platform::ReadFile::open(path);
    if (!file) return platform::Status::failure(file.error);
    long long n = file.value.read_at(0, site.bytes.data(), site.bytes.size());
    return n < 0 ? platform::Status::failure(static_cast<int>(-n)) : platform::Status::success();
}

// Writes the finished report: standard output, the printer, or a file replaced whole (a
// device or pipe is written to as it stands, since nothing can be renamed over it).
int deliver(const ReportContext& c, const std::string& output, const std::string& bytes) {
    if (output == "-") {
        c.out << bytes;
        return exit_success;
    }
    if (platform::is_printer_name(output)) {
        auto status = platform::print_bytes(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        return status ? exit_success : file_error(c, output, std::strerror(status.error));
    }
    std::error_code ec;
    auto st = fs::status(output, ec);
    if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
        std::ofstream stream(output, std::ios::binary);
        stream << bytes;
        stream.flush();
        if (!stream) return file_error(c, output, "cannot be written");
        return exit_success;
    }
    auto status = platform::save_file(output, std::string_view(bytes));
    return status ? exit_success : file_error(c, output, std::strerror(status.error));
}

reports::ReportOption option_of(const std::string& name) {
    if (name == "cost") return reports::ReportOption::cost_only;
    if (name == "both") return reports::ReportOption::technical_with_cost;
    return reports::ReportOption::technical_only;
}

}  // namespace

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
        .add_option("--site", request.site,
                    "the directory of VIGILOR.CFG and VIGILOR.CST (default: the current one)")
        ->type_name("DIR")
        ->capture_default_str();
}

int run_report_command(const ReportRequest& request, const ReportContext& c) {
    bool by_period = c.since || c.until;
    if (!request.entries.empty() && by_period)
        return usage(c, "--entries cannot be used with --since or --until");
    if (request.entries.empty() && !by_period)
        return usage(c, "report needs --entries LIST, or --since DATE and --until DATE");
    if (request.output.empty()) return usage(c, "--output needs a file name, - or LPT1");
    // The report's clock is the 32-bit calendar time of the history file, as the console's is.
    if (c.now < INT32_MIN || c.now > INT32_MAX)
        return usage(c, "the clock of a report must lie between 1901-12-13 and 2038-01-19");
    std::optional<std::vector<EntryRange>> ranges;
    if (!request.entries.empty()) {
        ranges = parse_entry_list(request.entries);
        if (!ranges)
            return usage(c, "--entries: \"" + request.entries +
                                "\" is not a list of entry indexes like 0,3,5-9");
    }

    auto history_path = history_host_path(c.history);
    if (!history_path) return file_error(c, c.history, unmapped_volume_reason(c.history));
    fs::path site_dir = request.site.empty() ? fs::path(".") : fs::path(request.site);
    fs::path config_path = site_dir / siteconfig::site_config_file_name;
    fs::path cost_path = site_dir / costs::cost_file_name;
    if (request.output != "-" && !platform::is_printer_name(request.output)) {
        for (const auto& own : {*history_path, config_path, cost_path}) {
            if (same_file(request.output, own))
                return file_error(c, request.output,
                                  "is a file the report reads; choose another output");
        }
        // The files the console writes for the server and paging modules are not reports'
        // either, as the console's own report command refuses them.
        for (const char* dos : {"SYS:\\SYSTEM\\VIGILOR.BIN", "SYS:\\VIGILOR\\VGPAGE.INI"}) {
            auto module_file = platform::resolve_dos_path(dos);
            if (module_file && same_file(request.output, *module_file))
                return file_error(c, request.output,
                                  "is a file of the server or paging module; choose another "
                                  "output");
        }
    }

    siteconfig::SiteConfig site;
    if (auto status = read_site_config(config_path, site); !status)
        return file_error(c, config_path.string(), read_error_text(status.error));
    auto entries = read_history(*history_path);
    if (!entries) return file_error(c, c.history, read_error_text(entries.error));
    std::int64_t count = static_cast<std::int64_t>(entries.value.size());

    std::vector<std::int64_t> indexes;
    if (ranges) {
        indexes = select_entries(*ranges, count);
        if (names_entry_beyond(*ranges, count)) {
            c.err << "vigilor-report: " << c.history << " holds " << count
                  << " entries; the entries from " << count << " on are skipped\n";
            // The console's pass walks to the end of the file for such a mark and is left with
            // the file's last record, whose server and day the cost overview names: one index
            // past the end, after all the others, does the same.
            indexes.push_back(count);
        }
    } else {
        for (const auto& e : entries.value) {
            if ((!c.since || e.record.abend_time >= *c.since) &&
                (!c.until || e.record.abend_time <= *c.until))
                indexes.push_back(e.index);
        }
    }
    reports::ReportRequest writer_request;
    writer_request.entry_indexes = indexes;
    writer_request.option = option_of(request.option);
    writer_request.site = &site;
    writer_request.categories = costs::load_cost_file(cost_path);
    writer_request.history_path = c.history;
    auto now = static_cast<std::int32_t>(c.now);
    writer_request.clock = [now] { return now; };
    reports::ReportPageState page_state;
    reports::StringSink bytes;
    auto outcome = reports::write_report(writer_request, page_state, bytes);
    switch (outcome.failure) {
        case reports::ReportFailure::none:
            break;
        case reports::ReportFailure::history_open:
            return file_error(c, c.history, std::strerror(outcome.error));
        case reports::ReportFailure::cost_file:
            return file_error(c, cost_path.string(),
                              read_error_text(writer_request.categories.error));
        case reports::ReportFailure::write_error:
            return file_error(c, "report", std::strerror(outcome.error));
    }
    return deliver(c, request.output, bytes.bytes());
}

}  // namespace vigilor::cli
