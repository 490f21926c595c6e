#include "reports/console_report.h"

#include <unistd.h>

#include <algorithm>
#include <any>
#include <optional>
#include <string>
#include <vector>

#include "costs/cost_file.h"
#include "files/console_files.h"
#include "paging/paging_parameters.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "platform/printer.h"
#include "platform/shown_text.h"
#include "platform/write_guard.h"
#include "reports/help_topics.h"
#include "reports/report_destination.h"
#include "ui/input_line.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/pick_list.h"
#include "ui/screen_scope.h"
#include "ui/text_viewer.h"
#include "ui/yes_no.h"

namespace vigilor::reports {

namespace {

constexpr const char* config_message = "Cannot Open Configuration File. Please Configure First.";
constexpr const char* output_message = "Could Not Open File For Report Output";
constexpr const char* history_message = "Cannot Open History File";
constexpr const char* viewer_message = "Unable To Allocate Memory For Viewer";
constexpr const char* printer_message = "Could Not Print Report";

// The text of the entry chosen with Enter, or nothing after Escape.
std::optional<std::string> choose(ui::Kit& kit, std::string title, int rows, int min_width) {
    ui::PickListSpec spec;
    spec.title = std::move(title);
    spec.rows = rows;
    spec.min_width = min_width;
    spec.accept = ui::result_escape | ui::result_enter;
    std::optional<std::string> chosen;
    ui::run_pick_list(kit, spec, [&kit, &chosen](int result, ui::ListEntry* current) {
        if (result == ui::result_enter && current) chosen = kit.list().current_text();
        return result;
    });
    return chosen;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::optional<ReportOption> ask_option(ui::Kit& kit) {
    for (std::string_view text :
         {option_technical_only_text, option_cost_only_text, option_technical_with_cost_text})
        kit.list().append(std::string(text));
    auto chosen = choose(kit, "Select Report Option", 3, 40);
    if (!chosen) return std::nullopt;
    if (contains(*chosen, "Data Only")) return ReportOption::technical_only;
    if (contains(*chosen, "Data With Cost")) return ReportOption::technical_with_cost;
    if (contains(*chosen, "Analysis Only")) return ReportOption::cost_only;
    return std::nullopt;
}

// The destination name: what was typed, or "LPT1" for the printer.
std::optional<std::string> ask_destination(ui::Kit& kit) {
    kit.list().clear();
    kit.list().append("Disk File");
    kit.list().append("Printer");
    std::optional<std::string> chosen;
    {
        ui::ScreenScope scope(kit, {.help = help_topic::destination});
        chosen = choose(kit, "Report Output Destination", 2, 30);
    }
    if (!chosen) return std::nullopt;
    if (!contains(*chosen, "Disk")) return std::string("LPT1");
    ui::ScreenScope scope(kit, {.help = help_topic::file_name});
    ui::InputSpec spec;
    spec.label = "Report Output File Name: ";
    spec.width = 75;
    spec.max_length = 127;
    std::string name;
    int result = ui::input_line(kit, spec, name);
    if ((result & ui::input_escape) || name.empty()) return std::nullopt;
    return name;
}

// The message of a run that could not be completed. A report the history could not be read for
// is a report that could not be written whole.
std::string_view failure_message(ReportFailure failure) {
    switch (failure) {
        case ReportFailure::none:
            break;
        case ReportFailure::history_open:
            return history_message;
        case ReportFailure::cost_file:
            return cost_file_message;
        case ReportFailure::history_changed:
            return history::history_changed_message;
        case ReportFailure::write_error:
        case ReportFailure::read_error:
            return output_message;
    }
    return {};
}

// The failure's message; a history found changed is also handed to the list.
void show_failure(ui::Kit& kit, ReportFailure failure, const ReportEnvironment& environment) {
    if (failure == ReportFailure::history_changed && environment.listed_changed)
        *environment.listed_changed = true;
    ui::show_message(kit, failure_message(failure));
}

// What goes to the file, with its first bytes kept for the viewer of a file that cannot be
// read back (one the user may write but not read).
class KeepingSink : public Sink {
  public:
    KeepingSink(Sink& out, std::size_t room) : out_(out), room_(room) {}
    void write(std::string_view bytes) override {
        if (kept_.size() < room_) kept_.append(bytes.substr(0, room_ - kept_.size()));
        out_.write(bytes);
    }
    int error() const override { return out_.error(); }
    std::uint64_t bytes_written() const override { return out_.bytes_written(); }
    int flush() override { return out_.flush(); }
    const std::string& kept() const { return kept_; }

  private:
    Sink& out_;
    std::size_t room_;
    std::string kept_;
};

// While the printer takes no bytes the busy notice stays and the clock goes on; Escape or
// Alt+F10 gives the print up.
bool abandon_print(ui::Kit& kit) {
    kit.refresh();
    const int key = kit.backend().read_key(100);
    // A terminal too small to show the notice gives nothing up unseen but by Alt+F10.
    if (kit.backend().too_small()) return key == ui::key_alt_f10;
    return key == ui::key_escape || key == ui::key_alt_f10;
}

// The first viewer_buffer_size bytes of the report: read back from the file, or those kept
// while writing a file that cannot be read. The report is complete on disk by now: should a
// read back fail part-way, the viewer shows the pieces read before it.
std::string report_text(const ReportDestination& destination, const std::string& kept) {
    if (!destination.readable) return kept;
    constexpr std::size_t piece = 4096;
    std::string buffer(viewer_buffer_size, '\0');
    std::size_t got = 0;
    while (got < buffer.size()) {
        const long long n = platform::read_at(destination.file.get(), got, buffer.data() + got,
                                              std::min(piece, buffer.size() - got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    buffer.resize(got);
    return buffer;
}

// False when the viewer's buffer could not be had (the message was shown).
bool show_report(ui::Kit& kit, const ReportDestination& destination, const std::string& kept,
                 std::string& find_text) {
    if (kit.take_alloc_failure(ui::Kit::Alloc::viewer)) {
        ui::show_message(kit, viewer_message);
        return false;
    }
    const std::string buffer = report_text(destination, kept);
    {
        ui::ScreenScope keys(kit, {.key_help = ui::KeyHelp::plain});
        ui::ScreenScope scope(kit, {.help = help_topic::report_viewer});
        ui::view_text(kit, find_text, "Report Output", buffer, 17, 78);
    }
    return true;
}

}  // namespace

std::vector<std::filesystem::path> report_guarded_files(const std::string& history_path,
                                                        const ReportFiles& files) {
    files::ConsoleFiles console;
    console.history = history_path;
    console.site_config = files.site_config;
    console.cost_categories = files.cost_categories;
    console.unload_password = files.unload_password;
    std::vector<std::filesystem::path> paths = files::guarded_files(console);
    // The paging module's file is no report either, nor the history it watches.
    if (auto host = platform::resolve_dos_path(files.paging_parameters)) {
        paths.push_back(*host);
        if (auto watched = paging::watched_history(*host)) paths.push_back(*watched);
    }
    paths.insert(paths.end(), files.watched_histories.begin(), files.watched_histories.end());
    return paths;
}

std::vector<history::EntryRow> marked_entry_rows(const ui::List& list) {
    std::vector<history::EntryRow> rows;
    for (const ui::ListEntry& entry : list.entries()) {
        if (!entry.mark) continue;
        if (const auto* row = ui::list_record<history::EntryRow>(list, entry)) rows.push_back(*row);
    }
    return rows;
}

namespace {

struct Choice {
    ReportOption option;
    std::string destination;
};

// The report and its destination, asked in dialogs whose list is the current one for them only:
// the browser's list comes back afterwards. Nothing after Escape.
std::optional<Choice> ask_report(ui::Kit& kit) {
    ui::ScreenScope dialog(kit, {.fresh_list = true});
    kit.list().set_order(ui::List::Order::insertion);
    auto option = ask_option(kit);
    if (!option) return std::nullopt;
    auto destination = ask_destination(kit);
    if (!destination) return std::nullopt;
    return Choice{*option, std::move(*destination)};
}

// The site configuration loaded, every marked row's record checked and the destination file
// opened (none for the printer), in that order; false after a message. A marked entry whose
// record is no longer the one listed stops the run before the destination is opened, so that
// nothing is written.
bool open_report(ui::Kit& kit, const std::string& history_path,
                 const std::vector<history::EntryRow>& rows, siteconfig::SiteConfig& site_buffer,
                 const ReportEnvironment& environment, const std::string& destination,
                 ReportDestination& file) {
    siteconfig::LoadResult loaded =
        siteconfig::load_site_config(environment.files.site_config, site_buffer);
    if (loaded.outcome != siteconfig::LoadOutcome::loaded) {
        ui::show_message(kit, config_message);
        return false;
    }
    if (const ReportOutcome checked = check_entry_rows(history_path, rows, environment.listed_file);
        !checked.ok()) {
        show_failure(kit, checked.failure, environment);
        return false;
    }
    if (platform::is_printer_name(destination)) return true;
    auto opened =
        open_report_destination(destination, report_guarded_files(history_path, environment.files));
    if (!opened) {
        ui::show_message(kit, output_message);
        return false;
    }
    file = std::move(opened.value);
    return true;
}

ReportRequest report_request(ui::Kit& kit, const std::string& history_path,
                             const std::vector<history::EntryRow>& rows, ReportOption option,
                             siteconfig::SiteConfig& site_buffer,
                             const ReportEnvironment& environment) {
    ReportRequest request;
    request.entry_rows = rows;
    request.listed_file = environment.listed_file;
    request.option = option;
    request.site = &site_buffer;
    if (has_cost_analysis(option))
        request.categories = costs::load_cost_file(environment.files.cost_categories);
    request.history_path = history_path;
    request.clock = environment.clock ? environment.clock : [&kit] {
        return static_cast<std::int32_t>(kit.backend().now());
    };
    request.progress = [&kit](std::uint64_t done, std::uint64_t total) {
        kit.busy_progress(done, total);
    };
    return request;
}

// Hands the printer what was written; false after a message.
bool print_report(ui::Kit& kit, const StringSink& printed) {
    platform::SpoolerRefusal refusal;
    if (platform::print_bytes(
            std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>(printed.bytes().data()),
                printed.bytes().size()),
            [&kit] { return abandon_print(kit); }, &refusal))
        return true;
    // The console keeps no log: what lp said goes on a second line of the box, in the screen's
    // code page and without a byte that could steer the terminal.
    std::string text = printer_message;
    if (refusal.refused) {
        text += '\n';
        platform::append_shown(text, platform::utf8_to_cp437(platform::describe_refusal(refusal)));
    }
    ui::show_message(kit, text);
    return false;
}

// The offer to view the report written to a file; -1 when the viewer could not be had.
int view_report(ui::Kit& kit, const ReportDestination& file, const KeepingSink* keeping,
                const ReportEnvironment& environment) {
    int answer;
    {
        ui::ScreenScope scope(kit, {.help = help_topic::view_question});
        answer = ui::ask_yes_no(kit, "View Report Output ?", true);
    }
    std::string own_find_text;
    std::string& find_text = environment.find_text ? *environment.find_text : own_find_text;
    if (answer == 1 &&
        !show_report(kit, file, keeping ? keeping->kept() : std::string(), find_text))
        return -1;
    return 0;
}

}  // namespace

int run_report(ui::Kit& kit, const std::string& history_path, siteconfig::SiteConfig& site_buffer,
               ReportPageState& page_state, const ReportEnvironment& environment) {
    page_state.page_number = 1;
    page_state.lines_on_page = -1;
    const std::optional<Choice> choice = ask_report(kit);
    if (!choice) return -1;
    const std::vector<history::EntryRow> rows = marked_entry_rows(kit.list());
    ReportDestination file;
    if (!open_report(kit, history_path, rows, site_buffer, environment, choice->destination, file))
        return -1;
    const bool to_printer = platform::is_printer_name(choice->destination);
    ReportRequest request =
        report_request(kit, history_path, rows, choice->option, site_buffer, environment);

    kit.show_busy();
    StringSink printed;
    std::optional<FdSink> disk;
    std::optional<KeepingSink> keeping;
    if (!to_printer) {
        disk.emplace(file.file.get());
        if (!file.readable) keeping.emplace(*disk, viewer_buffer_size);
    }
    Sink& out = to_printer ? static_cast<Sink&>(printed)
                : keeping  ? static_cast<Sink&>(*keeping)
                           : static_cast<Sink&>(*disk);
    ReportOutcome outcome = write_report(request, page_state, out, environment.shared);

    // The printer gets what was written, as a file keeps it, also when the run stops early;
    // but not a report the history could not be read for, which would pass for a whole one.
    const bool cut_short = outcome.failure == ReportFailure::read_error ||
                           outcome.failure == ReportFailure::history_changed;
    if (to_printer && outcome.failure != ReportFailure::history_open && !cut_short &&
        !print_report(kit, printed))
        return -1;
    if (!outcome.ok()) {
        show_failure(kit, outcome.failure, environment);
        return -1;
    }
    if (to_printer) return 0;
    return view_report(kit, file, keeping ? &*keeping : nullptr, environment);
}

}  // namespace vigilor::reports
