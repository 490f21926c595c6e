/*
 * Makes the extended attributes of one open file match those of another. copy_xattrs lists the
 * names on both descriptors, removes from the target what the source lacks, then sets what is
 * missing or different. Listing and reading each ask for the size first and fetch second, and
 * start over, eight times at most, when the data outgrew the buffer in between.
 */
#include "platform/xattr_copy.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace vigilor::platform {
namespace {

// The names a descriptor shows; false when they cannot be listed. A file system without
// extended attributes shows none.
bool list_xattrs(int fd, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> buf;
    for (int tries = 0; tries < 8; ++tries) {
        ssize_t n = ::flistxattr(fd, nullptr, 0);
        if (n < 0) return errno == ENOTSUP;
        // The spare byte keeps the size above zero for an empty list too: with a size of zero the
        // second call would be another size query.
        buf.resize(static_cast<std::size_t>(n) + 1);
        ssize_t m = ::flistxattr(fd, buf.data(), buf.size());
        if (m < 0) {
            if (errno == ERANGE) continue;
            return errno == ENOTSUP;
        }
        // Names lie back to back, each ended by a null byte: "user.a" takes 7 bytes, so the next
        // one starts at i + 7.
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

}  // namespace

// A false return undoes nothing: what was removed or set before the failure stays so.
bool copy_xattrs(int from, int to) {
    std::vector<std::string> wanted, present;
    if (!list_xattrs(from, wanted) || !list_xattrs(to, present)) return false;
    for (const auto& name : present) {
        if (contains(wanted, name)) continue;
        // ENODATA means the attribute went away after the listing, which is the result wanted.
        if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
    }
    std::vector<char> value, current;
    for (const auto& name : wanted) {
        if (!get_xattr(from, name, value)) return false;
        // An equal value is not written again, so a target that would refuse the write can still
        // pass.
        if (contains(present, name) && get_xattr(to, name, current) && current == value) continue;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    return true;
}

}  // namespace vigilor::platform
