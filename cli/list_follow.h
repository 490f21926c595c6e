// vigilor-report list --follow: the last matching entries, then every new complete entry as the
// server module appends it, as `tail -F` follows a log. Each file is checked by a stat of its
// path every second (a descriptor keeps the old inode after a rename, and inotify sees nothing
// of a write made by another machine on a network volume) and at once when inotify reports a
// change in its directory. On a network volume the file is opened for the check instead, since
// an open revalidates what the client's attribute cache says. No descriptor is held between
// checks, and what is kept of a file is where its next entry stands and the identity of its
// first and last entries read, so memory stays the same however long it follows.
#pragma once

#include <functional>
#include <string>

#include "cli/command.h"
#include "cli/list_query.h"

namespace vigilor::cli {

struct FollowOptions {
    ListQuery query;  // lines: the entries printed before following (10 unless told)
    OutputFormat format = OutputFormat::text;
    ListLayout layout;
    // A further choice of the entries (--group) and the texts of a record it reads.
    std::function<bool(const HistoryEntry&)> selects;
    unsigned texts = history::no_texts;
};

// Follows the walk's files until SIGINT or SIGTERM (0), a future --until passed (0), a closed
// pipe or a failed read (1). With --histories the directory is searched again every 5 seconds
// and a server's history found there later is followed from its start.
int follow_list(Run& run, Walk& walk, const FollowOptions& options);

}  // namespace vigilor::cli
