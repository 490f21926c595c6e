/*
 * Changes a history file in place, so a reader holding it open sees the same file grow or shrink.
 * Appending trims the entry, then writes it in up to two parts through one descriptor; cutting
 * takes its byte offset from the history reader.
 */
#include "tools/mkdemo_history_edit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "history/history_file.h"

namespace vigilor::tools {

namespace {

// Carries on after a short write and retries an interrupted one.
bool write_all(int fd, const char* bytes, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        bytes += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

int append_in_place(std::string entry, const char* path, const AppendSteps& steps) {
    // The tail goes before the head, so both counts run from the entry's start: only 800 with from
    // 740 leaves bytes 740 to 799.
    if (steps.only >= 0) entry.resize(std::min(entry.size(), static_cast<std::size_t>(steps.only)));
    entry.erase(0, std::min(entry.size(), static_cast<std::size_t>(steps.from)));
    const std::size_t first = std::min(entry.size(), static_cast<std::size_t>(steps.split));
    // O_APPEND puts each write at the file's current end, even if it grew during the pause.
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && write_all(fd, entry.data(), first);
    if (ok && first < entry.size()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(steps.pause_ms));
        ok = write_all(fd, entry.data() + first, entry.size() - first);
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "mkdemo_history: cannot append to %s: %s\n", path,
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

int truncate_entries(long keep, const char* path) {
    auto reader = history::HistoryReader::open_file(path);
    if (!reader) {
        std::fprintf(stderr, "mkdemo_history: cannot read %s\n", path);
        return 1;
    }
    if (!reader.value.walk_to(keep)) return 0;
    // The offset where the first dropped entry begins becomes the file's new length.
    if (::truncate(path, static_cast<off_t>(reader.value.record_offset())) != 0) {
        std::fprintf(stderr, "mkdemo_history: cannot truncate %s: %s\n", path,
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace vigilor::tools
