/*
 * Tells a follower of a file when to look at it again and what it then finds there. Inotify events
 * come from the file's directory and are filtered by file name, while the state functions reduce a
 * stat to identity, size and modification time, or to an errno value. An environment variable and
 * the directory's file system decide whether looking at the path must open the file first.
 */
#include "history/watched_path.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fd.h"

namespace vigilor::history {

bool network_file_system(const std::filesystem::path& dir) {
    struct statfs fs {};
    if (::statfs(dir.c_str(), &fs) != 0) return false;
    // Where f_type is a signed 32-bit word, 0xFF534D42 reads as negative; the cast lets it match
    // its label.
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x564C:      // NCP
        case 0x01021997:  // 9P
        case 0x00C36400:  // Ceph
        case 0x5346414F:  // AFS
        case 0x65735546:  // FUSE (sshfs and the like)
            return true;
        default:
            return false;
    }
}

namespace {

// What a stat that succeeded says of a file.
PathState state_from(const struct stat& st) {
    PathState s;
    if (!S_ISREG(st.st_mode)) {
        // Only a regular file gets an identity and size; a directory, FIFO or device reports an
        // error instead.
        s.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return s;
    }
    s.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.mtime = st.st_mtim;
    return s;
}

}  // namespace

PathState state_of(const std::filesystem::path& path, bool reopen) {
    struct stat st {};
    int rc = 0;
    if (reopen) {
        // Opening makes a network client such as NFS check its cached attributes with the server,
        // which a plain stat may skip. O_NONBLOCK keeps a FIFO without a writer from blocking the
        // open.
        platform::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        rc = fd.get() < 0 ? -1 : ::fstat(fd.get(), &st);
    } else {
        rc = ::stat(path.c_str(), &st);
    }
    if (rc != 0) {
        PathState s;
        // A parent that is no directory counts as a missing file.
        s.error = errno == ENOTDIR ? ENOENT : errno;
        return s;
    }
    return state_from(st);
}

PathState state_of_open(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        PathState s;
        s.error = errno;
        return s;
    }
    return state_from(st);
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

WatchMode watch_mode() {
    const char* mode = std::getenv("VIGILOR_FOLLOW_POLL");
    WatchMode m;
    // Any non-empty value turns polling on, so "reopen" sets both flags and "1" only this one.
    m.poll_only = mode && *mode;
    m.reopen_all = mode && std::strcmp(mode, "reopen") == 0;
    return m;
}

std::filesystem::path directory_of(const std::filesystem::path& path) {
    std::filesystem::path dir = path.parent_path();
    // A bare file name has an empty parent, which statfs and inotify would reject.
    return dir.empty() ? std::filesystem::path(".") : dir;
}

bool reopens(const std::filesystem::path& path, const WatchMode& mode) {
    return mode.reopen_all || network_file_system(directory_of(path));
}

int watch_directory_of(int inotify_fd, const std::filesystem::path& path) {
    if (inotify_fd < 0) return -1;
    // Watching the directory also catches a file created later or replaced by a rename.
    return ::inotify_add_watch(inotify_fd, directory_of(path).c_str(),
                               IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
}

// Reads until nothing is left, so the descriptor must be non-blocking.
void drain_events(
    int inotify_fd,
    const std::function<void(int watch, std::uint32_t mask, std::string_view name)>& event) {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(inotify_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
            // The name is padded with NULs to its length.
            event(ev->wd, ev->mask,
                  ev->len ? std::string_view(ev->name, ::strnlen(ev->name, ev->len))
                          : std::string_view());
            // A five-letter name padded to 16 bytes advances 16 + 16 = 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
    }
}

bool event_concerns(std::uint32_t mask, std::string_view event_name, std::string_view file_name) {
    // An overflow means events were lost, and a nameless event is about the directory itself, so
    // either may affect the file.
    return (mask & IN_Q_OVERFLOW) || event_name.empty() || event_name == file_name;
}

}  // namespace vigilor::history
