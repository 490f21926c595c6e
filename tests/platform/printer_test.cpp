#include "platform/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "tests/platform/stalled_fifo.h"
#include "tests/platform/stand_in_spooler.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::platform {
namespace {

TEST(Printer, NameInAnyCase) {
    for (const char* name : {"LPT1", "lpt1", "Lpt1"}) EXPECT_TRUE(is_printer_name(name)) << name;
    for (const char* name : {"LPT2", "lpt1.txt", "", "PRN"}) EXPECT_FALSE(is_printer_name(name));
}

TEST(Printer, BytesGoToTheConfiguredDevice) {
    testing::TempDir dir;
    ::setenv("VIGILOR_LPT1", (dir / "lpt1.out").c_str(), 1);
    std::string text = "page\r\n\f";
    ASSERT_TRUE(print_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    std::ifstream in(dir / "lpt1.out", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), text);
    ::setenv("VIGILOR_LPT1", (dir / "no/such/dir").c_str(), 1);
    EXPECT_FALSE(print_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    ::unsetenv("VIGILOR_LPT1");
}

TEST(Printer, MissingSpoolerIsAFailure) {
    const char* old_path = std::getenv("PATH");
    std::string saved = old_path ? old_path : "";
    ::unsetenv("VIGILOR_LPT1");
    ::setenv("PATH", "/nonexistent", 1);
    std::string text = "x";
    auto st = print_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(st);
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A printer prints job after job: a VIGILOR_LPT1 that is a file keeps the earlier ones.
TEST(Printer, AFileAsThePrinterIsAppendedTo) {
    testing::TempDir dir;
    std::ofstream(dir / "lpt1.out", std::ios::binary) << "first job\f";
    ::setenv("VIGILOR_LPT1", (dir / "lpt1.out").c_str(), 1);
    EXPECT_TRUE(print_bytes(bytes_of("second job\f")));
    ::unsetenv("VIGILOR_LPT1");
    EXPECT_EQ(read_all(dir / "lpt1.out"), "first job\fsecond job\f");
}

// A FIFO that nobody reads fails at once instead of holding the console for good.
TEST(Printer, AFifoWithoutAReaderFailsWithoutWaiting) {
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "lpt1").c_str(), 0600), 0);
    ::setenv("VIGILOR_LPT1", (dir / "lpt1").c_str(), 1);
    int asked = 0;
    const Status st = print_bytes(bytes_of("page\f"), [&asked] { return ++asked > 0; });
    ::unsetenv("VIGILOR_LPT1");
    EXPECT_EQ(st.error, ENXIO);
    EXPECT_EQ(asked, 0);
}

// A device that takes no bytes (here a FIFO whose reader reads nothing and whose buffer is
// full) is waited for, asking the caller each time, until the caller gives the print up.
TEST(Printer, WhileTheDeviceTakesNoBytesTheCallerMayAbandon) {
    testing::TempDir dir;
    testing::StalledFifo fifo(dir / "lpt1");
    ASSERT_TRUE(fifo.ready());
    ::setenv("VIGILOR_LPT1", fifo.path().c_str(), 1);
    int asked = 0;
    const Status st = print_bytes(bytes_of("page\f"), [&asked] { return ++asked == 3; });
    ::unsetenv("VIGILOR_LPT1");
    EXPECT_EQ(st.error, ECANCELED);
    EXPECT_EQ(asked, 3);
}

// The console ignores SIGPIPE and SIGXFSZ for its own writes; the spooler starts with the
// defaults. A stand-in lp records the signals it was started ignoring.
TEST(Printer, TheSpoolerStartsWithDefaultSignals) {
    testing::TempDir dir;
    const auto lp = dir / "lp";
    std::ofstream(lp)
        << "#!/bin/sh\ngrep SigIgn /proc/$$/status > \"$LP_TRACE\"\ncat > /dev/null\n";
    ::chmod(lp.c_str(), 0755);
    const char* old_path = std::getenv("PATH");
    const std::string saved = old_path ? old_path : "";
    ::setenv("PATH", (dir.path().string() + ":" + saved).c_str(), 1);
    ::setenv("LP_TRACE", (dir / "trace").c_str(), 1);
    ::unsetenv("VIGILOR_LPT1");
    struct sigaction ignore {
    }, old_pipe{}, old_fsize{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old_pipe);
    ::sigaction(SIGXFSZ, &ignore, &old_fsize);
    const Status st = print_bytes(bytes_of("page\f"));
    ::sigaction(SIGPIPE, &old_pipe, nullptr);
    ::sigaction(SIGXFSZ, &old_fsize, nullptr);
    ::setenv("PATH", saved.c_str(), 1);
    ::unsetenv("LP_TRACE");
    ASSERT_TRUE(st) << st.error;
    const std::string trace = read_all(dir / "trace");
    ASSERT_EQ(trace.rfind("SigIgn:", 0), 0u) << trace;
    const unsigned long long ignored = std::stoull(trace.substr(7), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u);
    EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u);
}

// When lp refuses a job its exit status and the first line of its error output come back, for
// the message that says so; however much it writes, and whether it read the job or not.
TEST(Printer, ARefusingSpoolerSaysWhy) {
    struct Case {
        const char* script;
        std::size_t job_size;
        int exit_status, signal;
        std::string first_line;
    };
    const Case cases[] = {
        {"cat >/dev/null; echo 'lp: The printer or class does not exist.' >&2; echo more >&2; "
         "exit 1",
         100, 1, 0, "lp: The printer or class does not exist."},
        {"printf '\\n\\r\\nreal reason\\r\\n' >&2; cat >/dev/null; exit 4", 100, 4, 0,
         "real reason"},
        // More error output than a pipe holds, before the job is read: nothing stalls.
        {"head -c 300000 /dev/zero | tr '\\000' x >&2; cat >/dev/null; exit 2", 300000, 2, 0,
         std::string(200, 'x')},
        // Gone without reading a job larger than the pipe.
        {"echo nope >&2; exit 3", 1000000, 3, 0, "nope"},
        {"cat >/dev/null; kill -TERM $$", 100, -1, SIGTERM, ""},
        {"cat >/dev/null; exit 5", 100, 5, 0, ""},
    };
    for (const auto& c : cases) {
        testing::StandInSpooler lp(c.script);
        const std::string job(c.job_size, 'j');
        SpoolerRefusal refusal;
        const Status st = print_bytes(bytes_of(job), {}, &refusal);
        EXPECT_FALSE(st) << c.script;
        EXPECT_TRUE(refusal.refused) << c.script;
        EXPECT_EQ(refusal.exit_status, c.exit_status) << c.script;
        EXPECT_EQ(refusal.signal, c.signal) << c.script;
        EXPECT_EQ(refusal.first_error_line, c.first_line) << c.script;
    }
    testing::StandInSpooler accepting("cat >/dev/null; echo 'request id is lp-1' >&2");
    SpoolerRefusal none;
    EXPECT_TRUE(print_bytes(bytes_of("page\f"), {}, &none));
    EXPECT_FALSE(none.refused);
}

TEST(Printer, TheRefusalInWords) {
    SpoolerRefusal r;
    EXPECT_EQ(describe_refusal(r), "");
    r.refused = true;
    r.exit_status = 1;
    EXPECT_EQ(describe_refusal(r), "lp ended with status 1");
    r.first_error_line = "lp: Error - no default destination available.";
    EXPECT_EQ(describe_refusal(r),
              "lp ended with status 1: lp: Error - no default destination "
              "available.");
    r.exit_status = -1;
    r.signal = 9;
    r.first_error_line.clear();
    EXPECT_EQ(describe_refusal(r), "lp ended by signal 9");
}

}  // namespace
}  // namespace vigilor::platform
