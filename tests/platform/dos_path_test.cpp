/*
 * Resolves DOS-style paths against a small lower-case tree in a temporary folder and compares them
 * with the expected host paths. The fixture maps the SYS volume to that tree through an
 * environment variable, which the whole process shares, so it is set before each test and unset
 * afterwards. Paths with no volume prefix are checked as host paths.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tests/platform/temp_dir.h"

namespace vigilor::platform {
namespace {

class DosPath : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "sys/vigilor");
        std::ofstream(dir / "sys/vigilor/abend.hst") << "x";
        ::setenv("VIGILOR_VOLUME_SYS", (dir / "sys").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("VIGILOR_VOLUME_SYS"); }
    testing::TempDir dir;
};

// Existing parts take the case found on disk and missing ones keep the case typed: NEW.INI stays
// in capitals below sys/vigilor.
TEST_F(DosPath, VolumePrefixMapsAndCaseIsMatched) {
    struct Case {
        const char* dos;
        const char* host;  // relative to the temporary directory
    } cases[] = {
        {"SYS:\\VIGILOR\\ABEND.HST", "sys/vigilor/abend.hst"},
        {"sys:/vigilor/abend.hst", "sys/vigilor/abend.hst"},
        {"SYS:VIGILOR\\ABEND.HST", "sys/vigilor/abend.hst"},
        {"SYS:\\VIGILOR\\NEW.INI", "sys/vigilor/NEW.INI"},
        {"SYS:\\SYSTEM\\VIGILOR.BIN", "sys/SYSTEM/VIGILOR.BIN"},
        {"SYS:\\", "sys"},
    };
    for (auto c : cases) {
        auto p = resolve_dos_path(c.dos);
        ASSERT_TRUE(p) << c.dos;
        EXPECT_EQ(*p, dir.path() / c.host) << c.dos;
    }
}

TEST_F(DosPath, UnmappedVolumeFails) {
    EXPECT_FALSE(resolve_dos_path("VOL1:\\X.TXT"));
    EXPECT_EQ(volume_variable("sys"), "VIGILOR_VOLUME_SYS");
}

TEST_F(DosPath, PathWithoutPrefixIsAHostPath) {
    EXPECT_EQ(*resolve_dos_path("VIGILOR.CFG"), "VIGILOR.CFG");
    EXPECT_EQ(*resolve_dos_path((dir.path() / "SYS/VIGILOR/ABEND.HST").string()),
              dir.path() / "sys/vigilor/abend.hst");
}

}  // namespace
}  // namespace vigilor::platform
