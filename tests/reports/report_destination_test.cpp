// Opening a typed report destination over the fixed tree of destinations, and the rights cases:
// a read-only file is refused for root too, a write-only one the user owns is written.
#include "reports/report_destination.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>

#include "files/console_files.h"
#include "reports/console_report.h"
#include "tests/platform/destination_table.h"
#include "tests/platform/drop_root.h"

namespace vigilor::reports {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> bytes_at(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReportDestinationTest : public ::testing::Test {
  protected:
    // What the console's report guards over the tree: its files, VGPAGE.INI and the history
    // that names.
    ReportDestinationTest() {
        const files::ConsoleFiles console = tree.console_files();
        ReportFiles files;
        files.site_config = console.site_config;
        files.cost_categories = console.cost_categories;
        guarded = report_guarded_files(console.history, files);
        for (const fs::path& help : files::help_file_places(console.help_file))
            guarded.push_back(help);
    }
    testing::DestinationTree tree;
    std::vector<fs::path> guarded;
};

TEST_F(ReportDestinationTest, TheTableOfDestinations) {
    auto cases = testing::destination_cases(tree);
    for (auto& c : testing::paging_module_cases(tree)) cases.push_back(std::move(c));
    for (const auto& c : cases) {
        testing::CaseFiles files(c);
        const auto before = bytes_at(c.typed);
        const bool existed = fs::exists(fs::symlink_status(c.typed));
        auto opened = open_report_destination(c.typed, guarded);
        EXPECT_EQ(opened.ok(), c.written) << c.label << ": " << opened.error;
        if (c.written) {
            EXPECT_EQ(bytes_at(c.typed), "") << c.label;  // emptied, ready for the report
            EXPECT_TRUE(opened.value.readable) << c.label;
        } else {
            EXPECT_EQ(bytes_at(c.typed), before) << c.label;
            EXPECT_EQ(fs::exists(fs::symlink_status(c.typed)), existed) << c.label;
        }
    }
    // The dangling link's target was not created.
    EXPECT_FALSE(fs::exists(tree.site / "gone"));
    // A NUL in the text would make the system read a shorter name than the one looked at.
    const std::string with_nul = (tree.site / "VIGILOR.CFG").string() + std::string(1, '\0') + "x";
    EXPECT_EQ(open_report_destination(with_nul, guarded).error, EINVAL);
}

// A guarded file that is not there yet is only known once the open has created it: it is
// removed again, so that no empty console file is left to be read as data.
TEST_F(ReportDestinationTest, AGuardedFileThatDidNotExistIsNotLeftBehind) {
    fs::remove(tree.site / "VIGILOR.CST");
    for (const char* name : {"VIGILOR.CST", "vigilor.cst"}) {
        auto opened = open_report_destination((tree.site / name).string(), guarded);
        EXPECT_EQ(opened.error, EPERM) << name;
        EXPECT_FALSE(fs::exists(tree.site / name)) << name;
    }
}

TEST_F(ReportDestinationTest, AReadOnlyFileIsRefusedForRootToo) {
    const fs::path out = tree.site / "old.txt";
    ASSERT_EQ(::chmod(out.c_str(), 0444), 0);
    auto opened = open_report_destination(out.string(), guarded);
    EXPECT_EQ(opened.error, EACCES);
    EXPECT_EQ(bytes_at(out), "an old report");
}

// A file the user may write but not read is opened for writing alone (the viewer is then fed
// from memory), and emptied as any other destination.
TEST_F(ReportDestinationTest, AWriteOnlyFileTheUserOwnsIsWritten) {
    const fs::path out = tree.site / "old.txt";
    ASSERT_EQ(::chmod(tree.dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(tree.site.c_str(), 0755), 0);
    ASSERT_EQ(::chown(out.c_str(), testing::nobody_uid, testing::nobody_gid), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0200), 0);
    const std::vector<fs::path> g = guarded;
    EXPECT_TRUE(testing::as_nobody([&] {
        auto opened = open_report_destination(out.string(), g);
        return opened.ok() && !opened.value.readable &&
               ::write(opened.value.file.get(), "report", 6) == 6;
    }));
    EXPECT_EQ(bytes_at(out), "report");
}

// A link another user planted in a folder that is not theirs is not followed, even by root: the
// report would empty whatever it points at. The same link owned by root is followed.
TEST_F(ReportDestinationTest, ALinkPlantedByAnotherUserIsNotFollowed) {
    const fs::path target = tree.site / "old.txt";
    const fs::path link = tree.site / "planted";
    fs::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), 4242, 4242), 0);
    auto opened = open_report_destination(link.string(), guarded);
    EXPECT_EQ(opened.error, EACCES);
    EXPECT_EQ(bytes_at(target), "an old report");
    ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0);
    EXPECT_TRUE(open_report_destination(link.string(), guarded));
    EXPECT_EQ(bytes_at(target), "");
}

}  // namespace
}  // namespace vigilor::reports
