// The console's four files, each saved by its own module, under every condition that decides how
// a save goes: what rights the user has, what the file carries, what links lead to it, and what
// fails half-way. Each case checks the bytes, owner, mode, ACL and attributes, link count and
// that no temporary file is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "costs/cost_file.h"
#include "paging/paging_parameters.h"
#include "paging/profile.h"
#include "password/password_file.h"
#include "platform/file_io.h"
#include "platform/save_file.h"
#include "siteconfig/site_config.h"
#include "tests/platform/as_user.h"
#include "tests/platform/file_text.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::platform {
namespace {

using testing::acl_granting_read_to;
using testing::nobody_gid;
using testing::nobody_uid;
using testing::put;
using testing::slurp;

// One row of the file table. Each module's save is wrapped in a closure over its own input, so the
// tests call all of them through one signature and compare the result with new_bytes.
struct ConsoleFile {
    const char* name;
    std::function<Status(const fs::path&)> save;
    std::string new_bytes;
    bool ends_read_only;  // the password save leaves its file read-only
};

// The length is given explicitly, so a zero byte inside a binary file does not cut the text short.
std::string text_of(std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The expected bytes come from each module's own encoder, so these tests judge how the bytes reach
// the disk and not whether the format is right. The lambdas capture their input by copy because
// they outlive this function's locals.
std::vector<ConsoleFile> console_files() {
    siteconfig::SiteConfig config;
    config.set_company_name("Acme Freight");
    const std::vector<costs::CostCategory> categories = {{"Warehouse", 120.5f, 40.0f},
                                                         {"Front office", 80.0f, 20.0f}};
    paging::PagingParameters paging;
    paging.baud = 9600;
    paging.init = "ATZ";
    constexpr std::uint8_t addend = password::default_scramble_addend;
    return {
        {"VIGILOR.CFG",
         [config](const fs::path& p) { return siteconfig::save_site_config(p, config); },
         text_of(config.view()), false},
        {"VIGILOR.CST",
         [categories](const fs::path& p) { return costs::store_cost_file(p, categories); },
         text_of(costs::encode_cost_records(categories)), false},
        {"VGPAGE.INI",
         [paging](const fs::path& p) { return paging::save_paging_parameters(p, paging); },
         paging::paging_file_text(paging), false},
        {"VIGILOR.BIN",
         [](const fs::path& p) { return password::write_password_file(p, "SECRET", addend); },
         password::scramble("SECRET", addend), true},
    };
}

// The planted link belongs to nobody and the root_owned one to root; both lead to a real file. The
// dangling link leads to a name that does not exist.
enum class Link { none, planted, root_owned, dangling };

// The defaults describe a root-owned 0644 file in a 0755 folder, saved by root with success. A row
// of the table therefore names only what differs from that.
struct Condition {
    const char* name;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0644;
    mode_t dir_mode = 0755;       // of the site folder, which root owns
    bool as_nobody = false;       // the save runs as nobody, else as root
    std::vector<gid_t> groups{};  // nobody's supplementary groups
    Link link = Link::none;       // the name in the site folder is a link to ../real
    bool hard_link = false;
    bool acl = false;
    bool xattr = false;
    bool file_size_limit = false;
    bool half_written = false;  // a write failure after half the bytes
    // When false, the save must return an error and the old bytes must still be there.
    bool succeeds = true;
    // When false, the inode is not checked at all; it does not demand a new one.
    bool in_place = false;  // the inode must stay
};

std::vector<Condition> conditions() {
    std::vector<Condition> c;
    // Nobody may write the file as its owner but cannot create a name in root's 0755 folder, so
    // there is no room for a temporary file beside it.
    c.push_back({.name = "directory not writable",
                 .owner = nobody_uid,
                 .group = nobody_gid,
                 .as_nobody = true,
                 .in_place = true});
    // Nobody writes through group 1234 and could create files in the 0777 folder, but a new file
    // there would belong to nobody. Only writing into the existing inode keeps root as the owner.
    c.push_back({.name = "non-owner with group write",
                 .group = 1234,
                 .mode = 0664,
                 .dir_mode = 0777,
                 .as_nobody = true,
                 .groups = {1234},
                 .in_place = true});
    c.push_back({.name = "ACL entry", .acl = true});
    // Here the saving user owns the file and may create others beside it, so the ACL must survive
    // a save made without root's rights.
    c.push_back({.name = "ACL entry, owner not root",
                 .owner = nobody_uid,
                 .group = nobody_gid,
                 .dir_mode = 0777,
                 .as_nobody = true,
                 .acl = true});
    c.push_back({.name = "user xattr", .xattr = true});
    // A rename over the saved name would leave the second name on the old inode, with the old
    // bytes.
    c.push_back({.name = "hard link", .hard_link = true, .in_place = true});
    // Root must not write through a link that another user could have placed in a folder open to
    // everyone.
    c.push_back({.name = "symlink planted by another user",
                 .dir_mode = 0777,
                 .link = Link::planted,
                 .succeeds = false});
    // The owner and group differ from root's, so a replacement file that merely kept the saving
    // user's identity would be noticed.
    c.push_back(
        {.name = "symlink owned by root", .owner = 1234, .group = 5678, .link = Link::root_owned});
    c.push_back({.name = "dangling link", .link = Link::dangling, .succeeds = false});
    c.push_back({.name = "file size limit", .file_size_limit = true, .succeeds = false});
    // The limit of one byte still leaves room for the one old byte, so the old content can be held
    // or put back even though the new content does not fit.
    c.push_back({.name = "file size limit, in place",
                 .hard_link = true,
                 .file_size_limit = true,
                 .succeeds = false,
                 .in_place = true});
    // By the time of the failure the only inode has already been written to, so the save has to
    // bring the old byte back.
    c.push_back({.name = "failure after half the bytes, in place",
                 .hard_link = true,
                 .half_written = true,
                 .succeeds = false,
                 .in_place = true});
    return c;
}

std::string xattr_of(const fs::path& p, const char* name) {
    char buf[4096];
    ssize_t n = ::lgetxattr(p.c_str(), name, buf, sizeof buf);
    return n < 0 ? std::string("<none>") : std::string(buf, static_cast<std::size_t>(n));
}

// Directory iteration has no fixed order, so the names are sorted before they are compared.
std::vector<std::string> sorted_names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// The save in a child process, as nobody or as root, under the limits of the case; its exit
// status is the errno the save returned.
int save_in_child(const ConsoleFile& file, const Condition& c, const fs::path& path) {
    // Runs inside the child, after any change of identity. The size limit and the injected failure
    // end with that process and cannot reach the next case.
    auto act = [&] {
        if (c.file_size_limit) {
            struct rlimit limit {};
            limit.rlim_cur = 1;  // the old file's size: nothing more may be written
            limit.rlim_max = RLIM_INFINITY;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (c.half_written)
            inject_failure_after_bytes(FileOp::write, ENOSPC, file.new_bytes.size() / 2);
        return file.save(path).error;
    };
    // This can also return 200 or 201 for trouble in the child itself. The rows that run as nobody
    // all expect success, so such a status fails the case.
    if (c.as_nobody) return testing::run_as_nobody(act, c.groups);
    pid_t child = ::fork();
    // An exit status carries eight bits, which is enough for the errno values of Linux.
    if (child == 0) ::_exit(act() & 0xff);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    // 300 lies above the largest exit status, 255, so a child killed by a signal cannot pass for
    // one that returned an errno.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 300;
}

class ConsoleSaves : public ::testing::Test {
  protected:
    void SetUp() override { VIGILOR_SKIP_UNLESS_ROOT(); }
};

// Runs each of the four files under each condition in a fresh folder: build the file, save it in a
// child, then compare what the parent sees with what was there before.
TEST_F(ConsoleSaves, KeepEverythingTheFileHadOrFailWithTheOldBytes) {
    // One byte long, to match the size limit that save_in_child sets.
    const std::string old_bytes = "o";
    const std::string acl = acl_granting_read_to(4321);
    for (const auto& file : console_files()) {
        for (const auto& c : conditions()) {
            const std::string what = std::string(file.name) + ", " + c.name;
            // The top folder is opened to 0755 so that nobody can pass through it to the files
            // below.
            testing::TempDir d;
            ::chmod(d.path().c_str(), 0755);
            const fs::path site = d / "site";
            fs::create_directory(site);
            const fs::path saved = site / file.name;
            // The path whose content and attributes are checked: the link's target, or the saved
            // name itself when there is no link.
            const fs::path real = c.link == Link::none ? saved : d / "real";
            if (c.link != Link::dangling) {
                put(real, old_bytes);
                ASSERT_EQ(::chown(real.c_str(), c.owner, c.group), 0) << what;
                ASSERT_EQ(::chmod(real.c_str(), c.mode), 0) << what;
                // Set after the chmod. Its owner, mask and other entries are 6, 4 and 4, which the
                // kernel shows as mode 0644, so the expected mode is unchanged.
                if (c.acl) {
                    ASSERT_EQ(::setxattr(real.c_str(), "system.posix_acl_access", acl.data(),
                                         acl.size(), 0),
                              0)
                        << what;
                }
                if (c.xattr) {
                    ASSERT_EQ(::setxattr(real.c_str(), "user.note", "kept", 4, 0), 0);
                }
                if (c.hard_link) fs::create_hard_link(real, site / "other");
            }
            if (c.link != Link::none) {
                // A relative target is resolved from the link's own folder, so ../real in site is
                // real in the top folder.
                fs::create_symlink(c.link == Link::dangling ? "../missing" : "../real", saved);
                // lchown changes the link and leaves the owner of its target alone.
                const uid_t link_owner = c.link == Link::planted ? nobody_uid : 0;
                ASSERT_EQ(::lchown(saved.c_str(), link_owner, link_owner), 0) << what;
            }
            ASSERT_EQ(::chmod(site.c_str(), c.dir_mode), 0) << what;
            struct stat before {};
            ::stat(real.c_str(), &before);

            const int error = save_in_child(file, c, saved);

            EXPECT_EQ(error == 0, c.succeeds) << what << ": " << error;
            // With no target there is nothing to compare. The save must neither create the missing
            // file nor put a regular file in the link's place.
            if (c.link == Link::dangling) {
                EXPECT_FALSE(fs::exists(d / "missing")) << what;
                EXPECT_TRUE(fs::is_symlink(saved)) << what;
                continue;
            }
            struct stat after {};
            ::stat(real.c_str(), &after);
            EXPECT_EQ(slurp(real), c.succeeds ? file.new_bytes : old_bytes) << what;
            EXPECT_EQ(after.st_uid, c.owner) << what;
            EXPECT_EQ(after.st_gid, c.group) << what;
            // The password save makes its file read-only where its user may change the mode.
            const bool may_chmod = !c.as_nobody || c.owner == nobody_uid;
            // Only the owner or root may change a mode. A password file of nobody's with mode 0644
            // ends as 0444, while root's 0664 file saved by nobody through its group stays 0664.
            const mode_t mode =
                file.ends_read_only && c.succeeds && may_chmod ? c.mode & ~mode_t(0222) : c.mode;
            EXPECT_EQ(after.st_mode & 07777, mode) << what;
            // With a second name the count must stay 2; replacing the saved name by a rename would
            // leave 1.
            EXPECT_EQ(after.st_nlink, before.st_nlink) << what;
            if (c.in_place) {
                EXPECT_EQ(after.st_ino, before.st_ino) << what;
            }
            if (c.acl) {
                // The ACL's owner entry is the mode's owner bits, which a read-only file lacks.
                const bool owner_writes = (mode & S_IWUSR) != 0;
                EXPECT_EQ(xattr_of(real, "system.posix_acl_access"),
                          owner_writes ? acl : acl_granting_read_to(4321, 4))
                    << what;
            }
            if (c.xattr) {
                EXPECT_EQ(xattr_of(real, "user.note"), "kept") << what;
            }
            if (c.link != Link::none) {
                EXPECT_TRUE(fs::is_symlink(saved)) << what;
            }
            // A temporary file left behind would appear here as an extra name.
            std::vector<std::string> in_site{file.name};
            if (c.hard_link) in_site.push_back("other");
            std::sort(in_site.begin(), in_site.end());
            EXPECT_EQ(sorted_names(site), in_site) << what;
            // Behind a link the real file lives in the top folder, so a leftover beside it would
            // show there and not in site.
            const std::vector<std::string> in_top = c.link == Link::none
                                                        ? std::vector<std::string>{"site"}
                                                        : std::vector<std::string>{"real", "site"};
            EXPECT_EQ(sorted_names(d.path()), in_top) << what;
        }
    }
}

// Every failure each save can meet, in turn, on both ways of saving: each run ends with the old
// bytes and an error, or the new bytes and success, and leaves no temporary file.
TEST_F(ConsoleSaves, EveryInjectedFailureEndsWithTheOldOrTheNewBytes) {
    auto files = console_files();
    const std::string old_profile = "[Modem]\r\nCom=2\r\n";
    // Adds a save that changes one key and keeps the rest, where the old text is part of the
    // expected result. The profile call reports success as 1, which is turned into a Status here.
    files.push_back({"VGPAGE.INI, one key",
                     [](const fs::path& p) {
                         return paging::profile_write_text("Modem", "baud", "9600", p) == 1
                                    ? Status::success()
                                    : Status::failure(EIO);
                     },
                     "[Modem]\r\nCom=2\r\nbaud=9600\r\n", false});
    const FileOp ops[] = {FileOp::open_read, FileOp::read,  FileOp::open_write, FileOp::create,
                          FileOp::write,     FileOp::flush, FileOp::rename,     FileOp::flush_dir};
    for (const auto& file : files) {
        // The one-key save needs a valid profile to start from; the others replace the whole
        // content, so any old bytes will do.
        const bool profile_key = std::string(file.name).find("one key") != std::string::npos;
        const std::string old_bytes = profile_key ? old_profile : "old bytes";
        for (bool in_place : {false, true}) {
            for (FileOp op : ops) {
                for (int after = 0; after < 3; ++after) {
                    const std::string what =
                        std::string(file.name) + (in_place ? ", in place, op " : ", op ") +
                        std::to_string(int(op)) + " after " + std::to_string(after);
                    testing::TempDir d;
                    const fs::path path = d / "FILE";
                    put(path, old_bytes);
                    // The second name is what makes the save write in place.
                    if (in_place) fs::create_hard_link(path, d / "other");
                    // Set in this process, not in a child, so it has to be cleared before the
                    // checks and the next round.
                    inject_failure(op, EIO, after);
                    const Status st = file.save(path);
                    clear_injected_failures();
                    // The returned status chooses the expected bytes, so a run in which the
                    // failure is never reached must report success and hold the new content.
                    EXPECT_EQ(slurp(path), st ? file.new_bytes : old_bytes) << what;
                    std::vector<std::string> names{"FILE"};
                    if (in_place) names.push_back("other");
                    EXPECT_EQ(sorted_names(d.path()), names) << what;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vigilor::platform
