// vigilor --check: a small site, changed one way for each case, looked at as root and as nobody;
// each case names the file it is about and the reason printed for it.
#include "shell/console_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/platform/drop_root.h"
#include "tests/platform/temp_dir.h"
#include "tests/ui/help_bytes.h"

namespace vigilor::shell {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of its statement, so the bytes are in the file before its
// mode is set. The chmod makes the mode exact, whatever the umask took away at creation.
void put(const fs::path& path, const std::string& bytes, mode_t mode = 0666) {
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

// dir/sys is the SYS volume with VIGILOR/ABEND.HST, VIGILOR/VGPAGE.INI and SYSTEM/VIGILOR.BIN;
// dir/site holds VIGILOR.CFG, VIGILOR.CST and VIGILOR.HLP. Everything may be read and written
// by anyone, so that each case takes away one thing.
struct Site {
    // The temporary directory is opened to 0755 first, since nobody must be able to pass through
    // it to reach the files. The variable is set last, when the tree it points to is complete.
    Site() {
        ::chmod(dir.path().c_str(), 0755);
        // Creating sys/VIGILOR also creates sys itself, which is not in this list and so gets its
        // mode after the loop.
        for (const fs::path& d : {sys / "VIGILOR", sys / "SYSTEM", site}) {
            fs::create_directories(d);
            ::chmod(d.c_str(), 0777);
        }
        ::chmod(sys.c_str(), 0777);
        put(history(), std::string(127200, 'h'));
        put(sys / "VIGILOR" / "VGPAGE.INI", "[Modem]\r\nCom=2\r\n[vgpage]\r\npagers=0\r\n");
        put(sys / "SYSTEM" / "VIGILOR.BIN", "scrambled");
        put(site / "VIGILOR.CFG", std::string(142, '\0'));
        put(site / "VIGILOR.CST", std::string(38, '\0'));
        // This has to be a real help file: a later case shows that plain text under the same name
        // is refused.
        ui::testing::HelpBytes help({{.text = "History File Name"}}, {0});
        help.write(site / "VIGILOR.HLP");
        ::chmod((site / "VIGILOR.HLP").c_str(), 0644);
        ::setenv("VIGILOR_VOLUME_SYS", sys.c_str(), 1);
    }
    // The variable belongs to the whole process, so it is taken back here and the next case starts
    // without it.
    ~Site() { ::unsetenv("VIGILOR_VOLUME_SYS"); }
    // A copy's destructor would unset the variable while the first Site still needs it.
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    fs::path history() const { return sys / "VIGILOR" / "ABEND.HST"; }
    // Only the three files of dir/site are named here. The three on SYS are found through
    // VIGILOR_VOLUME_SYS, which is why some cases change the variable and not a path.
    files::ConsoleFiles console_files() const {
        files::ConsoleFiles files;
        files.site_config = site / "VIGILOR.CFG";
        files.cost_categories = site / "VIGILOR.CST";
        files.help_file = (site / "VIGILOR.HLP").string();
        return files;
    }

    // Must stay ahead of sys and site: members are initialized in the order of declaration, and
    // both are built from dir.
    testing::TempDir dir;
    fs::path sys = dir / "sys", site = dir / "site";
};

// The report of --check, and its status, as root or from a child that gave root up.
struct Checked {
    std::string text;
    // Stays -1 when the pipe could not be made, which matches no status in the table, so the case
    // fails.
    int status = -1;
};
// As nobody, the report comes back through a pipe and the status as the result of the child. The
// parent reads only after the child has ended, so the whole report must fit in the pipe's buffer.
Checked check(const Site& s, bool as_nobody) {
    if (!as_nobody) {
        const auto verdicts = check_console_files(s.console_files());
        return {format_check(verdicts), check_status(verdicts)};
    }
    int out[2];
    if (::pipe(out) != 0) return {};
    Checked got;
    got.status = testing::run_as_nobody([&] {
        ::close(out[0]);
        const auto verdicts = check_console_files(s.console_files());
        const std::string text = format_check(verdicts);
        const bool written =
            ::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        // 100 is no status of the table, so a report cut short fails the case instead of passing
        // with part of its text.
        return written ? check_status(verdicts) : 100;
    });
    ::close(out[1]);
    char buf[4096];
    // read gives 0 only when no write end is open any more, so the parent has to close its own
    // out[1] before this loop or it would wait forever.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        got.text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    return got;
}

// The line --check prints for the file `name`.
std::string line_of(const std::string& text, const std::string& name) {
    for (std::size_t at = 0; at < text.size();) {
        // Without a final newline, end is npos and substr takes the rest of the text. The break
        // below is then needed, as npos + 1 wraps to 0 and the search would start over.
        const std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        // The colon and space are part of the match, so a name in the middle of the closing
        // summary is not taken for the file's own line.
        if (line.starts_with(name + ": ")) return line;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    // An empty line holds none of the reasons, so a file missing from the report fails its case.
    return {};
}

TEST(ConsoleCheck, TheTableOfSites) {
    const struct {
        const char* label;
        // Runs on a freshly built Site, before the check looks at it.
        std::function<void(Site&)> change;
        // Decides the result where only permissions differ: a history of mode 0600 is ok for root
        // and denied to nobody. Yet VIGILOR.CFG of mode 0444 is refused without giving root up.
        bool as_nobody;
        const char* file;    // the file the case is about
        std::string reason;  // what its line ends with
        // 0 when every file can serve, 1 when the history, the configuration or the cost
        // categories cannot, 2 when only other files fail. The volume on nothing gives 1 although
        // its row looks at VIGILOR.BIN, because the history is lost with it.
        int status;
    } cases[] = {
        {"as it should be", [](Site&) {}, false, "ABEND.HST", ": ok", 0},
        {"as it should be, as nobody", [](Site&) {}, true, "VIGILOR.CFG", ": ok", 0},
        {"no volume", [](Site&) { ::unsetenv("VIGILOR_VOLUME_SYS"); }, false, "ABEND.HST",
         "SYS:\\VIGILOR\\ABEND.HST: volume SYS: is not mapped (set VIGILOR_VOLUME_SYS)", 1},
        {"volume on nothing",
         [](Site& s) { ::setenv("VIGILOR_VOLUME_SYS", (s.dir / "none").c_str(), 1); }, false,
         "VIGILOR.BIN", "(VIGILOR_VOLUME_SYS), which is no directory", 1},
        {"no history", [](Site& s) { fs::remove(s.history()); }, false, "ABEND.HST",
         "ABEND.HST: no such file", 1},
        {"history in another letter case",
         [](Site& s) { fs::rename(s.history(), s.sys / "VIGILOR" / "abend.hst"); }, false,
         "ABEND.HST", "VIGILOR/abend.hst: ok", 0},
        {"history a directory",
         [](Site& s) {
             // The file has to go first, as a directory cannot be created over it.
             fs::remove(s.history());
             fs::create_directory(s.history());
         },
         false, "ABEND.HST", ": is a directory", 1},
        {"history the server's alone", [](Site& s) { ::chmod(s.history().c_str(), 0600); }, true,
         "ABEND.HST", ": permission denied: the console opens the history for reading", 1},
        {"history the server's alone, as root", [](Site& s) { ::chmod(s.history().c_str(), 0600); },
         false, "ABEND.HST", ": ok", 0},
        {"configuration without write bits",
         [](Site& s) { ::chmod((s.site / "VIGILOR.CFG").c_str(), 0444); }, false, "VIGILOR.CFG",
         ": permission denied: the console opens VIGILOR.CFG read-write", 1},
        {"cost categories root's", [](Site& s) { ::chmod((s.site / "VIGILOR.CST").c_str(), 0644); },
         true, "VIGILOR.CST", ": permission denied: the console opens VIGILOR.CST read-write", 1},
        {"configuration a FIFO",
         [](Site& s) {
             // mkfifo fails on a name that exists, so the file is removed before it.
             fs::remove(s.site / "VIGILOR.CFG");
             ::mkfifo((s.site / "VIGILOR.CFG").c_str(), 0666);
         },
         false, "VIGILOR.CFG", ": is not a regular file", 1},
        {"cost categories a directory",
         [](Site& s) {
             fs::remove(s.site / "VIGILOR.CST");
             fs::create_directory(s.site / "VIGILOR.CST");
         },
         false, "VIGILOR.CST", ": is a directory", 1},
        {"help file a FIFO",
         [](Site& s) {
             // A plain open of a FIFO for reading waits for a writer, so a check that did so would
             // hang here.
             fs::remove(s.site / "VIGILOR.HLP");
             ::mkfifo((s.site / "VIGILOR.HLP").c_str(), 0666);
         },
         false, "VIGILOR.HLP", ": is not a regular file", 2},
        {"no configuration yet", [](Site& s) { fs::remove(s.site / "VIGILOR.CFG"); }, false,
         "VIGILOR.CFG", ": not there yet: the business hours form creates it", 0},
        {"no configuration, in a directory nobody may write",
         [](Site& s) {
             // The same missing file gives 0 in the case above. Here the directory loses its write
             // bit for others, so nobody could not create the file and the status is 1.
             fs::remove(s.site / "VIGILOR.CFG");
             ::chmod(s.site.c_str(), 0755);
         },
         true, "VIGILOR.CFG", " may not be written", 1},
        {"VGPAGE.INI a text of another kind",
         [](Site& s) { put(s.sys / "VIGILOR" / "VGPAGE.INI", "root:x:0:0::/root:/bin/sh\n"); },
         false, "VGPAGE.INI",
         ": is not a paging parameters file (no [Modem], [vgpage] or [Pager #n])", 2},
        {"VGPAGE.INI a FIFO",
         [](Site& s) {
             fs::remove(s.sys / "VIGILOR" / "VGPAGE.INI");
             ::mkfifo((s.sys / "VIGILOR" / "VGPAGE.INI").c_str(), 0666);
         },
         false, "VGPAGE.INI", ": is not a regular file", 2},
        {"VGPAGE.INI root's",
         [](Site& s) { ::chmod((s.sys / "VIGILOR" / "VGPAGE.INI").c_str(), 0644); }, true,
         "VGPAGE.INI", ": permission denied: the console opens VGPAGE.INI read-write when it saves",
         2},
        {"no SYSTEM directory", [](Site& s) { fs::remove_all(s.sys / "SYSTEM"); }, false,
         "VIGILOR.BIN", ": no such file, nor its directory ", 2},
        {"password file unreadable",
         [](Site& s) { ::chmod((s.sys / "SYSTEM" / "VIGILOR.BIN").c_str(), 0200); }, true,
         "VIGILOR.BIN", ": permission denied: the console opens VIGILOR.BIN for reading", 2},
        {"no help file", [](Site& s) { fs::remove(s.site / "VIGILOR.HLP"); }, false, "VIGILOR.HLP",
         "VIGILOR.HLP: no such file", 2},
        {"help file of another kind",
         [](Site& s) { put(s.site / "VIGILOR.HLP", "plain text\n", 0644); }, false, "VIGILOR.HLP",
         ": is not a help file of this console", 2},
        // A file the console's work needs decides, whatever the others say.
        {"no history, nor a SYSTEM directory",
         [](Site& s) {
             // Alone, the missing history gives 1 and the missing SYSTEM directory 2; together
             // they must give 1.
             fs::remove(s.history());
             fs::remove_all(s.sys / "SYSTEM");
         },
         false, "ABEND.HST", "ABEND.HST: no such file", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Only root can become nobody, so these rows are passed over for an ordinary user, and the
        // others still run.
        if (c.as_nobody && !testing::running_as_root()) continue;
        Site s;
        c.change(s);
        const Checked got = check(s, c.as_nobody);
        const std::string line = line_of(got.text, c.file);
        // The reason may stand anywhere in the line, so the rows need not spell out temporary
        // paths.
        EXPECT_NE(line.find(c.reason), std::string::npos) << got.text;
        EXPECT_EQ(got.status, c.status) << got.text;
        const bool all_served = got.text.ends_with("every file can serve the console\n");
        EXPECT_EQ(all_served, c.status == 0) << got.text;
        // Only a file the console runs without: the last line says so and names it.
        const std::string last = got.text.substr(got.text.rfind('\n', got.text.size() - 2) + 1);
        // The search for the last line starts at size - 2 to step over the final newline: in
        // "a\nb\n" it finds index 1 and leaves "b\n". The count is 1 because each row of status 2
        // spoils a single file.
        EXPECT_EQ(last.starts_with("vigilor --check: the console can run, but 1 of 6 files"),
                  c.status == 2)
            << got.text;
        if (c.status == 2) EXPECT_NE(last.find(std::string(c.file) + " ("), std::string::npos);
    }
}

// The last line names each file the console runs without and the screen that needs it.
TEST(ConsoleCheck, TheFilesTheConsoleRunsWithoutAreNamedWithTheirScreens) {
    Site s;
    // Both losses are of the kind that gives status 2, so the summary has to count them together
    // and list them in a fixed order.
    fs::remove_all(s.sys / "SYSTEM");
    fs::remove(s.site / "VIGILOR.HLP");
    const Checked got = check(s, false);
    EXPECT_EQ(got.status, check_screens_fail);
    EXPECT_TRUE(
        got.text.ends_with("vigilor --check: the console can run, but 2 of 6 files cannot "
                           "serve it: VIGILOR.BIN (the unload password), VIGILOR.HLP (the "
                           "help of F1)\n"))
        << got.text;
}

}  // namespace
}  // namespace vigilor::shell
