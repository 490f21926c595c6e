#include "platform/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/file_io.h"
#include "platform/save_file.h"
#include "tests/platform/file_text.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::platform {
namespace {

using testing::put;
using testing::slurp;
// The wait status of `act` run in a child process.
int in_child(const std::function<int()>& act) {
    pid_t child = ::fork();
    if (child == 0) {
        struct rlimit no_core {};
        ::setrlimit(RLIMIT_CORE, &no_core);  // the signals that dump one would leave cores about
        ::_exit(act() & 0xff);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return status;
}

int cleanup_fd = -1;
void note_cleanup() {
    const char b = 'c';
    ssize_t ignored = ::write(cleanup_fd, &b, 1);
    (void)ignored;
}

// Runs `act` in a child with a cleanup registered; true when the cleanup ran there.
bool cleanup_ran(const std::function<int()>& act, int& status) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    status = in_child([&] {
        ::close(fds[0]);
        cleanup_fd = fds[1];
        install_fatal_signal_handlers();
        add_fatal_signal_cleanup(note_cleanup);
        return act();
    });
    ::close(fds[1]);
    char b = 0;
    const bool ran = ::read(fds[0], &b, 1) == 1;
    ::close(fds[0]);
    return ran;
}

TEST(FatalSignals, EachOneRunsTheCleanupsAndThenEndsTheProgramAsBefore) {
    install_fatal_signal_handlers();
    ASSERT_GT(fatal_signal_count(), 20);
    for (int n = 0; n < fatal_signal_count(); ++n) {
        const int sig = fatal_signal(n);
        // A fault is the sanitizer's to report in this build; the console's own tests see the
        // terminal given back after one.
        if (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) continue;
        int status = 0;
        EXPECT_TRUE(cleanup_ran([&] { return ::raise(sig) == 0 ? 0 : 99; }, status)) << sig;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " " << status;
    }
    for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS, SIGTRAP,
                    SIGSTKFLT, SIGPWR, SIGIO, SIGRTMIN, SIGRTMAX, SIGTERM, SIGHUP}) {
        bool taken = false;
        for (int n = 0; n < fatal_signal_count(); ++n) taken = taken || fatal_signal(n) == sig;
        EXPECT_TRUE(taken) << sig;
    }
}

// Which signals were ignored is fixed when the handlers are first installed, once per process:
// this case runs again in a fresh process of this test program, started with SIGUSR2 and SIGHUP
// ignored as nohup or a script would leave them.
TEST(FatalSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    if (std::getenv("VIGILOR_FRESH_SIGNALS")) {
        install_fatal_signal_handlers();
        ::raise(SIGUSR2);  // ignored: the program goes on
        struct sigaction sa {};
        ::sigaction(SIGHUP, nullptr, &sa);
        EXPECT_EQ(sa.sa_handler, SIG_IGN);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ::close(fds[0]);
        const char b = 'x';
        // SIGPIPE is ignored: the write fails with EPIPE instead of ending the program.
        EXPECT_EQ(::write(fds[1], &b, 1), -1);
        EXPECT_EQ(errno, EPIPE);
        ::close(fds[1]);
        // A child about to execute gets the defaults back, and what was ignored stays so.
        reset_signals_for_exec();
        for (int sig : {SIGPIPE, SIGXFSZ, SIGTERM, SIGUSR1}) {
            ::sigaction(sig, nullptr, &sa);
            EXPECT_EQ(sa.sa_handler, SIG_DFL) << sig;
        }
        ::sigaction(SIGHUP, nullptr, &sa);
        EXPECT_EQ(sa.sa_handler, SIG_IGN);
        return;
    }
    int status = in_child([] {
        ::signal(SIGUSR2, SIG_IGN);
        ::signal(SIGHUP, SIG_IGN);
        ::setenv("VIGILOR_FRESH_SIGNALS", "1", 1);
        ::execl("/proc/self/exe", "platform_tests",
                "--gtest_filter=FatalSignals.ASignalIgnoredAtTheStartStaysIgnored", nullptr);
        return 127;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A signal at each step of a save, on both ways of saving: the old bytes stay, or are put back,
// and no temporary file is left.
TEST(FatalSignals, ASignalDuringASaveLeavesTheOldBytesAndNoTemporaryFile) {
    struct Case {
        const char* name;
        bool in_place;
        FileOp op;
        bool mid_write;
    };
    const Case cases[] = {
        {"rename, writing", false, FileOp::write, true},
        {"rename, flushing", false, FileOp::flush, false},
        {"rename, after the swap", false, FileOp::flush_dir, false},
        {"in place, half written", true, FileOp::write, true},
        {"in place, flushing", true, FileOp::flush, false},
    };
    const std::string fresh(4096, 'n');
    for (const auto& c : cases) {
        for (int sig : {SIGUSR1, SIGTERM, SIGRTMIN}) {
            testing::TempDir d;
            const fs::path f = d / "VIGILOR.CFG";
            put(f, "old bytes");
            if (c.in_place) fs::create_hard_link(f, d / "other");
            int status = 0;
            EXPECT_TRUE(cleanup_ran(
                [&] {
                    if (c.mid_write)
                        inject_signal_after_bytes(c.op, sig, fresh.size() / 2);
                    else
                        inject_signal(c.op, sig);
                    return save_file(f, fresh).error == 0 ? 0 : 1;
                },
                status))
                << c.name;
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << c.name << " " << status;
            EXPECT_EQ(slurp(f), "old bytes") << c.name << " " << sig;
            auto names = d.names();
            std::sort(names.begin(), names.end());
            const std::vector<std::string> expected =
                c.in_place ? std::vector<std::string>{"VIGILOR.CFG", "other"}
                           : std::vector<std::string>{"VIGILOR.CFG"};
            EXPECT_EQ(names, expected) << c.name << " " << sig;
        }
    }
}

TEST(FatalSignals, ASignalWhileAReportIsStreamedRemovesItsTemporaryFile) {
    testing::TempDir d;
    put(d / "report.txt", "old");
    int status = in_child([&] {
        auto out = StreamingSave::begin(d / "report.txt");
        if (!out.ok() || !out.write(std::string_view("part of a report"))) return 1;
        ::raise(SIGTERM);
        return 2;
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(slurp(d / "report.txt"), "old");
    EXPECT_EQ(d.names(), std::vector<std::string>{"report.txt"});
}

// A child forked during a save (the spooler before its exec) inherits the cleanups and the
// save in progress; a signal there ends the child and leaves the parent's terminal and files to
// the parent, which then finishes its save.
TEST(FatalSignals, ASignalInAForkedChildLeavesTheParentsCleanupsAndSaves) {
    testing::TempDir d;
    put(d / "report.txt", "old");
    int status = 0;
    const bool ran = cleanup_ran(
        [&] {
            auto out = StreamingSave::begin(d / "report.txt");
            if (!out.ok() || !out.write(std::string_view("new"))) return 1;
            const int child = in_child([] {
                ::raise(SIGTERM);
                return 0;
            });
            if (!WIFSIGNALED(child) || WTERMSIG(child) != SIGTERM) return 2;
            return out.commit() ? 0 : 3;
        },
        status);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(slurp(d / "report.txt"), "new");
    EXPECT_EQ(d.names(), std::vector<std::string>{"report.txt"});
}

TEST(FatalSignals, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProgram) {
    for (bool in_place : {false, true}) {
        testing::TempDir d;
        const fs::path f = d / "VIGILOR.CST";
        put(f, "old");
        if (in_place) fs::create_hard_link(f, d / "other");
        int status = in_child([&] {
            struct rlimit small {};
            small.rlim_cur = 1000;
            small.rlim_max = RLIM_INFINITY;
            ::setrlimit(RLIMIT_FSIZE, &small);
            return save_file(f, std::string(5000, 'n')).error == EFBIG ? 0 : 1;
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << in_place << " " << status;
        EXPECT_EQ(slurp(f), "old") << in_place;
        EXPECT_EQ(d.names().size(), in_place ? 2u : 1u) << in_place;
    }
}

}  // namespace
}  // namespace vigilor::platform
