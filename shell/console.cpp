#include "shell/console.h"

#include <filesystem>
#include <string>
#include <vector>

#include "costs/cost_manager.h"
#include "files/console_files.h"
#include "history/history_browser.h"
#include "paging/paging_setup.h"
#include "password/password_dialogue.h"
#include "platform/product.h"
#include "reports/console_report.h"
#include "reports/entry_pricing.h"
#include "siteconfig/business_hours.h"
#include "siteconfig/site_config.h"

namespace vigilor::shell {
namespace {

// What the console keeps for its whole run; the screens get what they need by reference.
struct ConsoleState {
    history::HistorySession history;  // history path, selected entry, current record
    // The paging setup copies this default at every run; nothing writes it.
    const std::string paging_file_path{files::default_paging_parameters_path};
    siteconfig::SiteConfig site_config;  // the site configuration buffer
    reports::ReportPageState report_pages;
    // The histories that the VGPAGE.INI files read or saved in this run name for the paging
    // module to watch: never a report's destination, as ABEND.HST is not.
    std::vector<std::filesystem::path> watched_histories;
};

}  // namespace

ui::Identity console_identity() {
    ui::Identity id;
    id.program_title = platform::product_title;
    id.program_version = platform::product_version;
    id.short_name = platform::product_short_name;
    id.message_title = "<<< INFORM >>>";
    id.banner_1 = platform::copyright_line;
    id.banner_2 = platform::rights_line;
    return id;
}

void run_console(ui::Kit& kit) {
    ConsoleState state;
    state.history.run_report = [&state](ui::Kit& k) {
        reports::ReportEnvironment environment;
        environment.files.watched_histories = state.watched_histories;
        environment.shared.current_record = &state.history.current;
        environment.shared.selected_index = &state.history.selected_index;
        environment.find_text = &state.history.find_text;
        environment.listed_file = state.history.listed_file;
        environment.listed_changed = &state.history.listed_changed;
        reports::run_report(k, state.history.history_path, state.site_config, state.report_pages,
                            environment);
    };
    // The ABEND Groups price their groups with the files the report reads.
    state.history.pricing = [] {
        const reports::ReportFiles files;
        return reports::site_entry_pricing(files.site_config, files.cost_categories);
    };
    MenuActions actions;
    actions.view_history = [&] { history::run_history_browser(kit, state.history); };
    actions.cost_categories = [&] { costs::run_cost_manager(kit); };
    actions.business_hours = [&] { siteconfig::run_business_hours(kit, state.site_config); };
    actions.password = [&] { password::run_password_dialogue(kit); };
    actions.paging_setup = [&] {
        // The history the browser uses is no profile either, wherever it was typed.
        paging::run_paging_setup(kit, state.paging_file_path,
                                 {.history = state.history.history_path}, &state.watched_histories);
    };
    run_main_menu(kit, actions);
}

}  // namespace vigilor::shell
