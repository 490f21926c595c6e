// The console's own files, named once: the site configuration, the cost categories, the unload
// password file, the help file and the default history and paging parameters, and where each
// is. The typed-destination guard (platform/write_guard.h) is handed the host paths below, so
// that no typed path may name one of them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vigilor::files {

namespace fs = std::filesystem;

constexpr std::string_view site_config_name = "VIGILOR.CFG";
constexpr std::string_view cost_categories_name = "VIGILOR.CST";
constexpr std::string_view help_file_name = "VIGILOR.HLP";
constexpr std::string_view default_history_path = "SYS:\\VIGILOR\\ABEND.HST";
constexpr std::string_view unload_password_path = "SYS:\\SYSTEM\\VIGILOR.BIN";
// The paging module's file where the console offers it (its setup may be given another path).
constexpr std::string_view default_paging_parameters_path = "SYS:\\VIGILOR\\VGPAGE.INI";

// The files no typed path may name. Paths may be DOS paths ("SYS:\..."); a volume that is not
// mapped names nothing.
struct ConsoleFiles {
    std::string history{default_history_path};  // the one the browser uses
    fs::path site_config{site_config_name};
    fs::path cost_categories{cost_categories_name};
    std::string unload_password{unload_password_path};
    std::string help_file{help_file_name};  // a bare name: wherever the kit looks for it
};

// Host paths of the history the browser uses and of the default one, of the site configuration,
// the cost categories, the unload password file and of every help file of that name where the
// kit looks for one.
std::vector<fs::path> guarded_files(const ConsoleFiles& files = {});

// The places the kit looks for a help file called `name`, in its order: the name itself, then
// (for a bare name) each PATH directory, the executable's directory and <exe dir>/../share/vigilor.
std::vector<fs::path> help_file_places(std::string_view name);

}  // namespace vigilor::files
