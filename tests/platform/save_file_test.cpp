/*
 * Checks what saving a file leaves behind, against real files, owners and modes. The cases prepare
 * a path in a temporary directory, save to it with save_file or StreamingSave, and then look at
 * the bytes, the metadata and the names left in the directory. The inode tells the two ways of
 * saving apart: a rename puts a new one under the name, a rewrite in place keeps the old one. Some
 * cases save as nobody so that permissions count. Others arm a failure in the file layer, which
 * has to happen before the save; the temporary directory's destructor disarms what is left.
 */
#include "platform/save_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/file_io.h"
#include "tests/platform/as_user.h"
#include "tests/platform/file_text.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::platform {
namespace {

using testing::acl_granting_read_to;
using testing::nobody_gid;
using testing::nobody_uid;
using testing::put;
using testing::run_as_nobody;
using testing::slurp;

// Looks at the link itself where the path names one. The struct starts zeroed, so a path that
// cannot be read gives inode 0 and mode 0 instead of stray values.
struct stat lstat_of(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st;
}

std::string xattr_of(const fs::path& p, const char* name) {
    char buf[4096];
    ssize_t n = ::lgetxattr(p.c_str(), name, buf, sizeof buf);
    return n < 0 ? std::string("<none>") : std::string(buf, static_cast<std::size_t>(n));
}

// Flags of 0 create the attribute or replace it. A failed ASSERT returns from this helper alone;
// the calling test is marked as failed but runs on.
void set_xattr(const fs::path& p, const char* name, const std::string& value) {
    ASSERT_EQ(::lsetxattr(p.c_str(), name, value.data(), value.size(), 0), 0) << name;
}

// The owner number serves as the group too. lchown changes the link and leaves its target alone,
// which matters because the cases turn on who owns the link.
void make_link(const std::string& target, const fs::path& link, uid_t owner) {
    fs::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
}

// Directory iteration has no fixed order, so lists of two or more names are sorted before they are
// compared.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class SaveFile : public ::testing::Test {
  protected:
    // Root is needed to give files to other users and to set trusted.* attributes. mkdtemp makes
    // the directory with mode 0700, which would keep nobody from reaching any file in it.
    void SetUp() override {
        VIGILOR_SKIP_UNLESS_ROOT();
        // nobody must reach the files; who may write the directory is up to each case.
        ::chmod(dir.path().c_str(), 0755);
    }
    testing::TempDir dir;
};

TEST_F(SaveFile, ARenameKeepsOwnerGroupModeAndExtendedAttributes) {
    const fs::path f = dir / "VIGILOR.CFG";
    put(f, "old bytes");
    ASSERT_EQ(::chown(f.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
    set_xattr(f, "user.vigilor", "kept");
    set_xattr(f, "trusted.vigilor", "kept too");
    set_xattr(f, "system.posix_acl_access", acl_granting_read_to(4321));
    const auto before = lstat_of(f);

    ASSERT_TRUE(save_file(f, std::string_view("new")));
    const auto after = lstat_of(f);
    EXPECT_EQ(slurp(f), "new");
    // The old file still holds its inode while its replacement is being written, so the two
    // numbers must differ after a rename.
    EXPECT_NE(after.st_ino, before.st_ino) << "a file that lets everything be kept is renamed";
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 5678u);
    // Compared with the mode read back, not with 0640: once a file has an access ACL with a mask,
    // the group bits of its mode show that mask.
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(xattr_of(f, "user.vigilor"), "kept");
    EXPECT_EQ(xattr_of(f, "trusted.vigilor"), "kept too");
    EXPECT_EQ(xattr_of(f, "system.posix_acl_access"), acl_granting_read_to(4321));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"VIGILOR.CFG"});
}

TEST_F(SaveFile, WhatTheDirectoryWouldLendTheNewFileIsTakenAway) {
    const fs::path f = dir / "VGPAGE.INI";
    put(f, "old");
    ::chmod(f.c_str(), 0600);
    // A default ACL set after the file was made: the old file has none, a new one would.
    set_xattr(dir.path(), "system.posix_acl_default", acl_granting_read_to(4321));
    ASSERT_TRUE(save_file(f, std::string_view("new")));
    EXPECT_EQ(slurp(f), "new");
    // A file created in this directory inherits an access ACL from the default one. Left on the
    // replacement, it would name user 4321 on a file that had no such entry.
    EXPECT_EQ(xattr_of(f, "system.posix_acl_access"), "<none>");
    EXPECT_EQ(lstat_of(f).st_mode & 07777, 0600u);
}

// Where a rename would lose something, the file is rewritten in place: same inode, same owner,
// mode and links, new bytes.
TEST_F(SaveFile, RewritesInPlaceWhereARenameWouldLoseSomething) {
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t dir_mode;
        bool second_link;
        std::vector<gid_t> groups;  // nobody's supplementary groups
    };
    // Nobody saves in each row. In the first, no file can be created in root's 0755 directory. In
    // the second, write access comes from group 1234, but a new file would belong to nobody and
    // could not be given back to root. In the third, a rename would leave "other" on the old
    // bytes. In the last, nobody owns the file but may not hand a new one to a group it is not in.
    const Case cases[] = {
        {"directory not writable", nobody_uid, nobody_gid, 0755, false, {}},
        {"non-owner with group write", 0, 1234, 0777, false, {1234}},
        {"hard link", nobody_uid, nobody_gid, 0777, true, {}},
        {"group nobody is not in", nobody_uid, 1234, 0777, false, {}},
    };
    for (const auto& c : cases) {
        testing::TempDir d;
        const fs::path f = d / "VIGILOR.CST";
        // The longer old text shows whether the file is cut to its new length: without that, "new"
        // would be followed by the rest of the old bytes.
        put(f, "old bytes, longer than the new ones");
        ASSERT_EQ(::chown(f.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(f.c_str(), 0664), 0);
        if (c.second_link) fs::create_hard_link(f, d / "other");
        ASSERT_EQ(::chmod(d.path().c_str(), c.dir_mode), 0);
        const auto before = lstat_of(f);
        // The lambda hands back the save's error number, so a status of 0 means the save
        // succeeded.
        int status =
            run_as_nobody([&] { return save_file(f, std::string_view("new")).error; }, c.groups);
        const auto after = lstat_of(f);
        EXPECT_EQ(status, 0) << c.name;
        EXPECT_EQ(slurp(f), "new") << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(after.st_uid, c.owner) << c.name;
        EXPECT_EQ(after.st_gid, c.group) << c.name;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
        EXPECT_EQ(after.st_nlink, before.st_nlink) << c.name;
        std::vector<std::string> expected{"VIGILOR.CST"};
        if (c.second_link) expected.push_back("other");
        EXPECT_EQ(sorted(d.names()), sorted(expected)) << c.name;
    }
}

TEST_F(SaveFile, AUserWhoMayNotWriteTheFileCannotSaveIt) {
    const fs::path f = dir / "VIGILOR.BIN";
    put(f, "old");
    ::chmod(f.c_str(), 0644);
    ::chmod(dir.path().c_str(), 0777);
    // The 0777 directory would let nobody replace the file by a rename. The file's own mode, 0644
    // and owned by root, has to decide instead.
    EXPECT_EQ(run_as_nobody([&] { return save_file(f, std::string_view("new")).error; }), EACCES);
    EXPECT_EQ(slurp(f), "old");
}

TEST_F(SaveFile, SymbolicLinksAreFollowedOnlyWhenSomeoneTrustedOwnsThem) {
    struct Case {
        const char* name;
        const char* path;    // what is saved, relative to the directory
        uid_t link_owner;    // of the link "LINK"
        uid_t dir_owner;     // of the directory "site" that holds the link
        const char* target;  // of the link
        int error;           // 0: followed
    };
    // A link is followed when root or the owner of the directory holding it owns it: 1234 in a
    // directory of 1234 passes, nobody in a directory of root does not. Targets are relative to
    // "site", so "../real" and "site/LINK/real" with a target of ".." both end at the same file.
    // The dangling link passes the ownership rule and then fails with ENOENT, without creating its
    // target.
    const Case cases[] = {
        {"planted by another user", "site/LINK", nobody_uid, 0, "../real", EACCES},
        {"owned by root", "site/LINK", 0, nobody_uid, "../real", 0},
        {"owned by the directory's owner", "site/LINK", 1234, 1234, "../real", 0},
        {"dangling", "site/LINK", 0, 0, "../missing", ENOENT},
        {"a directory link planted by another user", "site/LINK/real", nobody_uid, 0, "..", EACCES},
        {"a directory link owned by root", "site/LINK/real", 0, 0, "..", 0},
    };
    for (const auto& c : cases) {
        testing::TempDir d;
        fs::create_directory(d / "site");
        put(d / "real", "old");
        make_link(c.target, d / "site" / "LINK", c.link_owner);
        ASSERT_EQ(::chown((d / "site").c_str(), c.dir_owner, c.dir_owner), 0);
        // This save runs as root, which permission bits do not stop, so EACCES here comes from the
        // rule on links.
        auto st = save_file(d / c.path, std::string_view("new"));
        EXPECT_EQ(st.error, c.error) << c.name;
        EXPECT_EQ(slurp(d / "real"), c.error ? "old" : "new") << c.name;
        EXPECT_FALSE(fs::exists(d / "missing")) << c.name;
        // A followed link has to survive the save; renaming over the link's own name would turn it
        // into a regular file.
        EXPECT_TRUE(fs::is_symlink(d / "site" / "LINK")) << c.name;
        EXPECT_EQ(sorted(d.names()), sorted({"real", "site"})) << c.name;
    }
}

TEST_F(SaveFile, AFailureAfterHalfTheBytesInPlacePutsTheOldBytesBack) {
    const fs::path f = dir / "VIGILOR.CFG";
    put(f, "old bytes");
    fs::create_hard_link(f, dir / "other");  // in place: a rename would cut the link
    const std::string fresh(64, 'n');
    // The failure comes after 32 of 64 bytes, past the 9 old ones. Putting the old file back
    // therefore takes both rewriting its bytes and cutting off the excess.
    inject_failure_after_bytes(FileOp::write, ENOSPC, fresh.size() / 2);
    EXPECT_EQ(save_file(f, fresh).error, ENOSPC);
    EXPECT_EQ(slurp(f), "old bytes");
    EXPECT_EQ(lstat_of(f).st_nlink, 2u);
}

// Every failure a save can meet, on both ways of saving: the old bytes with an error, or the
// new bytes with success, and never a temporary file.
TEST_F(SaveFile, EveryInjectedFailureEndsWithTheOldOrTheNewBytes) {
    const FileOp ops[] = {FileOp::open_write, FileOp::create, FileOp::write, FileOp::flush,
                          FileOp::flush_dir,  FileOp::rename, FileOp::read};
    for (bool in_place : {false, true}) {
        for (FileOp op : ops) {
            for (int after = 0; after < 2; ++after) {
                testing::TempDir d;
                const fs::path f = d / "VIGILOR.CST";
                put(f, "old");
                if (in_place) fs::create_hard_link(f, d / "other");
                inject_failure(op, EIO, after);
                auto st = save_file(f, std::string_view("new bytes"));
                // Disarmed before the result is examined, since a failure the save never met would
                // still be pending.
                clear_injected_failures();
                const std::string got = slurp(f);
                const std::string what = std::string(in_place ? "in place " : "rename ") +
                                         std::to_string(int(op)) + " after " +
                                         std::to_string(after);
                // Success is allowed because an operation may not occur on a given path, or not
                // often enough to reach the failure. What must hold is the pairing: success with
                // the new bytes, EIO with the old.
                if (st) {
                    EXPECT_EQ(got, "new bytes") << what;
                } else {
                    EXPECT_EQ(st.error, EIO) << what;
                    EXPECT_EQ(got, "old") << what;
                }
                std::vector<std::string> expected{"VIGILOR.CST"};
                if (in_place) expected.push_back("other");
                EXPECT_EQ(sorted(d.names()), sorted(expected)) << what;
            }
        }
    }
}

TEST_F(SaveFile, ANewFileIsCreatedWholeOrNotAtAll) {
    // The directory flush follows the rename, so a failure there finds the file already under its
    // final name, and it has to be removed again.
    for (FileOp op :
         {FileOp::create, FileOp::write, FileOp::flush, FileOp::rename, FileOp::flush_dir}) {
        testing::TempDir d;
        inject_failure(op, EIO);
        EXPECT_EQ(save_file(d / "VIGILOR.BIN", std::string_view("new")).error, EIO) << int(op);
        EXPECT_TRUE(d.names().empty()) << int(op);
    }
}

TEST_F(SaveFile, ADirectoryOrADeviceIsNeverWritten) {
    fs::create_directory(dir / "VIGILOR.CFG");
    EXPECT_EQ(save_file(dir / "VIGILOR.CFG", std::string_view("x")).error, EISDIR);
    // Appending an empty name adds a trailing slash, so the path still names the directory itself.
    EXPECT_EQ(save_file(dir.path() / "", std::string_view("x")).error, EISDIR);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    // Opening a FIFO for writing would normally block until a reader came, so the type has to be
    // settled without such an open.
    EXPECT_EQ(save_file(dir / "fifo", std::string_view("x")).error, EINVAL);
    // Root could rename a regular file over the device node; the refusal keeps /dev/null what it
    // is.
    EXPECT_EQ(save_file("/dev/null", std::string_view("x")).error, EINVAL);
}

TEST_F(SaveFile, ACallersCheckSeesTheFileThatWouldBeWrittenAndMayRefuseIt) {
    const fs::path f = dir / "VGPAGE.INI";
    put(f, "old");
    ino_t seen = 0;
    bool existed = false;
    // A nonzero return refuses the save and becomes its error; 0, as in the last call of this
    // test, lets it go on.
    auto refuse = [&](const WritePath& where) {
        seen = where.st.st_ino;
        existed = where.exists();
        return EPERM;
    };
    EXPECT_EQ(save_file(f, as_bytes("new"), 0666, refuse).error, EPERM);
    EXPECT_TRUE(existed);
    EXPECT_EQ(seen, lstat_of(f).st_ino);
    EXPECT_EQ(slurp(f), "old");
    auto out = StreamingSave::begin(f, 0666, refuse);
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.error(), EPERM);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"VGPAGE.INI"});
    // A missing file is shown to the check by its name alone.
    EXPECT_EQ(save_file(dir / "NEW.INI", as_bytes("new"), 0666, refuse).error, EPERM);
    // The earlier calls left this true, so false also proves that the check ran for the missing
    // file.
    EXPECT_FALSE(existed);
    EXPECT_TRUE(save_file(f, as_bytes("new"), 0666, [](const WritePath&) { return 0; }));
    EXPECT_EQ(slurp(f), "new");
}

// Takes over the fixture's set-up and directory, and reports its cases under a suite name of their
// own.
class Streaming : public SaveFile {};

TEST_F(Streaming, WritesInPiecesAndRenamesKeepingTheOldFilesAttributes) {
    const fs::path f = dir / "report.txt";
    put(f, "old");
    ASSERT_EQ(::chown(f.c_str(), nobody_uid, 1234), 0);
    ASSERT_EQ(::chmod(f.c_str(), 0604), 0);
    set_xattr(f, "user.vigilor", "kept");
    auto out = StreamingSave::begin(f);
    ASSERT_TRUE(out.ok()) << out.reason();
    EXPECT_TRUE(out.write(std::string_view("first ")));
    EXPECT_TRUE(out.write(std::string_view("second")));
    EXPECT_EQ(slurp(f), "old") << "nothing shows before the commit";
    ASSERT_TRUE(out.commit()) << out.reason();
    EXPECT_EQ(slurp(f), "first second");
    EXPECT_EQ(lstat_of(f).st_uid, nobody_uid);
    EXPECT_EQ(lstat_of(f).st_gid, 1234u);
    EXPECT_EQ(lstat_of(f).st_mode & 07777, 0604u);
    EXPECT_EQ(xattr_of(f, "user.vigilor"), "kept");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"report.txt"});
}

TEST_F(Streaming, RefusesWithAReasonWhatARenameWouldLose) {
    put(dir / "linked.txt", "old");
    fs::create_hard_link(dir / "linked.txt", dir / "other");
    put(dir / "readonly.txt", "old");
    ::chmod((dir / "readonly.txt").c_str(), 0444);
    make_link("linked.txt", dir / "planted.txt", nobody_uid);
    ::chown(dir.path().c_str(), 0, 0);
    // Streaming has no in-place way to fall back on, so the hard link that save_file rewrites is
    // refused here. The planted link belongs to nobody in a directory of root, the same refusal as
    // in the table of links above.
    for (const char* name : {"linked.txt", "readonly.txt", "planted.txt"}) {
        auto out = StreamingSave::begin(dir / name);
        EXPECT_FALSE(out.ok()) << name;
        EXPECT_NE(out.error(), 0) << name;
        EXPECT_FALSE(out.reason().empty()) << name;
    }
    EXPECT_EQ(slurp(dir / "linked.txt"), "old");
    EXPECT_EQ(slurp(dir / "readonly.txt"), "old");
    EXPECT_EQ(sorted(dir.names()), sorted({"linked.txt", "other", "planted.txt", "readonly.txt"}));
}

TEST_F(Streaming, AnAbandonedOrFailedFileLeavesNothingBehind) {
    const fs::path f = dir / "report.txt";
    {
        auto out = StreamingSave::begin(f);
        ASSERT_TRUE(out.ok());
        EXPECT_TRUE(out.write(std::string_view("partial")));
        EXPECT_EQ(dir.names().size(), 1u);  // the temporary file
    }
    // Leaving the block without a commit runs the destructor, which removes the temporary file.
    EXPECT_TRUE(dir.names().empty());
    for (FileOp op : {FileOp::open_write, FileOp::create, FileOp::write, FileOp::flush,
                      FileOp::rename, FileOp::flush_dir}) {
        put(f, "old");
        inject_failure(op, EIO);
        auto out = StreamingSave::begin(f);
        // The failure may surface in any of the three steps, and the chain stops at the first that
        // fails.
        bool ok = out.ok() && out.write(std::string_view("new")) && out.commit();
        clear_injected_failures();
        EXPECT_FALSE(ok) << int(op);
        EXPECT_FALSE(out.reason().empty()) << int(op);
        // This holds for the directory flush too, which comes after the rename: the old file must
        // stay recoverable until that flush succeeds.
        EXPECT_EQ(slurp(f), "old") << int(op);
        // The stream object is still alive here, so the temporary file was removed by the failure
        // itself, not by the destructor.
        EXPECT_EQ(dir.names(), std::vector<std::string>{"report.txt"}) << int(op);
    }
}

}  // namespace
}  // namespace vigilor::platform
