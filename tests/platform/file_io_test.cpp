/*
 * Saves and reads real files in temporary directories and checks both the reported error and what
 * is left on disk. The save cases bring failures about by injected errors, a process limit,
 * permissions and a child without root, then look at the old content and count the directory's
 * entries. The read cases separate the end of the data from an error, and use inotify to see
 * whether a special file was opened at all.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "platform/save_file.h"
#include "tests/platform/drop_root.h"
#include "tests/platform/file_text.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::platform {
namespace {

using testing::slurp;

// The mask drops the file type and keeps the permission, set-id and sticky bits. stat follows
// links, so a link gives its target's mode.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Counts entries of any kind, without descending. After a save of a lone file, 1 means that no
// temporary stayed behind.
int files_in(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

class ReplaceFile : public ::testing::Test {
  protected:
    // An injected failure outlives the test body, so one left armed would make the next test's
    // save fail.
    void TearDown() override { clear_injected_failures(); }
    testing::TempDir dir;
};

TEST_F(ReplaceFile, NewFileGetsUsualModeAndContent) {
    // Fixes the mask for the save: a file asked for with 0666 ends as 0644, whatever mask the test
    // program started with.
    mode_t old_umask = ::umask(022);
    ASSERT_TRUE(save_file(dir / "A.CFG", std::string_view("hello")));
    ::umask(old_umask);
    EXPECT_EQ(slurp(dir / "A.CFG"), "hello");
    EXPECT_EQ(mode_of(dir / "A.CFG"), 0644u);
    EXPECT_EQ(files_in(dir.path()), 1);
}

TEST_F(ReplaceFile, ExistingFileKeepsItsMode) {
    std::ofstream(dir / "A.INI") << "old";
    ::chmod((dir / "A.INI").c_str(), 0640);
    ASSERT_TRUE(save_file(dir / "A.INI", std::string_view("new")));
    EXPECT_EQ(slurp(dir / "A.INI"), "new");
    EXPECT_EQ(mode_of(dir / "A.INI"), 0640u);
}

TEST_F(ReplaceFile, SymbolicLinkIsFollowed) {
    std::ofstream(dir / "real.ini") << "old";
    fs::create_symlink("real.ini", dir / "LINK.INI");
    ASSERT_TRUE(save_file(dir / "LINK.INI", std::string_view("new")));
    // A rename onto the link's own name would turn it into a plain file and leave real.ini with
    // the old bytes.
    EXPECT_TRUE(fs::is_symlink(dir / "LINK.INI"));
    EXPECT_EQ(slurp(dir / "real.ini"), "new");
}

TEST_F(ReplaceFile, ReadOnlyFileRefusesEvenForRoot) {
    std::ofstream(dir / "A.CFG") << "old";
    ASSERT_TRUE(set_read_only(dir / "A.CFG", true));
    EXPECT_TRUE(is_read_only(dir / "A.CFG"));
    // The kernel lets root write despite the mode bits, so for root this EACCES has to come from a
    // check in the save itself.
    EXPECT_EQ(save_file(dir / "A.CFG", std::string_view("new")).error, EACCES);
    EXPECT_EQ(slurp(dir / "A.CFG"), "old");
    ASSERT_TRUE(set_read_only(dir / "A.CFG", false));
    EXPECT_FALSE(is_read_only(dir / "A.CFG"));
}

TEST_F(ReplaceFile, EveryFailureLeavesTheOldFileAndNoTemporary) {
    for (FileOp op : {FileOp::create, FileOp::write, FileOp::flush, FileOp::rename}) {
        // Each turn starts from the same old content, so a step that damaged the file cannot hide
        // behind an earlier turn.
        std::ofstream(dir / "A.CST") << "old";
        inject_failure(op, ENOSPC);
        EXPECT_EQ(save_file(dir / "A.CST", std::string_view("new content")).error, ENOSPC)
            << int(op);
        EXPECT_EQ(slurp(dir / "A.CST"), "old") << int(op);
        EXPECT_EQ(files_in(dir.path()), 1) << int(op);
        clear_injected_failures();
    }
}

TEST_F(ReplaceFile, FileSizeLimitFailsTheWrite) {
    std::ofstream(dir / "A.CST") << "old";
    struct rlimit old_limit {};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    // By default SIGXFSZ ends the process. Ignored, it lets the write over the limit fail with
    // EFBIG instead.
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered, so even an unprivileged process may raise it again. A write
    // of the 27 bytes can first return a short count of 4, and the error shows only when the rest
    // is tried.
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto st = save_file(dir / "A.CST", std::string_view("much longer than four bytes"));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(st.error, EFBIG);
    EXPECT_EQ(slurp(dir / "A.CST"), "old");
    EXPECT_EQ(files_in(dir.path()), 1);
}

TEST_F(ReplaceFile, AFileTheUserMayNotWriteIsNotReplacedThroughItsDirectory) {
    VIGILOR_SKIP_UNLESS_ROOT();
    // A root-owned file with write bits, in a directory anyone may write: an unprivileged user
    // could rename over it, but may not write it, so it must not be replaced.
    std::ofstream(dir / "VIGILOR.BIN") << "old";
    ::chmod((dir / "VIGILOR.BIN").c_str(), 0644);
    ::chmod(dir.path().c_str(), 0777);
    // The comparison runs in the forked child, whose memory the test cannot see, so its result
    // comes back as the exit status. A child that could not give up root also counts as false.
    EXPECT_TRUE(testing::as_nobody(
        [&] { return save_file(dir / "VIGILOR.BIN", std::string_view("new")).error == EACCES; }));
    EXPECT_EQ(slurp(dir / "VIGILOR.BIN"), "old");
}

TEST_F(ReplaceFile, MissingDirectoryFails) {
    EXPECT_FALSE(save_file(dir / "no/such/A.CFG", std::string_view("x")));
}

TEST(ReadFile, ReadsAtOffsetsAndReportsTheEnd) {
    testing::TempDir dir;
    std::ofstream(dir / "f") << "0123456789";
    auto f = ReadFile::open(dir / "f");
    ASSERT_TRUE(f);
    char buf[8] = {};
    // Eight bytes are asked for at offset 6 of 10, so only 10 - 6 = 4 are there.
    EXPECT_EQ(f.value.read_at(6, buf, 8), 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(f.value.read_at(100, buf, 8), 0);
    EXPECT_EQ(f.value.size(), 10);
    EXPECT_EQ(ReadFile::open(dir / "missing").error, ENOENT);
    // Linux lets a directory be opened for reading and fails only the read, so the error has to be
    // found while opening.
    EXPECT_EQ(ReadFile::open(dir.path()).error, EISDIR);
    // A FIFO or a device in place of a data file: refused at once, never a hang.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(ReadFile::open(dir / "fifo").error, EINVAL);
    EXPECT_EQ(ReadFile::open("/dev/zero").error, EINVAL);
}

// Whether anything opened the file at `path` while `act` ran, as inotify saw it.
bool opened_during(const fs::path& path, const std::function<void()>& act) {
    // Non-blocking, because the read below would otherwise wait forever in the very case where
    // nothing opened the file.
    Fd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch || ::inotify_add_watch(watch.get(), path.c_str(), IN_OPEN) < 0) {
        ADD_FAILURE() << "inotify: " << std::strerror(errno);
        return true;
    }
    act();
    alignas(inotify_event) char events[4096];
    // With no event queued the read gives -1, which counts as not opened.
    return ::read(watch.get(), events, sizeof events) > 0;
}

TEST(ReadFile, NeverOpensAFifoOrADevice) {
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::vector<fs::path> specials = {dir / "fifo"};
    // A device node of its own, which nothing else on the machine opens meanwhile.
    if (::mknod((dir / "null").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0)
        specials.push_back(dir / "null");
    else
        std::cerr << "NOTE: no device node (mknod needs root); only the FIFO is tried\n";
    for (const auto& path : specials) {
        int error = 0;
        // Even a non-blocking open followed by a look at the type would raise an event, so the
        // type must be learned before opening.
        EXPECT_FALSE(opened_during(path, [&] { error = ReadFile::open(path).error; })) << path;
        EXPECT_EQ(error, EINVAL) << path;
    }
    std::ofstream(dir / "file") << "x";
    // The counterpart: a regular file does raise the event, which shows that the watch works and
    // that the silence above means something.
    EXPECT_TRUE(opened_during(dir / "file", [&] { EXPECT_TRUE(ReadFile::open(dir / "file")); }));
}

TEST(ReadFile, AFailedReadIsNotTheEnd) {
    testing::TempDir dir;
    std::ofstream(dir / "f") << std::string(8192, 'x');
    // Direct I/O at an unaligned offset fails with EINVAL, as a read the host refuses does.
    Fd direct(::open((dir / "f").c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC));
    if (!direct) GTEST_SKIP() << "no direct I/O on " << dir.path();
    // Direct I/O also wants an aligned buffer; with this one, the buffer is not what makes the
    // read fail.
    alignas(4096) static char buf[4096];
    // The error comes back as a negative number; a 0 here would pass for the end of the file.
    EXPECT_EQ(read_at(direct.get(), 1, buf, 512), -EINVAL);
    // The largest offsets read as the end without asking the host.
    EXPECT_EQ(read_at(direct.get(), std::uint64_t(LLONG_MAX), buf, 512), 0);
    // As a signed offset this value is -1, which the host would refuse with EINVAL.
    EXPECT_EQ(read_at(direct.get(), ~std::uint64_t(0), buf, 512), 0);
}

}  // namespace
}  // namespace vigilor::platform
