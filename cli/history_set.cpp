#include "cli/history_set.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "platform/ascii_case.h"

namespace vigilor::cli {
namespace {

namespace fs = std::filesystem;

// The entry of `dir` named `name` in any letter case: the exact name first, then the first in
// name order, so the choice does not depend on the order of the directory. A directory that
// cannot be looked into gives the exact name, so that the open of the history says why it
// cannot be read instead of the server being left out unseen.
std::optional<fs::path> entry_named(const fs::path& dir, const char* name) {
    std::error_code ec;
    if (fs::exists(dir / name, ec)) return dir / name;
    if (ec && ec != std::errc::no_such_file_or_directory) return dir / name;
    std::vector<fs::path> found;
    fs::directory_iterator it(dir, ec);
    if (ec)
        return ec == std::errc::no_such_file_or_directory ? std::nullopt
                                                          : std::optional<fs::path>(dir / name);
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec))
        if (platform::equal_ignoring_ascii_case(it->path().filename().string(), name))
            found.push_back(it->path());
    if (found.empty()) return std::nullopt;
    return *std::min_element(found.begin(), found.end());
}

}  // namespace

platform::Result<std::vector<fs::path>> histories_under(const fs::path& dir) {
    using Paths = std::vector<fs::path>;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return platform::Result<Paths>::failure(ec.value());
    Paths volumes;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return platform::Result<Paths>::failure(ec.value());
        std::error_code type_ec;
        // An entry whose type cannot be read is passed over and does not fail the listing.
        if (it->is_directory(type_ec)) volumes.push_back(it->path());
    }
    // Directory order is unspecified, so sorting here is what fixes the order of the result.
    std::sort(volumes.begin(), volumes.end());
    Paths histories;
    for (const auto& volume : volumes) {
        auto vigilor = entry_named(volume, "VIGILOR");
        if (!vigilor) continue;
        auto history = entry_named(*vigilor, "ABEND.HST");
        if (history) histories.push_back(*history);
    }
    return platform::Result<Paths>::success(std::move(histories));
}

}  // namespace vigilor::cli
