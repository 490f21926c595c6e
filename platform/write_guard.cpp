#include "platform/write_guard.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/dos_path.h"

namespace vigilor::platform {

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void add_dos(std::vector<fs::path>& out, std::string_view dos) {
    if (dos.empty()) return;
    if (auto host = resolve_dos_path(dos); host && !host->empty()) out.push_back(*host);
}

// The file behind VIGILOR_LPT1, the one device a report may go to as it stands.
bool is_printer_file(const struct stat& opened) {
    const char* device = std::getenv("VIGILOR_LPT1");
    struct stat st;
    return device && *device && ::stat(device, &st) == 0 && same_file(st, opened);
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

bool is_one_of(const struct stat& opened, std::span<const fs::path> files) {
    for (const fs::path& path : files) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && same_file(st, opened)) return true;
    }
    return false;
}

int check_destination(const struct stat& opened, std::span<const fs::path> guarded,
                      Destination kind) {
    if (is_one_of(opened, guarded)) return EPERM;
    if (!S_ISREG(opened.st_mode)) {
        if (kind == Destination::printer && is_printer_file(opened)) return 0;
        return EINVAL;
    }
    return 0;
}

int check_destination(const WritePath& where, std::span<const fs::path> guarded, Destination kind) {
    if (where.exists()) return check_destination(where.st, guarded, kind);
    struct stat dir;
    if (::fstat(where.dir.get(), &dir) != 0) return errno;
    for (const fs::path& path : guarded) {
        struct stat parent;
        const fs::path parent_path = path.has_parent_path() ? path.parent_path() : fs::path(".");
        if (::stat(parent_path.c_str(), &parent) == 0 && same_file(parent, dir) &&
            ::strcasecmp(path.filename().c_str(), where.name.c_str()) == 0)
            return EPERM;
    }
    return 0;
}

int check_destination(int fd, std::span<const fs::path> guarded, Destination kind) {
    struct stat opened;
    if (::fstat(fd, &opened) != 0) return errno;
    return check_destination(opened, guarded, kind);
}

}  // namespace vigilor::platform
