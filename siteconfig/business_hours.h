// The business hours form: the whole site configuration in one form of 22 fields, saved to
// VIGILOR.CFG when the user leaves it and agrees to save.
#pragma once

#include <filesystem>

#include "siteconfig/site_config.h"
#include "ui/kit.h"

namespace vigilor::siteconfig {

// Runs the form over `buffer`, the console's site configuration buffer, which holds the record
// last loaded or saved afterwards. Returns 0, or -1 when the file could not be opened or saved.
int run_business_hours(ui::Kit& kit, SiteConfig& buffer);
// The same over a configuration file elsewhere than the current directory.
int run_business_hours(ui::Kit& kit, SiteConfig& buffer, const std::filesystem::path& file);

}  // namespace vigilor::siteconfig
