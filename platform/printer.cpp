#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vigilor::platform {
namespace {

int write_all(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;  // a device taking nothing would keep the loop going for ever
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

Status print_to_spooler(std::span<const std::uint8_t> bytes) {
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
    int write_error = write_all(pipe_fds[1], bytes.data(), bytes.size());
    ::close(pipe_fds[1]);
    ::sigaction(SIGPIPE, &old, nullptr);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return Status::failure(errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return Status::failure(ENOENT);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Status::failure(EIO);
    if (write_error) return Status::failure(write_error);
    return Status::success();
}

}  // namespace

bool is_printer_name(std::string_view name) {
    return name.size() == 4 && ::strncasecmp(name.data(), "lpt1", 4) == 0;
}

Status print_bytes(std::span<const std::uint8_t> bytes) {
    const char* device = std::getenv("VIGILOR_LPT1");
    if (!device || !*device) return print_to_spooler(bytes);
    int fd = ::open(device, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return Status::failure(errno);
    int e = write_all(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0 && !e) e = errno;
    return e ? Status::failure(e) : Status::success();
}

}  // namespace vigilor::platform
