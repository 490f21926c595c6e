// The guard of typed write paths over the fixed tree of destinations: every console file and
// the history, by any name that leads to them, and everything that is not a regular file, is
// refused on the descriptor of what was opened.
#include "platform/write_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "tests/platform/destination_table.h"

namespace vigilor::platform {
namespace {

namespace fs = std::filesystem;

// The guard's answer for a typed path that exists, looked at through a descriptor that opens
// nothing (so that a FIFO or a device is not opened by the test either).
int guard_answer(const std::string& typed, const std::vector<fs::path>& guarded,
                 Destination kind = Destination::file) {
    auto host = resolve_dos_path(typed);
    if (!host) return ENOENT;
    const int fd = ::open(host->c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return errno;
    const int answer = check_destination(fd, guarded, kind);
    ::close(fd);
    return answer;
}

TEST(WriteGuard, TheTableOfDestinations) {
    testing::DestinationTree tree;
    const std::vector<fs::path> guarded = guarded_files(tree.console_files());
    for (const auto& c : testing::destination_cases(tree)) {
        const int answer = guard_answer(c.typed, guarded);
        if (c.written) {
            // A name that is not there yet is the opener's to create; one that is passes.
            EXPECT_TRUE(answer == 0 || answer == ENOENT) << c.label << ": " << answer;
        } else {
            EXPECT_NE(answer, 0) << c.label;
        }
    }
}

TEST(WriteGuard, TellsWhyAFileIsRefused) {
    testing::DestinationTree tree;
    const std::vector<fs::path> guarded = guarded_files(tree.console_files());
    EXPECT_EQ(guard_answer((tree.site / "link-VIGILOR.CFG").string(), guarded), EPERM);
    EXPECT_EQ(guard_answer("SYS:\\VIGILOR\\ABEND.HST", guarded), EPERM);
    EXPECT_EQ(guard_answer((tree.site / "pipe").string(), guarded), EINVAL);
    EXPECT_EQ(guard_answer("/dev/null", guarded), EINVAL);
    EXPECT_EQ(guard_answer((tree.site / "folder").string(), guarded), EINVAL);
}

// The printer's device is the one file that is not a regular one and still takes bytes, and
// only as the printer: the same device typed as a file is refused.
TEST(WriteGuard, ThePrinterDeviceOnlyAsThePrinter) {
    testing::DestinationTree tree;
    const std::vector<fs::path> guarded = guarded_files(tree.console_files());
    ::setenv("VIGILOR_LPT1", "/dev/null", 1);
    EXPECT_EQ(guard_answer("/dev/null", guarded, Destination::printer), 0);
    EXPECT_EQ(guard_answer("/dev/null", guarded, Destination::file), EINVAL);
    EXPECT_EQ(guard_answer((tree.site / "pipe").string(), guarded, Destination::printer), EINVAL);
    ::unsetenv("VIGILOR_LPT1");
    EXPECT_EQ(guard_answer("/dev/null", guarded, Destination::printer), EINVAL);
}

TEST(WriteGuard, HelpFilesWhereverTheKitLooks) {
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    ::setenv("PATH", "/opt/a::/opt/b", 1);
    const std::vector<fs::path> places = help_file_places("VIGILOR.HLP");
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_GE(places.size(), 4u);
    EXPECT_EQ(places[0], "VIGILOR.HLP");
    EXPECT_EQ(places[1], "/opt/a/VIGILOR.HLP");
    EXPECT_EQ(places[2], "VIGILOR.HLP");  // an empty PATH entry is the current directory
    EXPECT_EQ(places[3], "/opt/b/VIGILOR.HLP");
    EXPECT_EQ(help_file_places("/some/where/VIGILOR.HLP"),
              std::vector<fs::path>{"/some/where/VIGILOR.HLP"});
}

// The history the browser uses and the default one are both guarded, with every other console
// file; an unmapped volume adds nothing.
TEST(WriteGuard, GuardedFilesNameTheHistoryInUseAndTheDefault) {
    testing::DestinationTree tree;
    const std::vector<fs::path> guarded = guarded_files(tree.console_files());
    for (const fs::path& file : tree.console_paths()) {
        bool found = false;
        for (const fs::path& g : guarded) found = found || fs::equivalent(g, file);
        EXPECT_TRUE(found) << file;
    }
    ::unsetenv("VIGILOR_VOLUME_SYS");
    ConsoleFiles files = tree.console_files();
    const std::size_t without_volume = guarded_files(files).size();
    EXPECT_EQ(without_volume + 2, guarded.size());  // the default history and VIGILOR.BIN
}

}  // namespace
}  // namespace vigilor::platform
