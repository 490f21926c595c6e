#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace vigilor::platform {
namespace {

// Every signal whose default action ends the process, SIGPIPE and SIGXFSZ aside; the real-time
// signals are added when installing (SIGRTMIN is not a constant).
constexpr int fixed_signals[] = {SIGTERM, SIGHUP, SIGINT,  SIGQUIT,   SIGSEGV, SIGABRT,   SIGBUS,
                                 SIGFPE,  SIGILL, SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF,
                                 SIGXCPU, SIGSYS, SIGTRAP, SIGSTKFLT, SIGPWR,  SIGIO};
constexpr int max_signals = 96;

int taken[max_signals];
int taken_count = 0;
struct sigaction previous[NSIG];
volatile sig_atomic_t installed = 0;

// Each cleanup with the process that registered it: a child forked since (the spooler before
// its exec, a test dropping root) inherits the table but not the terminal or the files it
// stands for, so a signal there must not run them.
struct Cleanup {
    FatalSignalCleanup run = nullptr;
    pid_t owner = 0;
};
constexpr int max_cleanups = 8;
Cleanup cleanups[max_cleanups];
volatile sig_atomic_t cleanup_count = 0;

bool is_fault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
    const int saved_errno = errno;
    const pid_t me = ::getpid();
    for (int i = cleanup_count - 1; i >= 0; --i) {
        if (cleanups[i].run && cleanups[i].owner == me) cleanups[i].run();
    }
    if (sig > 0 && sig < NSIG) sigaction(sig, &previous[sig], nullptr);
    // A fault repeats when the handler returns; a signal that was sent is sent again, and stays
    // pending until the handler returns with the earlier action in place.
    if (!(is_fault(sig) && info && info->si_code > 0)) raise(sig);
    errno = saved_errno;
}

// One call sets the handler and gives the action before it (a call per signal at start-up, not
// two); the rare signal that was ignored gets its action back with a second.
void take(int sig, const struct sigaction& handler) {
    if (sig <= 0 || sig >= NSIG || taken_count >= max_signals) return;
    if (sigaction(sig, &handler, &previous[sig]) != 0) return;
    // A signal the program was started with ignored (SIGHUP under nohup, SIGINT for a job of a
    // script) stays ignored: a handler would clean up and the program would run on regardless.
    // An ignored fault cannot be ignored, so it is taken all the same.
    if (previous[sig].sa_handler == SIG_IGN && !is_fault(sig)) {
        sigaction(sig, &previous[sig], nullptr);
        return;
    }
    taken[taken_count++] = sig;
}

// The table changes with every signal held back, so that a handler never sees it half-changed.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &old_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t old_;
};

}  // namespace

void install_fatal_signal_handlers() {
    if (installed) return;
    installed = 1;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    sa.sa_flags = SA_SIGINFO;
    // One cleanup at a time: a second signal waits for the first one's handler.
    sigfillset(&sa.sa_mask);
    // A signal that came while the handler is in place and the action before it not yet
    // noted would find no action to go back to: the signals wait until the table is whole.
    SignalsHeld held;
    for (int sig : fixed_signals) take(sig, sa);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) take(sig, sa);
}

bool add_fatal_signal_cleanup(FatalSignalCleanup cleanup) {
    install_fatal_signal_handlers();
    SignalsHeld held;
    if (cleanup_count >= max_cleanups) return false;
    cleanups[cleanup_count] = Cleanup{cleanup, ::getpid()};
    cleanup_count = cleanup_count + 1;
    return true;
}

bool ensure_fatal_signal_cleanup(FatalSignalCleanup cleanup) {
    {
        SignalsHeld held;
        for (int i = 0; i < cleanup_count; ++i)
            if (cleanups[i].run == cleanup && cleanups[i].owner == ::getpid()) return true;
    }
    return add_fatal_signal_cleanup(cleanup);
}

void remove_fatal_signal_cleanup(FatalSignalCleanup cleanup) {
    SignalsHeld held;
    for (int i = 0; i < cleanup_count; ++i) {
        if (cleanups[i].run != cleanup) continue;
        for (int j = i; j + 1 < cleanup_count; ++j) cleanups[j] = cleanups[j + 1];
        cleanup_count = cleanup_count - 1;
        cleanups[cleanup_count] = Cleanup{};
        return;
    }
}

void reset_signals_for_exec() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int i = 0; i < taken_count; ++i) {
        const int sig = taken[i];
        if (previous[sig].sa_handler == SIG_IGN)
            sigaction(sig, &previous[sig], nullptr);
        else
            sigaction(sig, &dfl, nullptr);
    }
    sigaction(SIGPIPE, &dfl, nullptr);
    sigaction(SIGXFSZ, &dfl, nullptr);
}

int fatal_signal_count() {
    return taken_count;
}
int fatal_signal(int n) {
    return n >= 0 && n < taken_count ? taken[n] : 0;
}

}  // namespace vigilor::platform
