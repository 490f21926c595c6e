#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/fd.h"
#include "platform/signals.h"

namespace vigilor::platform {
namespace {

// How long one look at the device waits for room when someone may abandon the print: short,
// so that a key is taken at once, and without a limit on how many looks a print takes.
constexpr int room_wait_ms = 50;

// Writes every byte to a non-blocking descriptor, waiting for room whenever the device takes
// none. A device that has gone (a FIFO whose reader left) comes back from write itself.
int send_all(int fd, std::span<const std::uint8_t> bytes, const PrinterWait& waiting) {
    return write_all(fd, bytes, [fd, &waiting] {
        pollfd room{fd, POLLOUT, 0};
        const int ready = ::poll(&room, 1, waiting ? room_wait_ms : -1);
        if (ready < 0 && errno != EINTR) return errno;
        if (ready > 0 && (room.revents & POLLNVAL)) return EBADF;
        if (ready == 0 && waiting && waiting()) return ECANCELED;
        return 0;
    });
}

Status print_to_spooler(std::span<const std::uint8_t> bytes, const PrinterWait& waiting) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return Status::failure(errno);
    pid_t pid = ::fork();
    if (pid < 0) {
        int e = errno;
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return Status::failure(e);
    }
    if (pid == 0) {
        // The console ignores SIGPIPE and SIGXFSZ so that its writes fail with EPIPE and EFBIG
        // instead of ending it; the spooler is a program of its own and gets the defaults back.
        reset_signals_for_exec();
        ::dup2(pipe_fds[0], STDIN_FILENO);
        int null_fd = ::open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            ::dup2(null_fd, STDOUT_FILENO);
            ::dup2(null_fd, STDERR_FILENO);
        }
        char arg0[] = "lp";
        char* argv[] = {arg0, nullptr};
        ::execvp("lp", argv);
        ::_exit(127);
    }
    ::close(pipe_fds[0]);
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    int write_error = EIO;
    const int flags = ::fcntl(pipe_fds[1], F_GETFL);
    if (flags >= 0 && ::fcntl(pipe_fds[1], F_SETFL, flags | O_NONBLOCK) == 0)
        write_error = send_all(pipe_fds[1], bytes, waiting);
    // An abandoned job is not handed to the spooler by the end of its input: it is stopped.
    if (write_error == ECANCELED) ::kill(pid, SIGTERM);
    ::close(pipe_fds[1]);
    ::sigaction(SIGPIPE, &old, nullptr);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return Status::failure(errno);
    }
    if (write_error == ECANCELED) return Status::failure(ECANCELED);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return Status::failure(ENOENT);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Status::failure(EIO);
    if (write_error) return Status::failure(write_error);
    return Status::success();
}

}  // namespace

bool is_printer_name(std::string_view name) {
    return name.size() == 4 && ::strncasecmp(name.data(), "lpt1", 4) == 0;
}

Status print_bytes(std::span<const std::uint8_t> bytes, const PrinterWait& waiting) {
    const char* device = std::getenv("VIGILOR_LPT1");
    if (!device || !*device) return print_to_spooler(bytes, waiting);
    // Without blocking: a FIFO that nobody reads fails here (ENXIO) instead of holding the
    // console, and a device that is busy is waited for below, where the user can give up.
    Fd fd(::open(device, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd) return Status::failure(errno);
    int e = send_all(fd.get(), bytes, waiting);
    if (const int closed = fd.close(); closed && !e) e = closed;
    return e ? Status::failure(e) : Status::success();
}

}  // namespace vigilor::platform
