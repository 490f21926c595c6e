// The history files of one run: the --history options in their order, and with --histories DIR
// every DIR/*/VIGILOR/ABEND.HST, one SYS volume per server as a fleet's volumes are mounted side
// by side.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.h"

namespace vigilor::cli {

// The ABEND.HST of every directory of `dir` that holds VIGILOR/ABEND.HST (both names matched
// ignoring letter case, as the volume mapping matches them), sorted by the directory's name so
// that a run gives the same order every time. Fails with the errno when `dir` cannot be listed.
platform::Result<std::vector<std::filesystem::path>> histories_under(
    const std::filesystem::path& dir);

}  // namespace vigilor::cli
