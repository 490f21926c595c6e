/*
 * Walks a path one component at a time, holding a descriptor of the directory reached so far, and
 * expands each link it accepts into the list of components still to visit. The walk ends in a
 * WritePath with the directory, the final name and, when it exists, the entry with its status.
 * open_resolved takes that result later and compares device and inode, so a name that changed
 * between the two calls is refused.
 */
#include "platform/safe_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

namespace vigilor::platform {
namespace {

constexpr int max_links = 40;

// Puts the parts in front of what is pending, so a link's target is walked before the rest of the
// path: with "c" pending, a target "a//b" gives a, b, c. Empty parts are dropped.
void split_into(std::deque<std::string>& out, const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    out.insert(out.begin(), parts.begin(), parts.end());
}

Result<std::string> link_target(int link_fd) {
    std::vector<char> buf(256);
    for (;;) {
        // The empty name reads the link that link_fd itself holds, so the link checked is the link
        // read. A result that fills the buffer may be cut short, so only a smaller one is taken;
        // otherwise the buffer doubles, from 256 up to 65536.
        ssize_t n = ::readlinkat(link_fd, "", buf.data(), buf.size());
        if (n < 0) return Result<std::string>::failure(errno);
        if (static_cast<std::size_t>(n) < buf.size())
            return Result<std::string>::success(std::string(buf.data(), static_cast<size_t>(n)));
        if (buf.size() >= 65536) return Result<std::string>::failure(ENAMETOOLONG);
        buf.resize(buf.size() * 2);
    }
}

int open_root(bool absolute) {
    return ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The directory is reopened for reading where it may be, so that it can be flushed.
WritePath found(Fd dir, const std::string& name, Fd entry, const struct stat& st) {
    WritePath where;
    where.name = name;
    where.entry = std::move(entry);
    where.st = st;
    where.dir = std::move(dir);
    Fd readable(::openat(where.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable) {
        where.dir = std::move(readable);
        where.dir_readable = true;
    }
    return where;
}

}  // namespace

bool link_is_trusted(uid_t link_owner, uid_t directory_owner) {
    return link_owner == 0 || link_owner == ::geteuid() || link_owner == directory_owner;
}

Result<WritePath> resolve_for_write(const std::filesystem::path& path) {
    LinkRefusal why = LinkRefusal::none;
    return resolve_for_write(path, why);
}

Result<WritePath> resolve_for_write(const std::filesystem::path& path, LinkRefusal& why) {
    using R = Result<WritePath>;
    why = LinkRefusal::none;
    const std::string text = path.string();
    if (text.empty()) return R::failure(ENOENT);

    std::deque<std::string> pending;
    split_into(pending, text);
    // "name/" asks for a directory: nothing a save may write.
    bool names_directory = text.back() == '/';
    Fd cur(open_root(text.front() == '/'));
    if (!cur) return R::failure(errno);
    int links = 0;
    bool through_final_link = false;  // the final name came out of a link's target

    while (!pending.empty()) {
        const std::string comp = pending.front();
        pending.pop_front();
        const bool last = pending.empty();
        Fd next(::openat(cur.get(), comp.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            const int e = errno;
            if (e == ENOENT && last && !names_directory && comp != "." && comp != "..") {
                // Creating the file here would create the target of a link, so a missing name is
                // accepted only when no final link led to it.
                if (through_final_link) {
                    why = LinkRefusal::dangling;
                    return R::failure(ENOENT);
                }
                return R::success(found(std::move(cur), comp, Fd(), {}));
            }
            return R::failure(e);
        }
        struct stat st {};
        if (::fstat(next.get(), &st) != 0) return R::failure(errno);
        if (S_ISLNK(st.st_mode)) {
            // Counts links over the whole walk, so a link that leads to itself ends after the 40th
            // instead of looping.
            if (++links > max_links) return R::failure(ELOOP);
            struct stat dir_st {};
            if (::fstat(cur.get(), &dir_st) != 0) return R::failure(errno);
            if (!link_is_trusted(st.st_uid, dir_st.st_uid)) {
                why = LinkRefusal::untrusted;
                return R::failure(EACCES);
            }
            auto target = link_target(next.get());
            if (!target) return R::failure(target.error);
            if (target.value.empty()) return R::failure(ENOENT);
            if (last) through_final_link = true;
            if (target.value.back() == '/' && last) names_directory = true;
            // A relative target goes on from `cur`, the directory that holds the link; an absolute
            // one starts again at the root.
            split_into(pending, target.value);
            if (target.value.front() == '/') {
                cur.reset(open_root(true));
                if (!cur) return R::failure(errno);
            }
            // A target of "/" or "." leaves nothing to open: the path ends on that directory.
            if (pending.empty()) return R::failure(EISDIR);
            continue;
        }
        if (last && !names_directory && comp != "." && comp != "..") {
            return R::success(found(std::move(cur), comp, std::move(next), st));
        }
        // An existing component that is not final must be a directory; ".", ".." and a last name
        // with a slash after it come here too, and end at EISDIR.
        if (!S_ISDIR(st.st_mode)) return R::failure(ENOTDIR);
        cur = std::move(next);
    }
    return R::failure(EISDIR);
}

Result<Fd> open_resolved(const WritePath& where, int flags) {
    using R = Result<Fd>;
    if (!where.exists()) return R::failure(ENOENT);
    if (flags & (O_TRUNC | O_CREAT)) return R::failure(EINVAL);
    if (S_ISDIR(where.st.st_mode)) return R::failure(EISDIR);
    if (!S_ISREG(where.st.st_mode)) return R::failure(EINVAL);
    Fd fd(::openat(where.dir.get(), where.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    // With O_NOFOLLOW, ELOOP means that a link has taken the name since it was resolved, which is
    // the same case as another inode.
    if (!fd) return R::failure(errno == ELOOP ? ESTALE : errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return R::failure(errno);
    if (st.st_dev != where.st.st_dev || st.st_ino != where.st.st_ino) return R::failure(ESTALE);
    return R::success(std::move(fd));
}

}  // namespace vigilor::platform
