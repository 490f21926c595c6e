/*
 * Builds the host paths under which the console's own files may be found. DOS paths go through
 * add_dos, which drops those that resolve to nothing, while host paths are added as they stand.
 * Nothing is checked for existence, and a path may appear twice, as the history does when it is
 * the default one.
 */
#include "files/console_files.h"

#include <cstdlib>
#include <system_error>

#include "platform/dos_path.h"

namespace vigilor::files {

namespace {

void add_dos(std::vector<fs::path>& out, std::string_view dos) {
    if (dos.empty()) return;
    if (auto host = platform::resolve_dos_path(dos); host && !host->empty()) out.push_back(*host);
}

}  // namespace

std::vector<fs::path> help_file_places(std::string_view name) {
    std::vector<fs::path> places;
    if (name.empty()) return places;
    places.emplace_back(name);
    if (name.find('/') != std::string_view::npos) return places;
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (true) {
            const auto colon = rest.find(':');
            const std::string_view dir = rest.substr(0, colon);
            // An empty PATH element means the current directory: ":/usr/bin" gives the bare name,
            // then the name under /usr/bin.
            places.push_back(dir.empty() ? fs::path(name) : fs::path(dir) / name);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path dir = exe.parent_path();
        places.push_back(dir / name);
        // Normalising works on the text alone, so /opt/bin leads to /opt/share/vigilor without
        // touching the disk.
        places.push_back((dir / ".." / "share" / "vigilor" / name).lexically_normal());
    }
    return places;
}

std::vector<fs::path> guarded_files(const ConsoleFiles& files) {
    std::vector<fs::path> out;
    add_dos(out, files.history);
    add_dos(out, default_history_path);
    if (!files.site_config.empty()) out.push_back(files.site_config);
    if (!files.cost_categories.empty()) out.push_back(files.cost_categories);
    add_dos(out, files.unload_password);
    for (fs::path& place : help_file_places(files.help_file)) out.push_back(std::move(place));
    return out;
}

}  // namespace vigilor::files
