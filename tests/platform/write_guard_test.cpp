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

#include "files/console_files.h"
#include "history/history_shape.h"
#include "platform/dos_path.h"
#include "platform/safe_open.h"
#include "tests/platform/destination_table.h"

namespace vigilor::platform {
namespace {

namespace fs = std::filesystem;
using files::ConsoleFiles;
using files::guarded_files;
using files::help_file_places;

// The guard's answer for a typed path, resolved as a save resolves it: what exists is looked at
// by its status and read (never opened for writing, so a FIFO or a device is not opened by the
// test either), what does not by the directory it would go into and its name.
int guard_answer(const std::string& typed, const std::vector<fs::path>& guarded,
                 Destination kind = Destination::file) {
    auto host = resolve_dos_path(typed);
    if (!host) return ENOENT;
    auto where = resolve_for_write(*host);
    if (!where) return where.error;
    return check_destination(where.value, guarded, kind, history::reads_as_history);
}

TEST(WriteGuard, TheTableOfDestinations) {
    testing::DestinationTree tree;
    const std::vector<fs::path> guarded = guarded_files(tree.console_files());
    for (const auto& c : testing::destination_cases(tree)) {
        testing::CaseFiles files(c);
        const int answer = guard_answer(c.typed, guarded);
        if (c.written) {
            EXPECT_EQ(answer, 0) << c.label;
        } else {
            EXPECT_NE(answer, 0) << c.label;
        }
    }
}

// The rule on a file's bytes is asked only of a regular file that is not empty, through a
// descriptor it can read; the guard refuses what it refuses with EPERM.
TEST(WriteGuard, TheRuleOnAFilesBytes) {
    testing::DestinationTree tree;
    static int asked = 0;
    asked = 0;
    const ContentRule refuse_all = [](int) { return ++asked, true; };
    EXPECT_EQ(guard_answer((tree.site / "old.txt").string(), {}, Destination::file), 0);
    auto where = resolve_for_write(tree.site / "old.txt");
    ASSERT_TRUE(where.ok());
    EXPECT_EQ(check_destination(where.value, {}, Destination::file, refuse_all), EPERM);
    EXPECT_EQ(asked, 1);
    testing::DestinationTree::put(tree.site / "empty.txt", "");
    for (const char* name : {"empty.txt", "new.txt", "folder"}) {
        auto at = resolve_for_write(tree.site / name);
        ASSERT_TRUE(at.ok()) << name;
        EXPECT_NE(check_destination(at.value, {}, Destination::file, refuse_all), EPERM) << name;
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(guard_answer((tree.site / "COPY.DAT").string(), {}), EPERM);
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
