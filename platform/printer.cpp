#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/ascii_case.h"
#include "platform/fd.h"
#include "platform/signals.h"

namespace vigilor::platform {
namespace {

// How long one look at the device waits for room when someone may abandon the print: short,
// so that a key is taken at once, and without a limit on how many looks a print takes.
constexpr int room_wait_ms = 50;
constexpr std::size_t error_line_limit = 200;

// The spooler's error output as it comes: the first line is kept, the rest read and dropped, so
// a spooler that writes much of it never stalls on a full pipe.
class ErrorOutput {
  public:
    explicit ErrorOutput(int fd) : fd_(fd) {}
    // Reads what is there without waiting; false once the spooler's end is closed.
    bool drain() {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                keep(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            open_ = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            return open_;
        }
    }
    bool open() const { return open_; }
    int fd() const { return fd_; }
    const std::string& first_line() const { return line_; }

  private:
    void keep(const char* p, std::size_t n) {
        for (std::size_t i = 0; i < n && !line_done_; ++i) {
            if (p[i] == '\n' || p[i] == '\r') {
                line_done_ = !line_.empty();
                continue;
            }
            if (line_.size() < error_line_limit) line_ += p[i];
        }
    }
    int fd_;
    std::string line_;
    bool line_done_ = false;
    bool open_ = true;
};

// Writes every byte to a non-blocking descriptor, waiting for room whenever the device takes
// none. A device that has gone (a FIFO whose reader left) comes back from write itself.
int send_all(int fd, std::span<const std::uint8_t> bytes, const PrinterWait& waiting,
             ErrorOutput* errors = nullptr) {
    return write_all(fd, bytes, [fd, &waiting, errors] {
        const bool reading = errors && errors->open();
        pollfd looks[2] = {{fd, POLLOUT, 0}, {reading ? errors->fd() : -1, POLLIN, 0}};
        const int ready = ::poll(looks, reading ? 2 : 1, waiting ? room_wait_ms : -1);
        if (ready < 0 && errno != EINTR) return errno;
        if (ready > 0 && (looks[0].revents & POLLNVAL)) return EBADF;
        if (reading && looks[1].revents) errors->drain();
        if (ready == 0 && waiting && waiting()) return ECANCELED;
        return 0;
    });
}

// Waits for the spooler to end, reading its error output meanwhile (it may write more of it
// than a pipe holds before it ends). Once the spooler has ended, what it left is read without
// waiting: a process it started may hold the pipe open for longer.
int wait_for_spooler(pid_t pid, ErrorOutput& errors, int& status) {
    while (errors.open()) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            errors.drain();
            return 0;
        }
        if (done < 0 && errno != EINTR) return errno;
        pollfd look{errors.fd(), POLLIN, 0};
        if (::poll(&look, 1, 100) > 0) errors.drain();
    }
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return errno;
    return 0;
}

Status print_to_spooler(std::span<const std::uint8_t> bytes, const PrinterWait& waiting,
                        SpoolerRefusal* refusal) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return Status::failure(errno);
    int err_fds[2];
    if (::pipe2(err_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        int e = errno;
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return Status::failure(e);
    }
    Fd err_read(err_fds[0]);
    pid_t pid = ::fork();
    if (pid < 0) {
        int e = errno;
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        ::close(err_fds[1]);
        return Status::failure(e);
    }
    if (pid == 0) {
        // The console ignores SIGPIPE and SIGXFSZ so that its writes fail with EPIPE and EFBIG
        // instead of ending it; the spooler is a program of its own and gets the defaults back.
        reset_signals_for_exec();
        ::dup2(pipe_fds[0], STDIN_FILENO);
        int null_fd = ::open("/dev/null", O_WRONLY);
        if (null_fd >= 0) ::dup2(null_fd, STDOUT_FILENO);
        // Its error output comes back, to say why a job was refused; blocking on its side.
        ::dup2(err_fds[1], STDERR_FILENO);
        ::fcntl(STDERR_FILENO, F_SETFL, ::fcntl(STDERR_FILENO, F_GETFL) & ~O_NONBLOCK);
        char arg0[] = "lp";
        char* argv[] = {arg0, nullptr};
        ::execvp("lp", argv);
        ::_exit(127);
    }
    ::close(pipe_fds[0]);
    ::close(err_fds[1]);
    ErrorOutput errors(err_read.get());
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    int write_error = EIO;
    const int flags = ::fcntl(pipe_fds[1], F_GETFL);
    if (flags >= 0 && ::fcntl(pipe_fds[1], F_SETFL, flags | O_NONBLOCK) == 0)
        write_error = send_all(pipe_fds[1], bytes, waiting, &errors);
    // An abandoned job is not handed to the spooler by the end of its input: it is stopped.
    if (write_error == ECANCELED) ::kill(pid, SIGTERM);
    ::close(pipe_fds[1]);
    ::sigaction(SIGPIPE, &old, nullptr);
    int status = 0;
    if (const int e = wait_for_spooler(pid, errors, status)) return Status::failure(e);
    if (write_error == ECANCELED) return Status::failure(ECANCELED);
    const bool exited_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!exited_well && refusal) {
        refusal->refused = true;
        refusal->exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        refusal->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        refusal->first_error_line = errors.first_line();
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return Status::failure(ENOENT);
    if (!exited_well) return Status::failure(EIO);
    if (write_error) return Status::failure(write_error);
    return Status::success();
}

}  // namespace

bool is_printer_name(std::string_view name) {
    return equal_ignoring_ascii_case(name, "lpt1");
}

std::string describe_refusal(const SpoolerRefusal& refusal) {
    if (!refusal.refused) return "";
    char head[64];
    if (refusal.exit_status >= 0)
        std::snprintf(head, sizeof head, "lp ended with status %d", refusal.exit_status);
    else
        std::snprintf(head, sizeof head, "lp ended by signal %d", refusal.signal);
    std::string text = head;
    if (!refusal.first_error_line.empty()) text += ": " + refusal.first_error_line;
    return text;
}

Status print_bytes(std::span<const std::uint8_t> bytes, const PrinterWait& waiting,
                   SpoolerRefusal* refusal) {
    const char* device = std::getenv("VIGILOR_LPT1");
    if (!device || !*device) return print_to_spooler(bytes, waiting, refusal);
    // Without blocking: a FIFO that nobody reads fails here (ENXIO) instead of holding the
    // console, and a device that is busy is waited for below, where the user can give up.
    Fd fd(::open(device, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd) return Status::failure(errno);
    int e = send_all(fd.get(), bytes, waiting);
    if (const int closed = fd.close(); closed && !e) e = closed;
    return e ? Status::failure(e) : Status::success();
}

}  // namespace vigilor::platform
