// The one guard for every path the user types for writing: the report destination, the
// VGPAGE.INI path and `vigilor-report --output`. It looks at the descriptor that was opened,
// before a byte is truncated or written, so that no spelling, link or second name of a file can
// lead a typed path to the server's history, to one of the console's own files, or to something
// that is not a plain file (a FIFO nobody reads, a device, a directory).
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fd.h"
#include "platform/result.h"
#include "platform/safe_open.h"

namespace vigilor::platform {

namespace fs = std::filesystem;

// A rule on the bytes of a file that exists and is not empty, given a descriptor it may read:
// true when the file must not be written over, whatever its name. The history module's
// reads_as_history is the rule the console and vigilor-report hand over (platform/ knows no
// file's layout), so that a copy of a history, or the one a module writes under a name of its
// own, is never replaced by a report.
using ContentRule = bool (*)(int fd);

// What a typed destination may be besides a regular file.
enum class Destination {
    file,     // a regular file only
    printer,  // also the device or file that VIGILOR_LPT1 names
};

// 0 when the opened file may be written, otherwise why not: EPERM when it is one of `guarded`
// (same device and inode) or when `content` refuses its bytes (a regular file that is not empty,
// read through `fd`; a descriptor that cannot be read reads as nothing), EINVAL when it is not a
// regular file, or fstat's errno. Whether the file may be written at all (its write bits, for
// root too) is the writer's own rule.
int check_destination(int fd, std::span<const fs::path> guarded, Destination kind,
                      ContentRule content);
// The same over a status already taken of the opened descriptor, without looking at its bytes
// (for telling the printer's device from other files).
int check_destination(const struct stat& opened, std::span<const fs::path> guarded,
                      Destination kind = Destination::file);

// The same for a path resolved for writing (platform/safe_open.h), before it is opened for
// writing: an existing file by its status and, for `content`, its bytes (opened for reading
// alone; one the user may not read is not looked at); a missing one by the directory it would
// go into and its name (letter case ignored, as the volume mapping ignores it), so that a typed
// path can never create a guarded file that is not there yet.
int check_destination(const WritePath& where, std::span<const fs::path> guarded, Destination kind,
                      ContentRule content);

// A typed destination opened for writing (and for reading where the user may: `readable` is
// false for a file the user may write but not read, mode 0200).
struct TypedFile {
    Fd file;
    bool readable = true;
};

// Opens the host path `path` a user typed for a file to be written whole: resolved as every save
// resolves a path (platform/safe_open.h), passed by the guard above (with `content`) before it is
// opened for writing (so a FIFO or a device is never opened at all) and again on its
// descriptor, then emptied. An
// existing file without write bits is refused (EACCES), for root too; a new one is created with
// O_EXCL and removed again if the guard refuses what was created. Errors as the guard's, and
// safe_open's for the links on the way.
Result<TypedFile> open_typed_destination(const fs::path& path, std::span<const fs::path> guarded,
                                         ContentRule content);

// True when `opened` is the same file as one of `files` (those that do not exist are not).
bool is_one_of(const struct stat& opened, std::span<const fs::path> files);

}  // namespace vigilor::platform
