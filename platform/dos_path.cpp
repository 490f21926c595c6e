/*
 * Turns a DOS or NetWare path into a host path. A volume prefix is looked up in the environment to
 * give the base directory; the rest is cut into components and joined on one by one, each spelled
 * as the disk has it. A component can only be matched inside a parent already resolved, so they
 * are taken from left to right.
 */
#include "platform/dos_path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ascii_case.h"

namespace vigilor::platform {
namespace {

namespace fs = std::filesystem;

// The entry of `dir` that is `name` ignoring case; the first in name order when several are.
std::optional<std::string> match_ignoring_case(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    std::vector<std::string> hits;
    // An error, such as an unreadable directory, ends the loop without throwing, and the hits so
    // far decide.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (equal_ignoring_ascii_case(entry, name)) hits.push_back(entry);
    }
    if (hits.empty()) return std::nullopt;
    // Directory order is unspecified; the lowest name by byte value keeps the choice stable,
    // ABEND.HST before Abend.hst.
    return *std::min_element(hits.begin(), hits.end());
}

// Volume or drive prefix: letters, digits and '_' before the first ':', with no separator
// before it.
std::optional<std::string> volume_of(std::string_view path, std::size_t& rest) {
    auto colon = path.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i) {
        auto c = static_cast<unsigned char>(path[i]);
        // A separator fails here too, so /tmp/a:b has no volume.
        if (!std::isalnum(c) && c != '_') return std::nullopt;
    }
    rest = colon + 1;
    return std::string(path.substr(0, colon));
}

}  // namespace

bool starts_with_volume(std::string_view path) {
    std::size_t rest = 0;
    return volume_of(path, rest).has_value();
}

std::string volume_variable(std::string_view volume) {
    std::string name = "VIGILOR_VOLUME_";
    for (char c : volume) name += ascii_upper(c);
    return name;
}

std::optional<fs::path> resolve_dos_path(std::string_view dos_path) {
    std::size_t rest = 0;
    fs::path base;
    bool absolute = false;
    if (auto volume = volume_of(dos_path, rest)) {
        const char* dir = std::getenv(volume_variable(*volume).c_str());
        // An empty value counts as unmapped: as a base it would make the path relative to the
        // working directory.
        if (!dir || !*dir) return std::nullopt;
        base = dir;
        absolute = true;
    } else if (!dos_path.empty() && (dos_path[0] == '/' || dos_path[0] == '\\')) {
        base = "/";
        absolute = true;
    }
    std::vector<std::string> parts;
    std::string part;
    // The step past the end flushes the last component. SYS:\A\\B starts at 4 and gives A and B.
    for (std::size_t i = rest; i <= dos_path.size(); ++i) {
        if (i == dos_path.size() || dos_path[i] == '\\' || dos_path[i] == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += dos_path[i];
        }
    }
    fs::path result = base;
    bool matching = true;  // once a component exists nowhere, the rest is kept as written
    for (const auto& p : parts) {
        fs::path dir = result.empty() ? fs::path(".") : result;
        std::error_code ec;
        // An exact name wins; the directory is listed only without one.
        if (matching && p != "." && p != ".." && !fs::exists(dir / p, ec)) {
            if (auto hit = match_ignoring_case(dir, p)) {
                result /= *hit;
                continue;
            }
            matching = false;
        }
        result /= p;
    }
    if (result.empty()) result = absolute ? base : fs::path(".");
    return result;
}

}  // namespace vigilor::platform
