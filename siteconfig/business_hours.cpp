#include "siteconfig/business_hours.h"

#include "siteconfig/business_hours_form.h"
#include "ui/messages.h"

namespace vigilor::siteconfig {

namespace {

// The form over the site configuration read from `file`, and its save.
int run_business_hours_form(ui::Kit& kit, ui::Form& form, SiteConfig& buffer,
                            const std::filesystem::path& file) {
    const LoadResult loaded = load_site_config(file, buffer);
    if (loaded.outcome == LoadOutcome::open_failed) {
        ui::show_message(kit, "Cannot Open Configuration File");
        return -1;
    }
    if (loaded.outcome == LoadOutcome::loaded) fill_form_from_record(form, buffer);

    const int answer = form.run(ui::save_changes_check);
    if (answer <= 0 || (answer & ui::save_yes) == 0) return 0;

    // The buffer takes the new values only once they are on disk, so that it always holds the
    // record last loaded or saved.
    SiteConfig edited = buffer;
    copy_form_to_record(form, edited);
    if (auto st = save_site_config(file, edited); !st) {
        ui::show_message(kit, "Could Not Create Config File");
        return -1;
    }
    buffer = edited;
    return 0;
}

}  // namespace

int run_business_hours(ui::Kit& kit, SiteConfig& buffer) {
    return run_business_hours(kit, buffer, std::filesystem::path(site_config_file_name));
}

int run_business_hours(ui::Kit& kit, SiteConfig& buffer, const std::filesystem::path& file) {
    return ui::run_new_form(
        kit, [&] { return build_business_hours_form(kit); },
        [&](ui::Form& form) { return run_business_hours_form(kit, form, buffer, file); });
}

}  // namespace vigilor::siteconfig
