// The built console on a pseudo-terminal whose other side goes away: a read of its standard
// input then fails with EIO. Started with SIGHUP ignored (as under nohup), so that no hangup
// signal ends it first, the console must still end, with the status a hangup gives (129), and
// save nothing of the edit it was in.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/platform/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(60);

// The characters of terminal output without its escape sequences (CSI, charset choice, the
// two-byte ones).
std::string plain(const std::string& raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\x1b') {
            out += raw[i];
            continue;
        }
        if (i + 1 < raw.size() && raw[i + 1] == '[') {
            i += 2;
            while (i < raw.size() && (raw[i] < 0x40 || raw[i] > 0x7e)) ++i;
        } else if (i + 1 < raw.size() && (raw[i + 1] == '(' || raw[i + 1] == ')')) {
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

class ConsoleOnPty {
  public:
    explicit ConsoleOnPty(const std::filesystem::path& site) {
        struct winsize ws {};
        ws.ws_row = 25;
        ws.ws_col = 80;
        pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            ::signal(SIGHUP, SIG_IGN);
            if (::chdir(site.c_str()) != 0) ::_exit(126);
            ::setenv("TERM", "xterm", 1);
            ::setenv("VIGILOR_VOLUME_SYS", site.c_str(), 1);
            ::execl(VIGILOR_CONSOLE, VIGILOR_CONSOLE, static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~ConsoleOnPty() {
        close_master();
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ConsoleOnPty(const ConsoleOnPty&) = delete;
    ConsoleOnPty& operator=(const ConsoleOnPty&) = delete;

    bool started() const { return pid_ > 0 && master_ >= 0; }
    // Reads what the console writes until `text` stands in it, control sequences aside (what
    // the console shows in answer to the next key comes after it); false when it did not in time.
    bool wait_for(const std::string& text) {
        const auto deadline = Clock::now() + patience;
        while (plain(seen_).find(text) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) return false;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) return false;
            seen_.append(buf, static_cast<std::size_t>(n));
        }
        seen_.clear();
        return true;
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_master() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    // The console's wait status once it has ended; -1 when it did not end in time.
    int wait_end() {
        const auto deadline = Clock::now() + patience;
        while (Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return status;
            }
            ::poll(nullptr, 0, 20);
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
    int master_ = -1;
    bool ended_ = false;
    std::string seen_;
};

TEST(TerminalLost, AReadErrorEndsTheConsoleAsAHangupWithoutSaving) {
    vigilor::testing::TempDir site;
    std::filesystem::create_directories(site / "VIGILOR");
    ConsoleOnPty console(site.path());
    ASSERT_TRUE(console.started());
    ASSERT_TRUE(console.wait_for("Available Topics"));
    // Down Down Enter: the business hours form; a company name typed and not saved.
    console.send("\x1b[B\x1b[B\r");
    ASSERT_TRUE(console.wait_for("Vigilor Configuration"));
    console.send("ACME");
    ASSERT_TRUE(console.wait_for("ACME"));
    console.close_master();
    const int status = console.wait_end();
    ASSERT_NE(status, -1) << "the console did not end when its terminal went away";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 129);
    EXPECT_FALSE(std::filesystem::exists(site / "VIGILOR.CFG"));
}

}  // namespace
