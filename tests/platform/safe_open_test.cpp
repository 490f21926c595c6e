/*
 * Checks the two steps of opening a file for writing: resolve_for_write walks a path to an open
 * directory and a final plain name, and open_resolved opens that name only while it is still the
 * entry that was resolved. Each test builds its own small tree in a temporary directory.
 */
#include "platform/safe_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/platform/file_text.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::platform {
namespace {

using testing::put;

TEST(ResolveForWrite, EndsOnAPlainNameOrSaysWhyNot) {
    testing::TempDir d;
    fs::create_directory(d / "dir");
    put(d / "dir" / "file", "x");
    fs::create_symlink("loop", d / "loop");
    fs::create_symlink("hop2", d / "hop1");
    fs::create_symlink("dir/file", d / "hop2");
    fs::create_symlink((d / "dir").string(), d / "absolute");
    fs::create_symlink("dir/", d / "slash");
    struct Case {
        std::string path;  // below the directory
        int error;
        const char* name;  // of the entry reached
        bool exists;
    };
    // hop1 leads through hop2 to dir/file, so the name reached is "file" and not a link's. A
    // missing last name is a success with exists() false, while a missing directory before it is
    // ENOENT.
    const Case cases[] = {
        {"dir/file", 0, "file", true},
        {"dir/new", 0, "new", false},
        {"dir/../dir/./file", 0, "file", true},
        {"hop1", 0, "file", true},
        {"absolute/file", 0, "file", true},
        {"absolute/new", 0, "new", false},
        {"loop", ELOOP, "", false},
        {"dir/file/x", ENOTDIR, "", false},
        {"missing/new", ENOENT, "", false},
        {"dir/", EISDIR, "", false},
        {"dir/.", EISDIR, "", false},
        {"dir/..", EISDIR, "", false},
        {"slash", EISDIR, "", false},
        {"dir/file/", ENOTDIR, "", false},
    };
    for (const auto& c : cases) {
        auto where = resolve_for_write(d.path().string() + "/" + c.path);
        EXPECT_EQ(where.error, c.error) << c.path;
        if (c.error) continue;
        EXPECT_EQ(where.value.name, c.name) << c.path;
        EXPECT_EQ(where.value.exists(), c.exists) << c.path;
        EXPECT_TRUE(where.value.dir_readable) << c.path;
        struct stat st {};
        // Looked up from the returned descriptor without following links, so an existing file
        // resolved to the wrong directory is caught even if its name matches.
        EXPECT_EQ(::fstatat(where.value.dir.get(), c.name, &st, AT_SYMLINK_NOFOLLOW),
                  c.exists ? 0 : -1)
            << c.path;
    }
}

TEST(ResolveForWrite, AFileThatTookTheNameAfterwardsIsNotOpened) {
    testing::TempDir d;
    put(d / "VGPAGE.INI", "checked");
    auto where = resolve_for_write(d / "VGPAGE.INI");
    ASSERT_TRUE(where);
    // Replaced between the check and the open: the descriptor would reach another file.
    fs::remove(d / "VGPAGE.INI");
    put(d / "VGPAGE.INI", "another");
    EXPECT_EQ(open_resolved(where.value, O_WRONLY).error, ESTALE);
    fs::remove(d / "VGPAGE.INI");
    fs::create_symlink("elsewhere", d / "VGPAGE.INI");
    EXPECT_EQ(open_resolved(where.value, O_WRONLY).error, ESTALE);
    // Truncation is for after the check, never part of the open.
    put(d / "elsewhere", "kept");
    // Resolved again, the path leads through the link to "elsewhere", so EINVAL here comes from
    // O_TRUNC and not from a stale result.
    auto fresh = resolve_for_write(d / "VGPAGE.INI");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(open_resolved(fresh.value, O_WRONLY | O_TRUNC).error, EINVAL);
    EXPECT_EQ(testing::slurp(d / "elsewhere"), "kept");
}

}  // namespace
}  // namespace vigilor::platform
