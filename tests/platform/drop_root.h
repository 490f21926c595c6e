// Tests that act as an unprivileged user: they run as root and fork a child that gives root up
// (for nobody, or another uid), since root passes every permission check. Without root these
// cases cannot run; they are skipped, and the test program says so loudly, once.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <vector>

#ifdef VIGILOR_COVERAGE_BUILD
extern "C" void __gcov_dump(void);
#endif

namespace vigilor::testing {

constexpr uid_t nobody_uid = 65534;
constexpr gid_t nobody_gid = 65534;

// Whether the test program runs as root; when not, a notice on standard error, once.
inline bool running_as_root() {
    if (::geteuid() == 0) return true;
    static const bool said = [] {
        std::cerr << "\n*** NOT RUN AS ROOT: the cases of unprivileged saves and of files of\n"
                     "*** other users are SKIPPED. Run make test as root to check them.\n\n";
        return true;
    }();
    (void)said;
    return false;
}

#define VIGILOR_SKIP_UNLESS_ROOT()              \
    if (!::vigilor::testing::running_as_root()) \
    GTEST_SKIP() << "NOT ROOT: needs root to act as other users"

// Gives root up for `uid` and `gid` with the supplementary `groups`: false when it could not. A
// coverage build keeps root as the saved user id, which grants nothing, so that end_child can
// take it back for writing the child's counts.
inline bool drop_root(uid_t uid, gid_t gid, const std::vector<gid_t>& groups = {}) {
#ifdef VIGILOR_COVERAGE_BUILD
    const uid_t saved = 0;
#else
    const uid_t saved = uid;
#endif
    return ::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(gid, gid, gid) == 0 &&
           ::setresuid(uid, uid, saved) == 0;
}

// Ends a forked child of a test. _exit drops the counts of a coverage build, so they are written
// first (as root again: the count files are root's).
[[noreturn]] inline void end_child(int status) {
#ifdef VIGILOR_COVERAGE_BUILD
    const int regained =
        ::geteuid() == 0 ? 0 : ::setresuid(static_cast<uid_t>(-1), 0, static_cast<uid_t>(-1));
    (void)regained;
    __gcov_dump();
#endif
    ::_exit(status);
}

// The exit status of `act` run as nobody; 200 when the identity could not be taken, 201 when
// the child did not exit normally.
inline int run_as_nobody(const std::function<int()>& act, const std::vector<gid_t>& groups = {}) {
    if (!running_as_root()) ADD_FAILURE() << "NOT ROOT: cannot act as nobody";
    pid_t child = ::fork();
    if (child == 0) {
        if (!drop_root(nobody_uid, nobody_gid, groups)) end_child(200);
        end_child(act() & 0xff);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 201;
}

// `step` run as nobody: true when the child could drop its rights and `step` returned true.
inline bool as_nobody(const std::function<bool()>& step) {
    return run_as_nobody([&] { return step() ? 0 : 1; }) == 0;
}

}  // namespace vigilor::testing
