// How a history's path is watched while it may grow: what a check sees there (identity, size,
// modification time) by a stat of the path, or by an open where the file system is a network
// one, whose attribute cache only an open revalidates; inotify on the file's directory where the
// kernel delivers its events; and a check every second regardless, since inotify sees nothing
// another machine writes on a network volume. `vigilor-report list --follow` and the console's
// history list watch a path the same way.
#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "history/history_file.h"

namespace vigilor::history {

// A path is looked at this often whatever inotify says.
constexpr std::chrono::milliseconds path_check_period{1000};

// File systems whose files another machine writes: a stat may be answered from the client's
// attribute cache, an open revalidates it (close-to-open), and inotify sees no remote write.
bool network_file_system(const std::filesystem::path& dir);

// What a check found at the path.
struct PathState {
    int error = 0;  // of the stat (ENOENT: no file there)
    FileIdentity identity;
    std::uint64_t size = 0;
    timespec mtime{};
};

// The file at `path` now; `reopen` opens it instead of a stat (see network_file_system).
PathState state_of(const std::filesystem::path& path, bool reopen);
// The same of a file already open (a reader's descriptor): no further open of the path.
PathState state_of_open(int fd);

bool same_time(const timespec& a, const timespec& b);

// How paths are watched here: VIGILOR_FOLLOW_POLL set (the tests' and the benchmarks' switch)
// leaves inotify out, and "reopen" takes the network volume's way on any disk too.
struct WatchMode {
    bool poll_only = false;
    bool reopen_all = false;
};
WatchMode watch_mode();

// Whether the path is checked by an open (a network volume, or the switch asks for it).
bool reopens(const std::filesystem::path& path, const WatchMode& mode);

// The directory `path` lies in ("." for a bare name).
std::filesystem::path directory_of(const std::filesystem::path& path);

// Adds the watch of the directory of `path` to an inotify instance: writes, closes after a
// write, creations, removals, renames and attributes, none of the reads (so that a watcher's own
// reads wake nothing). The watch descriptor, or -1 (at the watch limit, say: then the path is
// polled alone).
int watch_directory_of(int inotify_fd, const std::filesystem::path& path);

// Reads every event waiting on a non-blocking inotify instance; `event` gets each one's watch,
// mask and the name of the file in the directory it is about (empty for the directory itself).
void drain_events(
    int inotify_fd,
    const std::function<void(int watch, std::uint32_t mask, std::string_view name)>& event);

// Whether an event of a directory's watch (its mask and the name it is about) is worth a look at
// the file named `file_name` in that directory: one about that name, about the directory itself,
// or an overflowed queue (events were lost). A directory where other files are written often
// would otherwise wake its watchers for nothing.
bool event_concerns(std::uint32_t mask, std::string_view event_name, std::string_view file_name);

}  // namespace vigilor::history
