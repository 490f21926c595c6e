#include "platform/write_guard.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/ascii_case.h"

namespace vigilor::platform {

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file behind VIGILOR_LPT1, the one device a report may go to as it stands.
bool is_printer_file(const struct stat& opened) {
    const char* device = std::getenv("VIGILOR_LPT1");
    struct stat st;
    return device && *device && ::stat(device, &st) == 0 && same_file(st, opened);
}

}  // namespace

bool is_one_of(const struct stat& opened, std::span<const fs::path> files) {
    for (const fs::path& path : files) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && same_file(st, opened)) return true;
    }
    return false;
}

int check_destination(const struct stat& opened, std::span<const fs::path> guarded,
                      Destination kind) {
    if (is_one_of(opened, guarded)) return EPERM;
    if (!S_ISREG(opened.st_mode)) {
        if (kind == Destination::printer && is_printer_file(opened)) return 0;
        return EINVAL;
    }
    return 0;
}

namespace {

// EPERM when `content` refuses the bytes of the regular, non-empty file of `fd`.
int check_content(int fd, const struct stat& st, ContentRule content) {
    if (!content || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
    return content(fd) ? EPERM : 0;
}

}  // namespace

int check_destination(const WritePath& where, std::span<const fs::path> guarded, Destination kind,
                      ContentRule content) {
    if (where.exists()) {
        if (int refused = check_destination(where.st, guarded, kind)) return refused;
        if (!content || !S_ISREG(where.st.st_mode) || where.st.st_size <= 0) return 0;
        auto opened = open_resolved(where, O_RDONLY | O_NONBLOCK);
        // A file the user may not read cannot be looked at; its name and inode were.
        if (!opened) return opened.error == EACCES || opened.error == EPERM ? 0 : opened.error;
        return check_content(opened.value.get(), where.st, content);
    }
    struct stat dir;
    if (::fstat(where.dir.get(), &dir) != 0) return errno;
    for (const fs::path& path : guarded) {
        struct stat parent;
        const fs::path parent_path = path.has_parent_path() ? path.parent_path() : fs::path(".");
        if (::stat(parent_path.c_str(), &parent) == 0 && same_file(parent, dir) &&
            equal_ignoring_ascii_case(path.filename().native(), where.name))
            return EPERM;
    }
    return 0;
}

int check_destination(int fd, std::span<const fs::path> guarded, Destination kind,
                      ContentRule content) {
    struct stat opened;
    if (::fstat(fd, &opened) != 0) return errno;
    if (int refused = check_destination(opened, guarded, kind)) return refused;
    return check_content(fd, opened, content);
}

Result<TypedFile> open_typed_destination(const fs::path& path, std::span<const fs::path> guarded,
                                         ContentRule content) {
    using R = Result<TypedFile>;
    // A dangling link is refused here: it is never followed to create the file it points at,
    // which could be a console file that does not exist yet.
    auto where = resolve_for_write(path);
    if (!where) return R::failure(where.error);
    const WritePath& at = where.value;
    TypedFile d;
    if (at.exists()) {
        // Judged on what the name leads to before it is opened, so that a FIFO or a device is
        // never opened at all; the file is opened without truncation and checked again on its
        // descriptor, and only a file the guard has passed is emptied.
        if (int refused = check_destination(at, guarded, Destination::file, content))
            return R::failure(refused);
        // A file without write bits is read-only, for root too, as for every other save.
        if ((at.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return R::failure(EACCES);
        auto opened = open_resolved(at, O_RDWR | O_NONBLOCK);
        if (!opened && opened.error == EACCES) {
            // One the user may write but not read is opened for writing alone.
            opened = open_resolved(at, O_WRONLY | O_NONBLOCK);
            d.readable = false;
        }
        if (!opened) return R::failure(opened.error);
        d.file = std::move(opened.value);
        if (int refused = check_destination(d.file.get(), guarded, Destination::file, content))
            return R::failure(refused);
    } else {
        // The name of a guarded file that is not there yet is refused before it is created.
        if (int refused = check_destination(at, guarded, Destination::file, content))
            return R::failure(refused);
        d.file.reset(::openat(at.dir.get(), at.name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!d.file) return R::failure(errno);
        // Checked once more on the file created; a refusal removes it again, so that nothing is
        // left behind (an empty cost, paging or password file would be read as data).
        if (int refused = check_destination(d.file.get(), guarded, Destination::file, content)) {
            ::unlinkat(at.dir.get(), at.name.c_str(), 0);
            return R::failure(refused);
        }
    }
    const int flags = ::fcntl(d.file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(d.file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return R::failure(errno);
    if (::ftruncate(d.file.get(), 0) != 0) return R::failure(errno);
    return R::success(std::move(d));
}

}  // namespace vigilor::platform
