// Runs a step of a test as the unprivileged user nobody: the tests run as root, and root passes
// every permission check, so a rights case is only shown by a process that has given them up.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace vigilor::testing {

inline uid_t nobody_uid() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_uid : 65534;
}
inline gid_t nobody_gid() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_gid : 65534;
}

// Forks; the child drops to nobody (groups, gid, uid, in that order) and runs `step`. Returns
// true when the child could drop its rights and `step` returned true.
inline bool as_nobody(const std::function<bool()>& step) {
    const uid_t uid = nobody_uid();
    const gid_t gid = nobody_gid();
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                             ::setresuid(uid, uid, uid) == 0;
        ::_exit(dropped && step() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vigilor::testing
