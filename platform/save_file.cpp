#include "platform/save_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/file_io.h"
#include "platform/signals.h"

namespace vigilor::platform {
namespace {

// ---- What a fatal signal must undo. Filled in before the step it guards, read by the handler.

enum : int { idle = 0, temp_file = 1, exchanged = 2, in_place = 3 };

struct InProgress {
    volatile sig_atomic_t kind = idle;
    bool used = false;
    // The process whose save this is: a child forked meanwhile has a copy of the table, and a
    // signal there must leave its parent's temporary file and old bytes alone.
    pid_t owner = 0;
    int dir_fd = -1;
    char temp[NAME_MAX + 1] = {};
    char name[NAME_MAX + 1] = {};
    int fd = -1;
    const std::uint8_t* old = nullptr;
    std::size_t old_size = 0;
};

constexpr int max_in_progress = 4;
InProgress in_progress[max_in_progress];

void mark(int slot, int kind) {
    if (slot < 0) return;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    in_progress[slot].kind = kind;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

int claim_slot() {
    for (int i = 0; i < max_in_progress; ++i) {
        // A slot of the process this one was forked from is free here.
        if (!in_progress[i].used || in_progress[i].owner != ::getpid()) {
            in_progress[i].used = true;
            mark(i, idle);
            in_progress[i].owner = ::getpid();
            return i;
        }
    }
    return -1;
}

void mark_temp(int slot, int dir_fd, const std::string& temp, const std::string& name) {
    if (slot < 0) return;
    mark(slot, idle);
    InProgress& p = in_progress[slot];
    p.dir_fd = dir_fd;
    std::snprintf(p.temp, sizeof p.temp, "%s", temp.c_str());
    std::snprintf(p.name, sizeof p.name, "%s", name.c_str());
    mark(slot, temp_file);
}

void mark_in_place(int slot, int fd, const std::vector<std::uint8_t>& old) {
    if (slot < 0) return;
    mark(slot, idle);
    InProgress& p = in_progress[slot];
    p.fd = fd;
    p.old = old.data();
    p.old_size = old.size();
    mark(slot, in_place);
}

void release_slot(int slot) {
    if (slot < 0) return;
    mark(slot, idle);
    in_progress[slot].used = false;
}

// ---- Temporary files

// ".NAME.XXXXXX" in the same directory, created exclusively (never through a link).
// The slot is marked as soon as the file exists, so that a signal from then on removes it.
Result<Fd> create_temp(int dir_fd, const std::string& name, mode_t mode, std::string& temp,
                       int slot) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (int e = injected_failure(FileOp::create)) return Result<Fd>::failure(e);
    const std::string stem = "." + name.substr(0, NAME_MAX - 8) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
            const auto seed = static_cast<unsigned long>(::getpid()) * 7919u +
                              static_cast<unsigned long>(::clock()) +
                              static_cast<unsigned long>(attempt);
            for (std::size_t i = 0; i < sizeof random; ++i)
                random[i] = static_cast<unsigned char>(seed >> (i * 5));
        }
        temp = stem;
        for (unsigned char r : random) temp += letters[r % (sizeof letters - 1)];
        Fd fd(::openat(dir_fd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       mode));
        if (fd) {
            mark_temp(slot, dir_fd, temp, name);
            return Result<Fd>::success(std::move(fd));
        }
        if (errno != EEXIST) return Result<Fd>::failure(errno);
    }
    return Result<Fd>::failure(EEXIST);
}

// Writes at `offset` through the test seam, which may let only part of the bytes through.
int write_at(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    int injected = 0;
    std::size_t room = injected_write_room(FileOp::write, bytes.size(), &injected);
    if (int e = pwrite_all(fd, bytes.data(), room, offset)) return e;
    if (injected) return injected;
    raise_injected_signal();
    if (room == bytes.size()) return 0;
    return pwrite_all(fd, bytes.data() + room, bytes.size() - room,
                      offset + static_cast<off_t>(room));
}

int flush(int fd) {
    if (int e = injected_failure(FileOp::flush)) return e;
    return ::fsync(fd) == 0 ? 0 : errno;
}

int flush_dir(int dir_fd) {
    if (int e = injected_failure(FileOp::flush_dir)) return e;
    return ::fsync(dir_fd) == 0 ? 0 : errno;
}

// ---- Extended attributes

// The names a descriptor shows; false when they cannot be listed. A file system without
// extended attributes shows none.
bool list_xattrs(int fd, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> buf;
    for (int tries = 0; tries < 8; ++tries) {
        ssize_t n = ::flistxattr(fd, nullptr, 0);
        if (n < 0) return errno == ENOTSUP;
        buf.resize(static_cast<std::size_t>(n) + 1);
        ssize_t m = ::flistxattr(fd, buf.data(), buf.size());
        if (m < 0) {
            if (errno == ERANGE) continue;
            return errno == ENOTSUP;
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(m);) {
            std::size_t len = ::strnlen(buf.data() + i, static_cast<std::size_t>(m) - i);
            if (len > 0) names.emplace_back(buf.data() + i, len);
            i += len + 1;
        }
        return true;
    }
    return false;
}

// The value of one attribute; nullopt-like false when it is gone or unreadable.
bool get_xattr(int fd, const std::string& name, std::vector<char>& value) {
    for (int tries = 0; tries < 8; ++tries) {
        ssize_t n = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (n < 0) return false;
        value.resize(static_cast<std::size_t>(n));
        ssize_t m = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (m >= 0) {
            value.resize(static_cast<std::size_t>(m));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names)
        if (n == name) return true;
    return false;
}

// Gives `to` exactly the attributes of `from`: the missing ones copied, those it inherited (a
// default ACL of the directory) removed. False when any of that failed.
bool copy_xattrs(int from, int to) {
    std::vector<std::string> wanted, present;
    if (!list_xattrs(from, wanted) || !list_xattrs(to, present)) return false;
    for (const auto& name : present) {
        if (contains(wanted, name)) continue;
        if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
    }
    std::vector<char> value, current;
    for (const auto& name : wanted) {
        if (!get_xattr(from, name, value)) return false;
        if (contains(present, name) && get_xattr(to, name, current) && current == value) continue;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    return true;
}

// ---- Replacement by rename

enum class Prepared { ok, cannot_keep, failed };
struct Preparation {
    Prepared outcome = Prepared::ok;
    int error = 0;
    const char* reason = "";
};

Preparation cannot_keep(const char* reason) {
    return {Prepared::cannot_keep, 0, reason};
}

// A temporary file next to the old one that has all the old one has but its bytes, or why a
// rename would lose something.
Preparation prepare_replacement(const WritePath& where, int old_fd, const struct stat& old,
                                Fd& temp, std::string& temp_name, int slot) {
    const uid_t me = ::geteuid();
    if (me != 0 && me != old.st_uid) return cannot_keep("the file belongs to another user");
    if (old.st_nlink != 1) return cannot_keep("the file has more than one link");
    if (!where.dir_readable) return cannot_keep("its directory cannot be read");
    auto created = create_temp(where.dir.get(), where.name, 0600, temp_name, slot);
    if (!created) {
        const int e = created.error;
        if (e == EACCES || e == EPERM || e == EROFS)
            return cannot_keep("its directory cannot be written");
        return {Prepared::failed, e, ""};
    }
    temp = std::move(created.value);
    auto give_up = [&](const char* reason) {
        temp.reset();
        ::unlinkat(where.dir.get(), temp_name.c_str(), 0);
        mark(slot, idle);
        return cannot_keep(reason);
    };
    if (::fchown(temp.get(), old.st_uid, old.st_gid) != 0)
        return give_up("its owner and group cannot be kept");
    if (!copy_xattrs(old_fd, temp.get())) return give_up("its extended attributes cannot be kept");
    // The mode last: giving the owner away clears set-id bits, and an ACL written sets the group
    // bits from its mask.
    struct stat now {};
    if (::fchmod(temp.get(), old.st_mode & 07777) != 0 || ::fstat(temp.get(), &now) != 0 ||
        (now.st_mode & 07777) != (old.st_mode & 07777) || now.st_uid != old.st_uid ||
        now.st_gid != old.st_gid)
        return give_up("its mode cannot be kept");
    return {};
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Swaps the flushed temporary file with the old one, flushes the directory and only then lets
// the old one go: a directory that cannot be flushed gets the old file back. On failure the
// temporary file is still to be removed by the caller.
int commit_replacement(const WritePath& where, const std::string& temp_name, const struct stat& old,
                       int slot) {
    const int dir = where.dir.get();
    if (int e = injected_failure(FileOp::rename)) return e;
    if (::renameat2(dir, temp_name.c_str(), dir, where.name.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
        // A file system that cannot swap: a plain rename, after which a failed flush of the
        // directory can only be reported.
        if (::renameat(dir, temp_name.c_str(), dir, where.name.c_str()) != 0) return errno;
        mark(slot, idle);
        return flush_dir(dir);
    }
    mark(slot, exchanged);
    auto swap_back = [&] {
        ::renameat2(dir, temp_name.c_str(), dir, where.name.c_str(), RENAME_EXCHANGE);
        mark(slot, temp_file);
    };
    struct stat moved {};
    if (::fstatat(dir, temp_name.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(moved, old)) {
        // Something else took the name after it was opened: that is not the file to replace.
        swap_back();
        return ESTALE;
    }
    if (int e = flush_dir(dir)) {
        swap_back();
        return e;
    }
    ::unlinkat(dir, temp_name.c_str(), 0);
    mark(slot, idle);
    return 0;
}

// Puts a new file's flushed temporary file at its name, never over a file that appeared there.
int commit_new_file(const WritePath& where, const std::string& temp_name, int slot) {
    const int dir = where.dir.get();
    if (int e = injected_failure(FileOp::rename)) return e;
    if (::renameat2(dir, temp_name.c_str(), dir, where.name.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
        if (::linkat(dir, temp_name.c_str(), dir, where.name.c_str(), 0) != 0) return errno;
        ::unlinkat(dir, temp_name.c_str(), 0);
    }
    mark(slot, idle);
    if (int e = flush_dir(dir)) {
        // The save failed, so the file it made goes: there was none before.
        ::unlinkat(dir, where.name.c_str(), 0);
        return e;
    }
    return 0;
}

Status create_file(const WritePath& where, std::span<const std::uint8_t> bytes,
                   mode_t new_file_mode) {
    if (!where.dir_readable) return Status::failure(EACCES);
    std::string temp_name;
    const int slot = claim_slot();
    auto temp = create_temp(where.dir.get(), where.name, new_file_mode & 07777, temp_name, slot);
    if (!temp) {
        release_slot(slot);
        return Status::failure(temp.error);
    }
    int e = write_at(temp.value.get(), bytes, 0);
    if (!e) e = flush(temp.value.get());
    if (!e) e = temp.value.close();
    if (!e) e = commit_new_file(where, temp_name, slot);
    if (e) ::unlinkat(where.dir.get(), temp_name.c_str(), 0);
    release_slot(slot);
    return e ? Status::failure(e) : Status::success();
}

// ---- Rewriting in place

int read_old_bytes(int fd, std::vector<std::uint8_t>& old) {
    if (int e = injected_failure(FileOp::read)) return e;
    old.clear();
    std::uint8_t chunk[65536];
    std::uint64_t offset = 0;
    for (;;) {
        const long long n = read_at(fd, offset, chunk, sizeof chunk);
        if (n < 0) return static_cast<int>(-n);
        if (n == 0) return 0;
        old.insert(old.end(), chunk, chunk + n);
        offset += static_cast<std::uint64_t>(n);
    }
}

// Async-signal-safe: the handler does the same.
void put_back(int fd, const std::uint8_t* old, std::size_t size) {
    (void)pwrite_all(fd, old, size, 0);
    // With _FORTIFY_SOURCE ftruncate is warn_unused_result, which a (void) cast does not silence;
    // a failure here leaves nothing further to try.
    const int truncated = ::ftruncate(fd, static_cast<off_t>(size));
    (void)truncated;
    (void)::fsync(fd);
}

Status rewrite_in_place(int fd, bool readable, std::span<const std::uint8_t> bytes) {
    // Without the old bytes a failure half-way could not be undone.
    if (!readable) return Status::failure(EACCES);
    std::vector<std::uint8_t> old;
    if (int e = read_old_bytes(fd, old)) return Status::failure(e);
    const int slot = claim_slot();
    mark_in_place(slot, fd, old);
    int e = write_at(fd, bytes, 0);
    if (!e && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) e = errno;
    if (!e) e = flush(fd);
    if (e) put_back(fd, old.data(), old.size());
    release_slot(slot);
    return e ? Status::failure(e) : Status::success();
}

bool has_write_bits(const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

int kind_error(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    return 0;
}

}  // namespace

void undo_saves_in_progress() {
    const int saved_errno = errno;
    const pid_t me = ::getpid();
    for (auto& p : in_progress) {
        if (p.owner != me) continue;
        switch (p.kind) {
            case exchanged:
                ::renameat2(p.dir_fd, p.temp, p.dir_fd, p.name, RENAME_EXCHANGE);
                ::unlinkat(p.dir_fd, p.temp, 0);
                break;
            case temp_file:
                ::unlinkat(p.dir_fd, p.temp, 0);
                break;
            case in_place:
                put_back(p.fd, p.old, p.old_size);
                break;
            default:
                break;
        }
        p.kind = idle;
    }
    errno = saved_errno;
}

Status save_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 mode_t new_file_mode) {
    return save_file(path, bytes, new_file_mode, SaveCheck());
}

Status save_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 mode_t new_file_mode, const SaveCheck& check) {
    install_fatal_signal_handlers();
    if (int e = injected_failure(FileOp::open_write)) return Status::failure(e);
    auto resolved = resolve_for_write(path);
    if (!resolved) return Status::failure(resolved.error);
    const WritePath& where = resolved.value;
    if (check) {
        if (int e = check(where)) return Status::failure(e);
    }
    if (!where.exists()) return create_file(where, bytes, new_file_mode);
    if (int e = kind_error(where.st)) return Status::failure(e);
    if (!has_write_bits(where.st)) return Status::failure(EACCES);

    bool readable = true;
    auto file = open_resolved(where, O_RDWR | O_NONBLOCK);
    if (!file && file.error == EACCES) {
        readable = false;
        file = open_resolved(where, O_WRONLY | O_NONBLOCK);
    }
    if (!file) return Status::failure(file.error);
    struct stat old {};
    if (::fstat(file.value.get(), &old) != 0) return Status::failure(errno);

    Fd temp;
    std::string temp_name;
    const int slot = claim_slot();
    Preparation prep = prepare_replacement(where, file.value.get(), old, temp, temp_name, slot);
    if (prep.outcome != Prepared::ok) {
        release_slot(slot);
        if (prep.outcome == Prepared::failed) return Status::failure(prep.error);
        return rewrite_in_place(file.value.get(), readable, bytes);
    }
    int e = write_at(temp.get(), bytes, 0);
    if (!e) e = flush(temp.get());
    if (!e) e = temp.close();
    if (!e) e = commit_replacement(where, temp_name, old, slot);
    if (e) ::unlinkat(where.dir.get(), temp_name.c_str(), 0);
    release_slot(slot);
    return e ? Status::failure(e) : Status::success();
}

Status save_file(const std::filesystem::path& path, std::string_view bytes, mode_t new_file_mode) {
    return save_file(path, as_bytes(bytes), new_file_mode);
}

// ---- Streaming

StreamingSave StreamingSave::begin(const std::filesystem::path& path, mode_t new_file_mode,
                                   const SaveCheck& check) {
    install_fatal_signal_handlers();
    StreamingSave s;
    s.slot_ = claim_slot();
    if (int e = injected_failure(FileOp::open_write)) {
        s.fail(e, "");
        return s;
    }
    LinkRefusal why = LinkRefusal::none;
    auto resolved = resolve_for_write(path, why);
    if (!resolved) {
        if (why == LinkRefusal::untrusted)
            s.fail(EACCES, "a symbolic link on its path belongs to another user");
        else if (why == LinkRefusal::dangling)
            s.fail(ENOENT, "it is a symbolic link to a file that does not exist");
        else
            s.fail(resolved.error, "");
        return s;
    }
    s.where_ = std::move(resolved.value);
    if (check) {
        if (int e = check(s.where_)) {
            s.fail(e, "");
            return s;
        }
    }
    if (!s.where_.exists()) {
        if (!s.where_.dir_readable) {
            s.fail(EACCES, "its directory cannot be read");
            return s;
        }
        auto temp = create_temp(s.where_.dir.get(), s.where_.name, new_file_mode & 07777,
                                s.temp_name_, s.slot_);
        if (!temp) {
            s.fail(temp.error, "");
            return s;
        }
        s.temp_ = std::move(temp.value);
    } else {
        if (int e = kind_error(s.where_.st)) {
            s.fail(e, "it is not a regular file");
            return s;
        }
        if (!has_write_bits(s.where_.st)) {
            s.fail(EACCES, "the file is read-only");
            return s;
        }
        // The right to write the file is what a save needs, not only the directory's.
        auto file = open_resolved(s.where_, O_WRONLY | O_NONBLOCK);
        if (!file) {
            s.fail(file.error, "");
            return s;
        }
        if (::fstat(file.value.get(), &s.old_) != 0) {
            s.fail(errno, "");
            return s;
        }
        Preparation prep =
            prepare_replacement(s.where_, file.value.get(), s.old_, s.temp_, s.temp_name_, s.slot_);
        if (prep.outcome == Prepared::failed) {
            s.fail(prep.error, "");
            return s;
        }
        if (prep.outcome == Prepared::cannot_keep) {
            s.fail(EPERM, std::string("replacing it would lose something: ") + prep.reason);
            return s;
        }
        s.replacing_ = true;
    }
    return s;
}

StreamingSave::~StreamingSave() {
    abandon();
}

StreamingSave::StreamingSave(StreamingSave&& other) noexcept
    : where_(std::move(other.where_)),
      temp_(std::move(other.temp_)),
      temp_name_(std::move(other.temp_name_)),
      old_(other.old_),
      replacing_(other.replacing_),
      slot_(other.slot_),
      error_(other.error_),
      reason_(std::move(other.reason_)),
      written_(other.written_) {
    other.slot_ = -1;
    other.temp_name_.clear();
}

Status StreamingSave::fail(int error, std::string reason) {
    abandon();
    error_ = error ? error : EIO;
    reason_ = reason.empty() ? std::strerror(error_) : std::move(reason);
    return Status::failure(error_);
}

Status StreamingSave::write(std::span<const std::uint8_t> bytes) {
    if (!ok()) return Status::failure(error_ ? error_ : EBADF);
    if (int e = write_at(temp_.get(), bytes, written_)) return fail(e, "");
    written_ += static_cast<off_t>(bytes.size());
    return Status::success();
}

Status StreamingSave::write(std::string_view bytes) {
    return write(as_bytes(bytes));
}

Status StreamingSave::commit() {
    if (!ok()) return Status::failure(error_ ? error_ : EBADF);
    int e = flush(temp_.get());
    if (!e) e = temp_.close();
    if (!e) {
        e = replacing_ ? commit_replacement(where_, temp_name_, old_, slot_)
                       : commit_new_file(where_, temp_name_, slot_);
    }
    if (e) {
        if (e == ESTALE) return fail(e, "the file was replaced while the report was written");
        return fail(e, "");
    }
    temp_name_.clear();
    release_slot(slot_);
    slot_ = -1;
    return Status::success();
}

void StreamingSave::abandon() {
    temp_.reset();
    if (!temp_name_.empty() && where_.dir.valid())
        ::unlinkat(where_.dir.get(), temp_name_.c_str(), 0);
    temp_name_.clear();
    release_slot(slot_);
    slot_ = -1;
}

}  // namespace vigilor::platform
