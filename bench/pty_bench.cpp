// Measures a full-screen program on a pseudo-terminal of 80x25: the time from start to its first
// complete frame (every marker text written), and the bytes it writes for one highlight move.
//
//   pty_bench startup RUNS MARKERS -- COMMAND ARGS...
//   pty_bench move MOVES MARKERS -- COMMAND ARGS...
//   pty_bench watch APPENDS MARKERS -- COMMAND ARGS...
//   pty_bench idle SECONDS MARKERS -- COMMAND ARGS...
// MARKERS is a list of texts separated by '|' that the first frame holds. The watch mode sends
// the keys of PTY_BENCH_KEYS (C escapes \r and \e) after the first frame, waits for the text
// PTY_BENCH_READY, then APPENDS times runs the shell command PTY_BENCH_APPEND (with I set to
// 1, 2, ...) and times it and the wait until the program writes PTY_BENCH_SEEN, after which it
// sends PTY_BENCH_AFTER (the key that takes the news in); the medians of both, in ms. The idle
// mode sends PTY_BENCH_KEYS, waits for PTY_BENCH_READY (when set) and gives the processor
// seconds the program then uses over SECONDS.
//   pty_bench keys RUNS MARKERS KEYS MARKERS [KEYS MARKERS]... -- COMMAND ARGS...
// The keys mode waits for each frame's markers and then types the KEYS after them (escapes as
// for PTY_BENCH_KEYS); the time is that from the last KEYS to the last frame, printed as
// milliseconds together with the program's resident and peak memory (VmRSS and VmHWM, KiB)
// when that frame has come, each the median of RUNS.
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

std::string unescape(const char* s) {
    std::string out;
    for (; s && *s; ++s) {
        if (*s != '\\' || !s[1]) {
            out += *s;
            continue;
        }
        ++s;
        out += *s == 'r' ? '\r' : *s == 'e' ? '\x1b' : *s == 'n' ? '\n' : *s;
    }
    return out;
}

// Sends the keys one by one, each after the screen has answered the one before; what the
// program writes meanwhile goes to `seen`.
void send(Child& c, const std::string& keys, std::string& seen) {
    char buf[65536];
    for (char k : keys) {
        if (write(c.fd, &k, 1) < 0) return;
        for (;;) {
            struct pollfd p {
                c.fd, POLLIN, 0
            };
            if (poll(&p, 1, 100) <= 0) break;
            const ssize_t n = read(c.fd, buf, sizeof buf);
            if (n <= 0) return;
            seen.append(buf, static_cast<std::size_t>(n));
        }
    }
}

// A line of /proc/PID/status such as "VmRSS:", in KiB; -1 when it cannot be read.
double status_kib(pid_t pid, const char* field) {
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char line[256];
    double kib = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0) kib = std::atof(line + n);
    std::fclose(f);
    return kib;
}

double median(std::vector<double> v);

// The keys mode: argv holds MARKERS (KEYS MARKERS)... up to "--".
int run_keys(int runs, char** steps, int count, char** command) {
    std::vector<double> ms, rss, hwm;
    for (int run = 0; run < runs; ++run) {
        Child c = spawn(command);
        std::string seen;
        double took = 0;
        for (int i = 0; i < count; i += 2) {
            Clock::time_point sent = Clock::now();
            if (i > 0) {
                const std::string keys = unescape(steps[i - 1]);
                seen.clear();
                sent = Clock::now();
                if (write(c.fd, keys.data(), keys.size()) < 0) break;
            }
            if (!read_until(c, split(steps[i]), seen, 600000)) {
                stop(c);
                std::fprintf(stderr, "pty_bench: frame %d not seen: %s\n", i / 2, steps[i]);
                return 1;
            }
            took = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        }
        ms.push_back(took);
        rss.push_back(status_kib(c.pid, "VmRSS:"));
        hwm.push_back(status_kib(c.pid, "VmHWM:"));
        stop(c);
    }
    std::printf("%.1f %.0f %.0f\n", median(ms), median(rss), median(hwm));
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Processor seconds the process has used, from the scheduler's statistics (nanoseconds).
double cpu_seconds(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
    if (!f) return -1;
    unsigned long long ns = 0;
    const int got = std::fscanf(f, "%llu", &ns);
    std::fclose(f);
    return got == 1 ? static_cast<double>(ns) / 1e9 : -1;
}

// The program left waiting for SECONDS after the keys of PTY_BENCH_KEYS and the text
// PTY_BENCH_READY (when set): the processor seconds it used meanwhile.
int idle(int seconds, const std::vector<std::string>& markers, char** command) {
    Child c = spawn(command);
    std::string seen;
    bool ok = read_until(c, markers, seen, 10000);
    if (ok) {
        send(c, unescape(std::getenv("PTY_BENCH_KEYS")), seen);
        if (const char* ready = std::getenv("PTY_BENCH_READY"))
            ok = read_until(c, {ready}, seen, 10000);
    }
    const double before = cpu_seconds(c.pid);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (ok && Clock::now() < end) drain(c, 200);
    const double after = cpu_seconds(c.pid);
    stop(c);
    if (!ok || before < 0 || after < 0) {
        std::fprintf(stderr, "pty_bench: the program did not get to its wait\n");
        return 1;
    }
    std::printf("%.4f\n", after - before);
    return 0;
}

int watch(int n, const std::vector<std::string>& markers, char** command) {
    const char* append = std::getenv("PTY_BENCH_APPEND");
    const char* ready = std::getenv("PTY_BENCH_READY");
    const char* news = std::getenv("PTY_BENCH_SEEN");
    if (!append || !ready || !news) {
        std::fprintf(stderr, "pty_bench: watch needs PTY_BENCH_APPEND, _READY and _SEEN\n");
        return 2;
    }
    Child c = spawn(command);
    std::string seen;
    bool ok = read_until(c, markers, seen, 10000);
    if (ok) {
        seen.clear();
        send(c, unescape(std::getenv("PTY_BENCH_KEYS")), seen);
        ok = read_until(c, {ready}, seen, 10000);
    }
    // The first look has been made by then (the header's clock writes every second, so no
    // quiet spell would tell).
    const auto settle = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < settle) drain(c, 100);
    std::vector<double> latency, own;
    const std::string after = unescape(std::getenv("PTY_BENCH_AFTER"));
    for (int i = 1; ok && i <= n; ++i) {
        seen.clear();
        const std::string run = "I=" + std::to_string(i) + "; " + append;
        const auto start = Clock::now();
        ok = std::system(run.c_str()) == 0;
        own.push_back(ms_since(start));
        ok = ok && read_until(c, {news}, seen, 10000);
        latency.push_back(ms_since(start));
        send(c, after, seen);
        // Spread over the second, so that the poll's phase favours no figure.
        usleep(static_cast<useconds_t>((i * 110 % 1000) * 1000 + 30000));
        drain(c, 50);
    }
    stop(c);
    if (!ok) {
        std::fprintf(stderr, "pty_bench: the news was not seen\n");
        return 1;
    }
    std::printf("%.1f %.1f\n", median(latency), median(own));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 6 && std::strcmp(argv[1], "keys") == 0) {
        int end = 3;
        while (end < argc && std::strcmp(argv[end], "--") != 0) ++end;
        const int steps = end - 3;
        if (end + 1 < argc && steps % 2 == 1)
            return run_keys(std::atoi(argv[2]), argv + 3, steps, argv + end + 1);
    }
    if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
        std::fprintf(stderr,
                     "usage: pty_bench startup|move|watch|idle N MARKERS -- COMMAND...\n"
                     "       pty_bench keys N MARKERS [KEYS MARKERS]... -- COMMAND...\n");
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
    if (mode == "watch") return watch(n, markers, command);
    if (mode == "idle") return idle(n, markers, command);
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
