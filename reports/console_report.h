// The report command of the history browser (F3): which report, where it goes, then the report
// on the browser's marked rows through the report writer, and the offer to view it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/console_files.h"
#include "history/history_file.h"
#include "reports/page_model.h"
#include "reports/report_writer.h"
#include "siteconfig/site_config.h"
#include "ui/kit.h"

namespace vigilor::reports {

constexpr std::size_t viewer_buffer_size = 59000;

// Where a run finds the console's files; the defaults are the console's own.
struct ReportFiles {
    std::filesystem::path site_config{files::site_config_name};
    std::filesystem::path cost_categories{files::cost_categories_name};
    // Never a report destination either (DOS paths).
    std::string unload_password{files::unload_password_path};
    std::string paging_parameters{files::default_paging_parameters_path};
    // The histories the paging module watches as the VGPAGE.INI files of this run name them
    // (the one the default VGPAGE.INI names is read at every report).
    std::vector<std::filesystem::path> watched_histories;
};

struct ReportEnvironment {
    ReportFiles files;
    // The current calendar time; by default the kit's clock.
    std::function<std::int32_t()> clock;
    // The console's current record buffer and selected entry index, left as the pass left
    // them (either may be null).
    ReportShared shared;
    // The last text searched for this run, which the report viewer's find offers and keeps
    // (null: a text of this report's own).
    std::string* find_text = nullptr;
    // The file the browser's list was read from: a report of another file put under the path
    // shows "History File Has Changed" and writes nothing.
    std::optional<history::FileIdentity> listed_file;
    // Set when the run found a marked record no longer the one listed, or another file under the
    // path ("History File Has Changed"): the list then tells it and reads the file again.
    bool* listed_changed = nullptr;
};

// Runs while the browser's list is the kit's current list: the list keeps the history::EntryRow
// of each of its rows as the row's record (ui::list_record). Every marked row's record is checked
// before the destination is opened: when one is there but no longer the record listed, or another
// file stands under the path, "History File Has Changed" and nothing is written; a row past the end
// of a file cut short since is skipped, and the others are reported. The list and its marks are
// left as they were. Returns 0 when the run reached its end, -1 after a cancelled dialog or a
// message.
int run_report(ui::Kit& kit, const std::string& history_path, siteconfig::SiteConfig& site_buffer,
               ReportPageState& page_state, const ReportEnvironment& environment = {});

// The files a report may not be written to: the history `history_path` and the default one,
// the console's files of `files`, the unload password file, the paging module's VGPAGE.INI and
// the history it names (read now), and the other histories the paging module watches.
std::vector<std::filesystem::path> report_guarded_files(const std::string& history_path,
                                                        const ReportFiles& files);

// The entries of the marked rows of a list, in list order.
std::vector<history::EntryRow> marked_entry_rows(const ui::List& list);

}  // namespace vigilor::reports
