// The history files of one run: a file named twice is read once, a fleet of any size is walked
// with a few descriptors, a server that cannot be read is skipped and said, and a host path is
// never read as a DOS path unless it starts with a volume name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/command.h"
#include "tests/cli/cli_fixture.h"
#include "tests/platform/drop_root.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr std::int32_t t0 = 1797999699;  // 2026-12-23 04:21:39 UTC

std::vector<std::uint8_t> two_entries(const std::string& server) {
    Entry first;
    first.server = server;
    first.abend_time = t0;
    first.restore_time = t0 + 60;
    Entry second = first;
    second.abend_time = t0 + 3600;
    second.restore_time = t0 + 3900;
    return history_bytes({first, second});
}

// A fleet directory: one volume per server, each with VIGILOR/ABEND.HST of two entries.
fs::path add_server(const fs::path& fleet, const std::string& volume, const std::string& server) {
    fs::path history = fleet / volume / "VIGILOR" / "ABEND.HST";
    fs::create_directories(history.parent_path());
    write_file(history, two_entries(server));
    return history;
}

std::size_t lines_holding(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    return n;
}

// One file by two names (the same name twice, a DOS and a host spelling, a second path, a
// server's VIGILOR folder that is a link to another's) is read once: list, availability and
// metrics count its entries once, and one line on standard error names both.
TEST(Fleet, OneFileNamedTwiceIsReadOnce) {
    vigilor::testing::TempDir dir;
    const fs::path fleet = dir / "fleet";
    const fs::path a = add_server(fleet, "SRV_A", "FS1");
    fs::create_directories(fleet / "SRV_B");
    fs::create_directory_symlink(a.parent_path(), fleet / "SRV_B" / "VIGILOR");
    ::setenv("VIGILOR_VOLUME_SYS", (fleet / "SRV_A").c_str(), 1);
    const fs::path b = fleet / "SRV_B" / "VIGILOR" / "ABEND.HST";
    struct Case {
        std::string label;
        std::vector<std::string> names;
        std::string first, second;  // as the line names them
    };
    const std::vector<Case> cases = {
        {"the same name twice",
         {"--history", a.string(), "--history", a.string()},
         a.string(),
         a.string()},
        {"a DOS and a host spelling",
         {"--history", "SYS:\\vigilor\\abend.hst", "--history", a.string()},
         "SYS:\\vigilor\\abend.hst",
         a.string()},
        {"a second path",
         {"--history", a.string(), "--history",
          (fleet / "SRV_A" / ".." / "SRV_A" / "VIGILOR" / "ABEND.HST").string()},
         a.string(),
         (fleet / "SRV_A" / ".." / "SRV_A" / "VIGILOR" / "ABEND.HST").string()},
        {"a server's VIGILOR linked to another's",
         {"--histories", fleet.string()},
         a.string(),
         b.string()},
    };
    for (const auto& c : cases) {
        auto with = [&](std::vector<std::string> command) {
            std::vector<std::string> args = c.names;
            args.insert(args.end(), {"--now", "2026-12-24"});
            args.insert(args.end(), command.begin(), command.end());
            return run_cli(args);
        };
        const std::string said = "vigilor-report: " + c.second + " is the same file as " + c.first +
                                 "; it is read once\n";
        auto count = with({"list", "--count"});
        EXPECT_EQ(count.status, 0) << c.label << ": " << count.err;
        EXPECT_EQ(count.out, "2\n") << c.label;
        EXPECT_EQ(count.err, said) << c.label;
        auto availability = with({"availability", "--format", "json"});
        EXPECT_EQ(availability.status, 0) << c.label;
        EXPECT_EQ(nlohmann::json::parse(availability.out)["total"]["abends"], 2) << c.label;
        auto metrics = with({"metrics", "--since", "2026-12-01"});
        EXPECT_EQ(metrics.status, 0) << c.label;
        EXPECT_EQ(lines_holding(metrics.out, "vigilor_abends_total{"), 1u) << c.label << "\n"
                                                                           << metrics.out;
        EXPECT_EQ(metrics.err, said) << c.label;
    }
    ::unsetenv("VIGILOR_VOLUME_SYS");
}

// A server whose history cannot be read does not hide the fleet: the others are read, one line
// a skipped file says why, and the run ends with status 1 (0 with --skip-unreadable) after
// writing what it read, to standard output or as the --output file. Status 1 comes before
// the 3 of a missed target, which would be a verdict on a fleet not read.
TEST(Fleet, AServerThatCannotBeReadIsSkippedAndSaid) {
    vigilor::testing::TempDir dir;
    const fs::path fleet = dir / "fleet";
    add_server(fleet, "SRV_A", "FS1");
    fs::create_directories(fleet / "SRV_B" / "VIGILOR" / "ABEND.HST");  // a directory
    add_server(fleet, "SRV_C", "FS3");
    const fs::path fifo = fleet / "SRV_D" / "VIGILOR" / "ABEND.HST";
    fs::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    add_server(fleet, "SRV_E", "FS5");
    const std::string skipped =
        "vigilor-report: " + (fleet / "SRV_B" / "VIGILOR" / "ABEND.HST").string() +
        ": Is a directory; skipped\n" + "vigilor-report: " + fifo.string() +
        ": not a regular file; skipped\n";
    const std::vector<std::string> fleet_args = {"--histories", fleet.string(), "--now",
                                                 "2026-12-24"};
    auto run = [&](std::vector<std::string> more) {
        std::vector<std::string> args = fleet_args;
        args.insert(args.end(), more.begin(), more.end());
        return run_cli(args);
    };
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const std::vector<Case> cases = {
        {{"list", "--count"}, 1},
        {{"--skip-unreadable", "list", "--count"}, 0},
        {{"availability", "--slo", "99.99"}, 1},
        {{"metrics"}, 1},
        {{"--skip-unreadable", "metrics"}, 0},
    };
    for (const auto& c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.err, skipped) << ::testing::PrintToString(c.args);
    }
    EXPECT_EQ(run({"list", "--count"}).out, "6\n");
    EXPECT_EQ(run({"--skip-unreadable", "availability", "--slo", "99.99"}).status, 3);
    // An incomplete run writes what it read.
    const fs::path out = dir / "fleet.csv";
    write_file(out, {'o', 'l', 'd'});
    auto r = run({"list", "--format", "csv", "--output", out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_holding(read_text(out), ",FS"), 6u) << read_text(out);

    // A file the user may not read, and a server folder the user may not look into.
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((fleet / "SRV_C" / "VIGILOR" / "ABEND.HST").c_str(), 0600);
    ::chmod((fleet / "SRV_E").c_str(), 0700);
    EXPECT_TRUE(vigilor::testing::as_nobody([&] {
        auto as_nobody = run({"list", "--count"});
        return as_nobody.status == 1 && as_nobody.out == "2\n" &&
               lines_holding(as_nobody.err, "Permission denied; skipped") == 2 &&
               lines_holding(as_nobody.err, "; skipped") == 4;
    }));
}

// Each history is opened when its entries are needed and closed after them: a fleet of more
// servers than the process may open descriptors is read whole.
TEST(Fleet, MoreServersThanDescriptors) {
    vigilor::testing::TempDir dir;
    const fs::path fleet = dir / "fleet";
    constexpr int servers = 150;
    for (int i = 0; i < servers; ++i) add_server(fleet, "SRV" + std::to_string(1000 + i), "FS");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const rlimit few{64, 64};
        bool ok = ::setrlimit(RLIMIT_NOFILE, &few) == 0;
        const std::vector<std::string> base = {"--histories", fleet.string(), "--now",
                                               "2026-12-24"};
        for (const std::vector<std::string>& command : {std::vector<std::string>{"list", "--count"},
                                                        {"availability"},
                                                        {"metrics"},
                                                        {"list", "-r", "-n", "3"}}) {
            auto args = base;
            args.insert(args.end(), command.begin(), command.end());
            auto r = run_cli(args);
            ok = ok && r.status == 0 && r.err.empty();
            if (command.size() == 2 && command[1] == "--count")
                ok = ok && r.out == std::to_string(2 * servers) + "\n";
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A history opened again (for its walk, or to read a kept row again) is the file that was
// tried first: one replaced by a rename meanwhile is not read in its place.
TEST(Fleet, AFileOpenedAgainIsTheSameFile) {
    vigilor::testing::TempDir dir;
    const fs::path history = dir / "ABEND.HST";
    write_file(history, two_entries("FS1"));
    struct stat st {};
    ASSERT_EQ(::stat(history.c_str(), &st), 0);
    const Source source{"ABEND.HST", history, false, std::make_pair(st.st_dev, st.st_ino)};
    EXPECT_TRUE(source.open().ok());
    write_file(dir / "new.hst", two_entries("FS2"));
    fs::rename(dir / "new.hst", history);
    EXPECT_EQ(source.open().error, ESTALE);
    EXPECT_EQ(read_error_text(ESTALE), "replaced by another file while the run read it");
}

// A value is a DOS path only when it starts with a volume name and a colon: a host directory
// named with a backslash is read as it is named, by --histories, --history and --output alike.
TEST(Fleet, ABackslashInAHostPathIsPartOfTheName) {
    vigilor::testing::TempDir dir;
    const fs::path fleet = dir / "fleet";
    const fs::path history = add_server(fleet, "a\\b", "FS1");
    auto listed = run_cli({"--histories", fleet.string(), "list", "--count"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "2\n");
    const fs::path out = dir / "c\\d.txt";
    auto named =
        run_cli({"--history", history.string(), "list", "--count", "--output", out.string()});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(read_text(out), "2\n");
    EXPECT_FALSE(fs::exists(dir / "c"));
    // A DOS path still goes through the volume mapping, "\" separating.
    ::setenv("VIGILOR_VOLUME_SYS", (fleet / "a\\b").c_str(), 1);
    auto dos = run_cli({"--history", "SYS:\\VIGILOR\\ABEND.HST", "list", "--count"});
    ::unsetenv("VIGILOR_VOLUME_SYS");
    EXPECT_EQ(dos.out, "2\n") << dos.err;
}

}  // namespace
}  // namespace vigilor::cli
