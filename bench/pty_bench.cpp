// Measures a full-screen program on a pseudo-terminal of 80x25: the time from start to its first
// complete frame (every marker text written), and the bytes it writes for one highlight move.
//
//   pty_bench startup RUNS MARKERS -- COMMAND ARGS...
//   pty_bench move MOVES MARKERS -- COMMAND ARGS...
// MARKERS is a list of texts separated by '|' that the first frame holds.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int fd = -1;
};

Child spawn(char** argv) {
    Child c;
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    c.pid = forkpty(&c.fd, nullptr, nullptr, &ws);
    if (c.pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        execvp(argv[0], argv);
        _exit(127);
    }
    return c;
}

void stop(Child& c) {
    kill(c.pid, SIGTERM);
    int status;
    // Drain so the child is not blocked on a full pty while it restores the terminal.
    char buf[4096];
    for (int i = 0; i < 50; ++i) {
        struct pollfd p {
            c.fd, POLLIN, 0
        };
        if (poll(&p, 1, 20) > 0 && read(c.fd, buf, sizeof buf) <= 0) break;
        if (waitpid(c.pid, &status, WNOHANG) == c.pid) break;
    }
    kill(c.pid, SIGKILL);
    waitpid(c.pid, &status, 0);
    close(c.fd);
}

// Reads until every marker has appeared; returns false on a time-out.
bool read_until(Child& c, const std::vector<std::string>& markers, std::string& seen,
                int limit_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
    char buf[65536];
    for (;;) {
        bool all = std::all_of(markers.begin(), markers.end(), [&](const std::string& m) {
            return seen.find(m) != std::string::npos;
        });
        if (all) return true;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        struct pollfd p {
            c.fd, POLLIN, 0
        };
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        ssize_t n = read(c.fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<std::size_t>(n));
    }
}

// Bytes written until the program has been quiet for quiet_ms.
std::size_t drain(Child& c, int quiet_ms) {
    std::size_t total = 0;
    char buf[65536];
    for (;;) {
        struct pollfd p {
            c.fd, POLLIN, 0
        };
        if (poll(&p, 1, quiet_ms) <= 0) return total;
        ssize_t n = read(c.fd, buf, sizeof buf);
        if (n <= 0) return total;
        total += static_cast<std::size_t>(n);
    }
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto bar = s.find('|', start);
        out.push_back(s.substr(start, bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
        std::fprintf(stderr, "usage: pty_bench startup|move N MARKERS -- COMMAND...\n");
        return 2;
    }
    std::string mode = argv[1];
    int n = std::atoi(argv[2]);
    auto markers = split(argv[3]);
    char** command = argv + 5;
    if (mode == "startup") {
        std::vector<double> ms;
        for (int i = 0; i < n; ++i) {
            auto start = Clock::now();
            Child c = spawn(command);
            std::string seen;
            bool ok = read_until(c, markers, seen, 10000);
            auto took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            stop(c);
            if (!ok) {
                std::fprintf(stderr, "pty_bench: first frame not seen\n");
                return 1;
            }
            ms.push_back(took);
        }
        std::printf("%.2f\n", median(ms));
        return 0;
    }
    Child c = spawn(command);
    std::string seen;
    if (!read_until(c, markers, seen, 10000)) {
        stop(c);
        std::fprintf(stderr, "pty_bench: first frame not seen\n");
        return 1;
    }
    drain(c, 300);
    std::vector<double> bytes;
    for (int i = 0; i < n; ++i) {
        // Keypad (application) mode arrows, as the terminal sends them to a full-screen program.
        const char* key = (i % 8) < 4 ? "\x1bOB" : "\x1bOA";  // down four, up four, ...
        if (write(c.fd, key, std::strlen(key)) < 0) break;
        bytes.push_back(static_cast<double>(drain(c, 150)));
    }
    stop(c);
    std::printf("%.0f\n", median(bytes));
    return 0;
}
