// VGPAGE.INI as the paging module reads it: the modem settings, the pager texts, the action
// thresholds and the pagers, loaded through the profile rules and saved whole in the layout the
// module expects.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paging/pager_entry.h"
#include "paging/profile.h"
#include "platform/result.h"
#include "platform/safe_open.h"

namespace vigilor::paging {

namespace fs = std::filesystem;

// Every value of the file; the initialisers are the defaults of a missing key.
struct PagingParameters {
    std::int16_t com = 1;            // [Modem] Com
    std::int16_t baud = 300;         // baud
    std::int16_t data = 7;           // data
    std::string parity = "even";     // parity
    std::int16_t stop = 1;           // stop
    std::string init;                // Init
    std::string numeric;             // [vgpage] numeric
    std::string alpha;               // alpha
    std::string history_file;        // historyFile
    std::int16_t abends = 2;         // abends
    std::int16_t frequency = 300;    // frequency
    std::int16_t errorlevel = 99;    // errorlevel
    std::vector<PagerEntry> pagers;  // pagers, [Pager #1] ...
    bool operator==(const PagingParameters&) const = default;
};

// How much of each text a load keeps.
constexpr int parity_room = 49;
constexpr int init_room = 126;
constexpr int numeric_room = 79;
constexpr int long_text_room = 254;  // alpha and historyFile, as long as the form takes them
constexpr int pager_text_room = 49;

// Reads the file once; a file that cannot be read gives every default.
PagingParameters load_paging_parameters(const fs::path& path);
// The same from a file already parsed.
PagingParameters read_paging_parameters(const Profile& file);

// The host path of the history the paging module watches, as `profile` names it in its
// historyFile (a DOS path through the volume mapping, or a host path): nothing when it names
// none or its volume is not mapped. The typed-destination guard keeps it with ABEND.HST.
std::optional<fs::path> watched_history(const Profile& profile);
// The same for the VGPAGE.INI at `path`; nothing when it is not a file that can be read.
std::optional<fs::path> watched_history(const fs::path& path);

// The whole file: [Modem], two empty lines, [vgpage], two empty lines, then each pager section
// followed by two empty lines; CR LF line ends; an empty value as "key=".
std::string paging_file_text(const PagingParameters& parameters);

// What a typed VGPAGE.INI path leads to, looked at on the file itself (its descriptor) before
// the form opens and again before a save.
enum class ProfileTarget {
    absent,       // nothing there yet: a save creates it
    profile,      // an empty file, or a profile read completely with a paging section
    cut_short,    // a profile not read completely: shown as far as it was read, never replaced
    unreadable,   // there, but it cannot be read: initial values, never replaced
    refused,      // a file a profile must never replace (see below)
    not_profile,  // a regular file read to its end that holds no paging section: never replaced
};
struct ProfileCheck {
    ProfileTarget target = ProfileTarget::absent;
    Profile profile;  // what was read, for the profile and cut_short targets
};

// Refused: one of `guarded` (the history, the console's own files), anything that is not a
// regular file and a dangling link. Not a profile: a file that is neither empty nor holds a
// section named Modem, vgpage or "Pager #n" (letter case ignored), so that a typed /etc/passwd
// or a report is never taken for a profile.
ProfileCheck check_profile_target(const fs::path& path, std::span<const fs::path> guarded);
// The same for a path already resolved for writing (the save's own check runs this).
ProfileCheck check_profile_target(const platform::WritePath& where,
                                  std::span<const fs::path> guarded);

// True for a section name the paging profile writes: Modem, vgpage or "Pager #n".
bool is_paging_section(std::string_view name);

// Saves the file whole through the platform's save policy (owner, mode, ACLs and links kept);
// on failure the old file is left as it was.
platform::Status save_paging_parameters(const fs::path& path, const PagingParameters& parameters);
// The same, written only when the file the save resolves still passes check_profile_target as
// a file a profile may replace (EPERM otherwise, nothing written).
platform::Status save_paging_parameters(const fs::path& path, const PagingParameters& parameters,
                                        std::span<const fs::path> guarded);

}  // namespace vigilor::paging
