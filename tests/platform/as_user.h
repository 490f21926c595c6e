// Acting as an unprivileged user from a test that runs as root (tests/platform/drop_root.h), and
// the binary form of POSIX ACLs, so that tests set them through setxattr.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/drop_root.h"

namespace vigilor::testing {

// POSIX ACL entries as the kernel stores them in system.posix_acl_access.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id;
};
constexpr std::uint16_t acl_user_obj = 0x01, acl_user = 0x02, acl_group_obj = 0x04,
                        acl_group = 0x08, acl_mask = 0x10, acl_other = 0x20;
constexpr std::uint32_t acl_no_id = 0xffffffffu;

// Entries must come in the kernel's order: by tag, then by id.
inline std::string acl_xattr(const std::vector<AclEntry>& entries) {
    std::string out;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put(2, 4);  // version
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return out;
}

// rw- for the owner, r-- for `user`, r-- for group, mask and others: what `setfacl -m u:ID:r`
// gives a file of mode 0644 (the owner's bits can be asked for, as a chmod changes them).
inline std::string acl_granting_read_to(uid_t user, std::uint16_t owner_perm = 6) {
    return acl_xattr({{acl_user_obj, owner_perm, acl_no_id},
                      {acl_user, 4, user},
                      {acl_group_obj, 4, acl_no_id},
                      {acl_mask, 4, acl_no_id},
                      {acl_other, 4, acl_no_id}});
}

}  // namespace vigilor::testing
