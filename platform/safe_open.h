// Resolving a path that is about to be written, on descriptors: every symbolic link met on the
// way, directories included, is followed only when the running user, root or the owner of the
// directory holding the link owns it, and a link whose target does not exist is never followed
// to create that target. Each component is opened with O_NOFOLLOW relative to the directory
// before it, so what is checked is what gets written.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/fd.h"
#include "platform/result.h"

namespace vigilor::platform {

// Where a path for writing leads.
struct WritePath {
    Fd dir;                     // the directory holding the entry (for openat, renameat, fsync)
    bool dir_readable = false;  // `dir` is a read descriptor (fsync works), not only a path one
    std::string name;           // the entry's name in `dir`, never a symbolic link
    Fd entry;                   // an O_PATH descriptor of the entry when it exists
    struct stat st {};          // the entry's status when it exists

    bool exists() const { return entry.valid(); }
};

// Follows `path` for writing. Failures: EACCES for a link nobody trusted owns, ENOENT for a
// dangling final link or a missing directory, ENOTDIR, ELOOP (more than 40 links), EISDIR when
// the path names a directory, or the errno of the open that failed.
Result<WritePath> resolve_for_write(const std::filesystem::path& path);

// Why a resolution failed when the cause was a link rather than the file system.
enum class LinkRefusal { none, untrusted, dangling };
Result<WritePath> resolve_for_write(const std::filesystem::path& path, LinkRefusal& why);

// Opens the regular file `where` found with `flags` (O_RDWR, O_WRONLY or O_RDONLY, plus
// O_NONBLOCK or O_APPEND), never following a link, and only when it is still the same file:
// ESTALE when something else took its name meanwhile. Truncate after this, never with O_TRUNC,
// so that nothing is emptied before its identity is known. EISDIR for a directory, EINVAL for
// anything else that is not a regular file (a FIFO or a device is never opened here).
Result<Fd> open_resolved(const WritePath& where, int flags);

// The user running the program may follow a link owned by `link_owner` that lies in a directory
// owned by `directory_owner`.
bool link_is_trusted(uid_t link_owner, uid_t directory_owner);

}  // namespace vigilor::platform
