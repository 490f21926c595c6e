// What a follower sees of a history's path between its checks: the file there (identity,
// size, modification time) by a stat of the path, or by an open where the file system is a
// network one, whose attribute cache only an open revalidates.
#pragma once

#include <time.h>

#include <cstdint>
#include <filesystem>

#include "history/history_file.h"

namespace vigilor::cli {

// File systems whose files another machine writes: a stat may be answered from the client's
// attribute cache, an open revalidates it (close-to-open), and inotify sees no remote write.
bool network_file_system(const std::filesystem::path& dir);

// What a check found at the path.
struct PathState {
    int error = 0;  // of the stat (ENOENT: no file there)
    history::FileIdentity identity;
    std::uint64_t size = 0;
    timespec mtime{};
};

// The file at `path` now; `reopen` opens it instead of a stat (see network_file_system).
PathState state_of(const std::filesystem::path& path, bool reopen);

bool same_time(const timespec& a, const timespec& b);

}  // namespace vigilor::cli
