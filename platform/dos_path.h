// DOS and NetWare paths ("SYS:\VIGILOR\ABEND.HST") as host paths. A prefix NAME: maps to the
// directory in VIGILOR_VOLUME_<NAME>; "\" and "/" both separate; a component that does not exist
// with its exact case is matched ignoring case. A path without a prefix is a host path.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vigilor::platform {

// The host path that a DOS path names, or nothing when its volume is not mapped. Components
// that exist nowhere are kept as written (the file may be about to be created).
std::optional<std::filesystem::path> resolve_dos_path(std::string_view dos_path);

// Whether `path` starts with a volume name and a colon ("SYS:"): letters, digits and '_' before
// the first ':', none of them a separator.
bool starts_with_volume(std::string_view path);

// The environment variable that maps a volume: VIGILOR_VOLUME_<NAME in capitals>.
std::string volume_variable(std::string_view volume);

}  // namespace vigilor::platform
