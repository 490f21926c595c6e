// The report command through the scripted backend: its dialogs, every message of its failure
// table, the refusal of the console's own files as destinations, the printer, and the viewer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "history/history_file.h"
#include "platform/file_io.h"
#include "reports/console_report.h"
#include "tests/platform/drop_root.h"
#include "tests/platform/stalled_fifo.h"
#include "tests/platform/stand_in_spooler.h"
#include "tests/reports/report_fixture.h"
#include "tests/ui/kit_fixture.h"
#include "ui/keys.h"

namespace vigilor::reports {
namespace {

using testing::fixed_now;
using testing::make_entry;
using testing::read_file;
using testing::ReportFixture;
using testing::write_file;
using ui::testing::screen_shows;
namespace fs = std::filesystem;

constexpr std::int32_t wednesday = 787968000;
constexpr std::int32_t saturday = wednesday + 3 * 86400;

class ReportCommand : public ui::testing::KitTest {
  protected:
    ReportCommand() {
        history = dir / "ABEND.HST";
        env.files.site_config = dir / "VIGILOR.CFG";
        env.files.cost_categories = dir / "VIGILOR.CST";
        env.files.unload_password = (dir / "VIGILOR.BIN").string();
        env.files.paging_parameters = (dir / "VGPAGE.INI").string();
        env.clock = [] { return fixed_now; };
        write_files();
        // The browser's list: three rows, the first two marked.
        auto& list = kit().list();
        list.set_order(ui::List::Order::insertion);
        const auto rows = testing::listed_rows(history);
        for (std::size_t i = 0; i < 3; ++i)
            list.append("row " + std::to_string(i), ui::keep_record(list, rows.at(i)));
        list.at(0).mark = true;
        list.at(1).mark = true;
    }

    // The history of three entries, the site configuration and two cost categories.
    void write_files() {
        write_file(history,
                   testing::history_bytes({make_entry(wednesday + 10 * 3600, 3725, {"A", "B", "C"}),
                                           make_entry(saturday + 3 * 3600, 0),
                                           make_entry(saturday + 5 * 3600, 9)}));
        const auto site = testing::make_site();
        write_file(env.files.site_config, std::string(site.bytes.begin(), site.bytes.end()));
        auto categories = testing::make_categories();
        auto bytes = costs::encode_cost_records(categories.value);
        write_file(env.files.cost_categories, std::string(bytes.begin(), bytes.end()));
        // The list is of this history file (a file made anew is another one).
        env.listed_file = history::HistoryReader::open(history.string()).value.identity();
    }

    int run() { return run_report(kit(), history.string(), site_buffer, page_state, env); }

    // Option (rows down from the first), Disk File, the file name, Enter.
    void to_disk_file(int option_row, const std::string& name) {
        for (int i = 0; i < option_row; ++i) backend.key(ui::key_down);
        backend.keys({ui::key_enter, ui::key_enter});
        backend.type(name).key(ui::key_enter);
    }
    // The message box must be showing `text`; Escape acknowledges it.
    void expect_message(const std::string& text) {
        backend.check([text](const ui::Screen& s) {
            EXPECT_TRUE(screen_shows(s, text)) << "no message " << text;
        });
        backend.key(ui::key_escape);
    }
    void expect_browser_list_intact() {
        ASSERT_EQ(kit().list().count(), 3);
        EXPECT_EQ(kit().list().entry_text(0), "row 0");
        EXPECT_TRUE(kit().list().at(0).mark);
        EXPECT_TRUE(kit().list().at(1).mark);
        EXPECT_FALSE(kit().list().at(2).mark);
    }

    vigilor::testing::TempDir dir;
    fs::path history;
    ReportEnvironment env;
    siteconfig::SiteConfig site_buffer;
    ReportPageState page_state;
};

class PrinterFile {
  public:
    explicit PrinterFile(const fs::path& path) { ::setenv("VIGILOR_LPT1", path.c_str(), 1); }
    ~PrinterFile() { ::unsetenv("VIGILOR_LPT1"); }
};

TEST_F(ReportCommand, EscapeOrAnEmptyNameEndsTheRunBeforeAnyFileIsTouched) {
    const std::vector<std::vector<int>> scripts = {
        {ui::key_escape},
        {ui::key_enter, ui::key_escape},
        {ui::key_enter, ui::key_enter, ui::key_escape},
        {ui::key_enter, ui::key_enter, ui::key_enter},
    };
    for (const auto& keys : scripts) {
        for (int k : keys) backend.key(k);
        EXPECT_EQ(run(), -1);
        EXPECT_EQ(backend.keys_left(), 0u);
        expect_browser_list_intact();
        EXPECT_EQ(site_buffer.company_name(), "");  // the configuration was never read
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 3);
}

TEST_F(ReportCommand, WritesTheMarkedEntriesToAFileAndShowsIt) {
    const fs::path out = dir / "report.txt";
    to_disk_file(0, out.string());
    backend.check(
        [](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "View Report Output ?")); });
    backend.key(ui::key_enter);
    backend.check([](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, "Report Output"));
        EXPECT_TRUE(screen_shows(s, "ABEND History Listing"));
        EXPECT_TRUE(screen_shows(s, "====> ABEND Logged      Wednesday  December 21, 1994"));
    });
    backend.key(ui::key_escape);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
    expect_browser_list_intact();
    // The same bytes as the writer's golden report of these two entries.
    testing::expect_golden("technical_only", read_file(out));
    EXPECT_EQ(site_buffer.company_name(), "Acme Widgets");
    EXPECT_EQ(page_state.lines_on_page, -1);
}

// The viewer's find offers the text the browser searched for last, and what it finds with is
// what the browser's next find offers.
TEST_F(ReportCommand, TheViewersFindSharesTheRunsLastText) {
    std::string find_text = "Logged";
    env.find_text = &find_text;
    to_disk_file(0, (dir / "report.txt").string());
    backend.keys({ui::key_enter, ui::key_f2});
    backend.check([](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "Find : Logged")); });
    backend.type("Listing").keys({ui::key_enter, ui::key_escape});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(find_text, "Listing");
}

TEST_F(ReportCommand, AnExistingFileIsReplacedAndNoViewerOnNo) {
    const fs::path out = dir / "old.txt";
    write_file(out, std::string(100000, 'x'));
    to_disk_file(1, out.string());
    backend.key('N');
    EXPECT_EQ(run(), 0);
    std::string report = read_file(out);
    EXPECT_EQ(report.find('x'), std::string::npos);
    EXPECT_NE(report.find("Downtime Cost Analysis Overview"), std::string::npos);
}

TEST_F(ReportCommand, RefusesTheConsolesOwnFilesAsDestinations) {
    fs::create_symlink(env.files.site_config, dir / "link.cfg");
    const std::vector<fs::path> protected_names = {
        env.files.site_config,     dir / "." / "VIGILOR.CST",   history,
        env.files.unload_password, env.files.paging_parameters, dir / "link.cfg",
    };
    write_file(env.files.unload_password, "secret");
    write_file(env.files.paging_parameters, "[Paging]\r\n");
    for (const fs::path& name : protected_names) {
        const fs::path real = fs::canonical(name);
        const std::string before = read_file(real);
        to_disk_file(0, name.string());
        expect_message("Could Not Open File For Report Output");
        EXPECT_EQ(run(), -1) << name;
        EXPECT_EQ(read_file(real), before) << name;
        expect_browser_list_intact();
    }
}

// A console file that does not exist yet is refused too, and no empty file is left in its
// place: an empty VIGILOR.CST would price every later report at 0.00 instead of asking for
// the cost categories, an empty VGPAGE.INI or unload password file would be read as data by
// the paging and server modules.
TEST_F(ReportCommand, RefusesTheConsolesOwnFilesThatDoNotExistYetAndCreatesNone) {
    fs::remove(env.files.cost_categories);
    const std::vector<fs::path> absent = {
        env.files.cost_categories,
        env.files.unload_password,
        env.files.paging_parameters,
    };
    for (const fs::path& name : absent) {
        ASSERT_FALSE(fs::exists(name)) << name;
        to_disk_file(0, name.string());
        expect_message("Could Not Open File For Report Output");
        EXPECT_EQ(run(), -1) << name;
        EXPECT_FALSE(fs::exists(name)) << name;
    }
}

// Only a disk file takes a report. A FIFO would block the console's writing for ever (nobody
// reads it but the console itself), and a dangling link must not create the file it points at:
// here the cost categories file, which an empty one would turn into prices of 0.00.
TEST_F(ReportCommand, RefusesAFifoAndADanglingLinkAndCreatesNothing) {
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    fs::remove(env.files.cost_categories);
    fs::create_symlink(env.files.cost_categories, dir / "dangling");
    for (const fs::path& name : {dir / "pipe", dir / "dangling"}) {
        to_disk_file(0, name.string());
        expect_message("Could Not Open File For Report Output");
        EXPECT_EQ(run(), -1) << name;
        expect_browser_list_intact();
    }
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    EXPECT_FALSE(fs::exists(env.files.cost_categories));
}

TEST_F(ReportCommand, FailureMessages) {
    const struct {
        fs::path removed;
        fs::path destination;
        int option_row;
        const char* message;
    } cases[] = {
        {env.files.site_config, dir / "r.txt", 0, "Cannot Open Configuration File."},
        {history, dir / "r.txt", 0, "Cannot Open History File"},
        {env.files.cost_categories, dir / "r.txt", 1, "Cannot Open Cost Code File."},
        {{}, dir / "missing" / "r.txt", 0, "Could Not Open File For Report Output"},
    };
    for (const auto& c : cases) {
        write_files();
        if (!c.removed.empty()) fs::remove(c.removed);
        to_disk_file(c.option_row, c.destination.string());
        expect_message(c.message);
        EXPECT_EQ(run(), -1) << c.message;
        EXPECT_EQ(backend.keys_left(), 0u) << c.message;
        expect_browser_list_intact();
    }
}

// The marks were set on the listed file, which was then replaced. Every marked entry is checked
// before the destination is opened: the message, the old report file as it was, no new file,
// nothing printed. Appends by the server module change nothing of what was listed.
TEST_F(ReportCommand, MarksOnAReplacedHistoryWriteNothing) {
    const std::string listed = read_file(history);
    const struct {
        const char* name;
        std::string history;
        bool by_rename = false;
    } replaced[] = {
        {"cut inside the second marked record", listed.substr(0, 740 + 3 * 4080 + 100)},
        {"same size, other records",
         testing::history_bytes({make_entry(wednesday + 11 * 3600, 3725, {"A", "B", "C"}),
                                 make_entry(saturday + 4 * 3600, 0),
                                 make_entry(saturday + 5 * 3600, 9)})},
        {"the first entry rewritten",
         [&] {
             std::string bytes = listed;
             bytes[100] ^= 1;
             return bytes;
         }()},
        {"the same bytes in another file renamed over it", listed, true},
    };
    const fs::path old_report = dir / "old.txt", new_report = dir / "new.txt";
    const fs::path printer = dir / "printer.out";
    PrinterFile lpt1(printer);
    for (const auto& c : replaced) {
        SCOPED_TRACE(c.name);
        if (c.by_rename) {
            write_file(dir / "new.hst", c.history);
            fs::rename(dir / "new.hst", history);
        } else {
            write_file(history, c.history);
        }
        write_file(old_report, "the last report");
        for (const fs::path& out : {old_report, new_report}) {
            to_disk_file(2, out.string());
            expect_message("History File Has Changed");
            EXPECT_EQ(run(), -1);
        }
        backend.keys({ui::key_enter, ui::key_down, ui::key_enter});
        expect_message("History File Has Changed");
        EXPECT_EQ(run(), -1);
        EXPECT_EQ(backend.keys_left(), 0u);
        EXPECT_EQ(read_file(old_report), "the last report");
        EXPECT_FALSE(fs::exists(new_report));
        EXPECT_FALSE(fs::exists(printer));
        expect_browser_list_intact();
    }

    // A list read anew from the file now there; the server module appends to it.
    env.listed_file = history::HistoryReader::open(history.string()).value.identity();
    write_file(history, listed + testing::history_bytes({make_entry(saturday, 60, {"S"})}));
    to_disk_file(0, new_report.string());
    backend.key('N');
    EXPECT_EQ(run(), 0);
    testing::expect_golden("technical_only", read_file(new_report));
}

// A history cut short under the list: a marked row past its end is skipped and the others are
// reported, as if it had not been marked; with none left, the technical report is empty and the
// cost options still write the overview, with 0 ABENDs and no peak or non-peak section.
TEST_F(ReportCommand, MarkedRowsPastTheEndOfAHistoryCutShortAreSkipped) {
    const std::string listed = read_file(history);
    const fs::path out = dir / "r.txt";
    auto report = [&](int option_row) {
        to_disk_file(option_row, out.string());
        backend.key('N');
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(backend.keys_left(), 0u);
        return read_file(out);
    };
    for (int option_row : {0, 1, 2}) {
        SCOPED_TRACE(option_row);
        write_file(history, listed);
        kit().list().at(1).mark = false;
        const std::string first_alone = report(option_row);
        kit().list().at(1).mark = true;
        // Cut in place after the first entry (its record and three screens).
        write_file(history, listed.substr(0, 740 + 3 * 4080));
        EXPECT_EQ(report(option_row), first_alone);
        expect_browser_list_intact();

        kit().list().at(0).mark = false;
        const std::string none_left = report(option_row);
        kit().list().at(0).mark = true;
        if (option_row == 0) {
            EXPECT_EQ(none_left, "");
            continue;
        }
        EXPECT_NE(none_left.find("Downtime Cost Analysis Overview"), std::string::npos);
        EXPECT_NE(none_left.find(" Total Abends Logged                    : 0\r\n"),
                  std::string::npos);
        EXPECT_EQ(none_left.find("Peak Downtime Cost Analysis"), std::string::npos);
    }
}

// Whichever read of the history fails, the run ends with the message that the report could not
// be written; while the marks are checked, before the destination is opened, nothing is created.
// The reads in turn: VIGILOR.CFG, the two marks' records (checked), then the first record with
// its screen A, screens B and C, and the second record.
TEST_F(ReportCommand, AFailedHistoryReadIsAReportThatCouldNotBeWritten) {
    const fs::path out = dir / "r.txt";
    to_disk_file(0, out.string());
    backend.key('N');
    ASSERT_EQ(run(), 0);
    const std::string whole = read_file(out);
    std::vector<std::string> seen;
    for (int after = 0;; ++after) {
        ASSERT_LT(after, 50);
        fs::remove(out);
        platform::inject_failure(platform::FileOp::read, EIO, after);
        to_disk_file(0, out.string());
        backend.check([&seen](const ui::Screen& s) {
            for (const char* text :
                 {"Cannot Open Configuration File.", "Could Not Open File For Report Output",
                  "View Report Output ?"})
                if (screen_shows(s, text)) seen.push_back(text);
        });
        backend.key(ui::key_escape);
        const int result = run();
        platform::clear_injected_failures();
        EXPECT_EQ(backend.keys_left(), 0u);
        expect_browser_list_intact();
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(after) + 1);
        if (seen.back() == "View Report Output ?") {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(read_file(out), whole);
            break;
        }
        EXPECT_EQ(result, -1);
        if (after < 3) {
            EXPECT_FALSE(fs::exists(out)) << after;
        }
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  "Cannot Open Configuration File.", "Could Not Open File For Report Output",
                  "Could Not Open File For Report Output", "Could Not Open File For Report Output",
                  "Could Not Open File For Report Output", "Could Not Open File For Report Output",
                  "Could Not Open File For Report Output", "View Report Output ?"}));
}

TEST_F(ReportCommand, NoConfigurationMeansNoReportFile) {
    fs::remove(env.files.site_config);
    to_disk_file(0, (dir / "r.txt").string());
    expect_message("Cannot Open Configuration File.");
    EXPECT_EQ(run(), -1);
    EXPECT_FALSE(fs::exists(dir / "r.txt"));
}

TEST_F(ReportCommand, ShortConfigurationReadsItsMissingFieldsAsZero) {
    site_buffer.set_offsite_response_hours(99);
    write_file(env.files.site_config, "Short Co");
    to_disk_file(0, (dir / "r.txt").string());
    backend.key('N');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(site_buffer.company_name(), "Short Co");
    EXPECT_EQ(site_buffer.offsite_response_hours(), 0);
}

TEST_F(ReportCommand, PrinterAndATypedLpt1GetTheReportAndNoViewerQuestion) {
    const fs::path printer = dir / "printer.out";
    PrinterFile lpt1(printer);
    // "Printer" from the destination list.
    backend.keys({ui::key_enter, ui::key_down, ui::key_enter});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
    const std::string printed = read_file(printer);
    EXPECT_NE(printed.find("ABEND History Listing"), std::string::npos);
    fs::remove(printer);
    // A typed name of any case.
    to_disk_file(0, "Lpt1");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file(printer), printed);
    EXPECT_FALSE(fs::exists("Lpt1"));
}

TEST_F(ReportCommand, PrinterFailureIsShown) {
    PrinterFile lpt1(dir / "no-such-dir" / "printer.out");
    backend.keys({ui::key_enter, ui::key_down, ui::key_enter});
    expect_message("Could Not Print Report");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(backend.keys_left(), 0u);
}

// The console keeps no log: what lp said when it refused the job is the box's second line,
// in the screen's code page, a control byte of its text shown as "?".
TEST_F(ReportCommand, ASpoolerRefusalShowsItsStatusAndFirstErrorLine) {
    vigilor::testing::StandInSpooler lp(
        "cat >/dev/null\nprintf 'lp: Das Ger\\303\\244t \\033[31m fehlt.\\nmore\\n' >&2\nexit 1");
    backend.keys({ui::key_enter, ui::key_down, ui::key_enter});
    backend.check([](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, "Could Not Print Report"));
        EXPECT_TRUE(screen_shows(s, "lp ended with status 1: lp: Das Ger\x84t ?[31m fehlt."));
        EXPECT_FALSE(screen_shows(s, "more"));
    });
    backend.key(ui::key_escape);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(backend.keys_left(), 0u);
}

TEST_F(ReportCommand, ExitRequestInADialogLeavesTheBrowsersListCurrent) {
    backend.keys({ui::key_enter, ui::key_alt_f10, 'Y'});
    EXPECT_THROW(run(), ui::ExitRequest);
    expect_browser_list_intact();
}

TEST_F(ReportCommand, ViewerAllocationFailure) {
    to_disk_file(0, (dir / "r.txt").string());
    backend.key(ui::key_enter);
    kit().inject_alloc_failure(ui::Kit::Alloc::viewer);
    expect_message("Unable To Allocate Memory For Viewer");
    // A message ends the run as a failure, as every other message of the command does.
    EXPECT_EQ(run(), -1);
    EXPECT_GT(fs::file_size(dir / "r.txt"), 0u);
}

TEST_F(ReportCommand, NoMarkedRowReportsNothingYetRuns) {
    for (auto& e : kit().list().entries()) e.mark = false;
    const fs::path out = dir / "r.txt";
    to_disk_file(0, out.string());
    backend.key('N');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file(out), "");
}

TEST_F(ReportCommand, ViewerShowsTheFirst59000BytesOfALongerReport) {
    std::vector<testing::Entry> entries;
    for (int i = 0; i < 40; ++i) entries.push_back(make_entry(wednesday + i * 600, 60, {"S"}));
    write_file(history, testing::history_bytes(entries));
    const auto rows = testing::listed_rows(history);
    for (std::size_t i = 0; i < 3; ++i) {
        kit().list().at(static_cast<int>(i)).key = ui::keep_record(kit().list(), rows.at(i));
        kit().list().at(static_cast<int>(i)).mark = true;
    }
    for (std::size_t i = 3; i < 40; ++i)
        kit().list().append("row", ui::keep_record(kit().list(), rows.at(i))).mark = true;
    const fs::path out = dir / "long.txt";
    to_disk_file(0, out.string());
    backend.keys({ui::key_enter, ui::key_end});
    std::string counter;
    backend.check([&counter](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, counter)) << "no line counter " << counter;
    });
    backend.key(ui::key_escape);
    // The viewer's lines are those of the first 59000 bytes; computed before the run checks.
    const std::string whole = [&] {
        ReportFixture f({});
        testing::write_file(f.history_path(), testing::history_bytes(entries));
        std::vector<std::int64_t> all(40);
        for (int i = 0; i < 40; ++i) all[static_cast<std::size_t>(i)] = i;
        return f.run(f.request(ReportOption::technical_only, all));
    }();
    ASSERT_GT(whole.size(), viewer_buffer_size);
    const std::string shown = whole.substr(0, viewer_buffer_size);
    const auto lines = std::count(shown.begin(), shown.end(), '\n') + (shown.back() != '\n');
    counter = "/" + std::to_string(lines) + " ";
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file(out), whole);
}

// A destination without write bits is refused before anything is written, for root too.
TEST_F(ReportCommand, AReadOnlyDestinationIsRefusedForRootToo) {
    const fs::path out = dir / "kept.txt";
    write_file(out, "an earlier report");
    ASSERT_EQ(::chmod(out.c_str(), 0444), 0);
    to_disk_file(0, out.string());
    expect_message("Could Not Open File For Report Output");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(read_file(out), "an earlier report");
}

// A file the user may write but not read takes the report, and the viewer shows what was kept
// in memory while writing. Run as nobody: root reads every file.
TEST_F(ReportCommand, AWriteOnlyDestinationIsViewedFromWhatWasWritten) {
    const fs::path out = dir / "write-only.txt";
    write_file(out, "");
    // The site is nobody's: the report opens VIGILOR.CFG as the business hours form would.
    for (const fs::path& file : {dir.path(), history, env.files.site_config, out})
        ASSERT_EQ(::chown(file.c_str(), vigilor::testing::nobody_uid, vigilor::testing::nobody_gid),
                  0);
    ASSERT_EQ(::chmod(out.c_str(), 0200), 0);
    // The whole script runs in the child, which drops root's rights first.
    EXPECT_TRUE(vigilor::testing::as_nobody([&] {
        to_disk_file(0, out.string());
        backend.key(ui::key_enter);
        bool shown = false;
        backend.check([&shown](const ui::Screen& s) {
            shown = screen_shows(s, "Report Output") && screen_shows(s, "ABEND History Listing");
        });
        backend.key(ui::key_escape);
        return run() == 0 && shown && backend.keys_left() == 0;
    }));
    testing::expect_golden("technical_only", read_file(out));
}

// A printer that is a FIFO nobody reads: the message, at once.
TEST_F(ReportCommand, APrinterFifoWithoutAReaderIsAPrintFailure) {
    ASSERT_EQ(::mkfifo((dir / "lpt1").c_str(), 0600), 0);
    PrinterFile lpt1(dir / "lpt1");
    backend.keys({ui::key_enter, ui::key_down, ui::key_enter});
    expect_message("Could Not Print Report");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(backend.keys_left(), 0u);
}

// While the printer takes no bytes the busy notice stays; Escape or Alt+F10 gives the print up.
TEST_F(ReportCommand, EscapeOrAltF10AbandonsAPrintTheDeviceDoesNotTake) {
    vigilor::testing::StalledFifo fifo(dir / "lpt1");
    ASSERT_TRUE(fifo.ready());
    PrinterFile lpt1(fifo.path());
    for (int give_up : {ui::key_escape, ui::key_alt_f10}) {
        backend.keys({ui::key_enter, ui::key_down, ui::key_enter});
        backend.check([](const ui::Screen& s) {
            EXPECT_TRUE(screen_shows(s, "Working, Please Wait")) << "no busy notice";
        });
        backend.key('x');  // another key changes nothing
        backend.key(give_up);
        expect_message("Could Not Print Report");
        EXPECT_EQ(run(), -1);
        EXPECT_EQ(backend.keys_left(), 0u);
    }
}

// A terminal shrunk below 80x25 shows its notice instead of the busy one: Escape then gives
// nothing up unseen, and does once the terminal is large again.
TEST_F(ReportCommand, EscapeOnATooSmallTerminalGivesNoPrintUpUnseen) {
    vigilor::testing::StalledFifo fifo(dir / "lpt1");
    ASSERT_TRUE(fifo.ready());
    PrinterFile lpt1(fifo.path());
    backend.keys({ui::key_enter, ui::key_down, ui::key_enter});
    backend.check([this](const ui::Screen&) { backend.set_too_small(true); });
    backend.key(ui::key_escape);
    backend.check([this](const ui::Screen&) { backend.set_too_small(false); });
    backend.key(ui::key_escape);
    expect_message("Could Not Print Report");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(backend.keys_left(), 0u);
}

// Each write to the destination fails in turn: the run either succeeds with the whole report or
// shows its message, and the file then holds what was written before the failure, a part from
// the start of the whole report.
TEST_F(ReportCommand, AFailedOpenOrWriteOfTheDestinationIsShownAndKeepsWhatWasWritten) {
    const fs::path whole_path = dir / "whole.txt";
    to_disk_file(2, whole_path.string());
    backend.key('N');
    ASSERT_EQ(run(), 0);
    const std::string whole = read_file(whole_path);
    const fs::path out = dir / "r.txt";
    struct Fault {
        platform::FileOp op;
        int after;
    };
    std::vector<Fault> faults = {{platform::FileOp::create, 0}};
    for (int after = 0; after < 6; ++after) faults.push_back({platform::FileOp::write, after});
    bool some_write_succeeded = false;
    for (const Fault& f : faults) {
        write_file(out, "old");
        platform::inject_failure(f.op, ENOSPC, f.after);
        to_disk_file(2, out.string());
        // Either the message or the viewer question; Escape answers both.
        bool message = false, question = false;
        backend.check([&](const ui::Screen& s) {
            message = screen_shows(s, "Could Not Open File For Report Output");
            question = screen_shows(s, "View Report Output ?");
        });
        backend.key(ui::key_escape);
        const int result = run();
        platform::clear_injected_failures();
        const std::string left = read_file(out);
        EXPECT_EQ(backend.keys_left(), 0u) << "write " << f.after;
        if (result == 0) {
            EXPECT_TRUE(question && !message) << "write " << f.after;
            EXPECT_EQ(left, whole) << "write " << f.after;
            some_write_succeeded = true;
        } else {
            EXPECT_TRUE(message) << "write " << f.after;
            if (f.op == platform::FileOp::create)
                EXPECT_EQ(left, "old");
            else
                EXPECT_EQ(whole.compare(0, left.size(), left), 0) << "not a start of the report";
        }
    }
    EXPECT_TRUE(some_write_succeeded);
}

TEST(MarkedEntryRows, TakesMarkedRowsInListOrder) {
    ui::List list;
    list.set_order(ui::List::Order::insertion);
    const history::EntryRow a{.index = 4, .length = 740, .offset = 2960, .digest = 11},
        b{.index = 5, .length = 740, .offset = 3700, .digest = 12},
        c{.index = 70000, .length = 740, .offset = 51800000, .digest = 13};
    list.append("a", ui::keep_record(list, a)).mark = true;
    list.append("b", ui::keep_record(list, b));
    list.append("c", ui::keep_record(list, c)).mark = true;
    list.append("d").mark = true;     // no entry
    list.append("e", 7).mark = true;  // a key past the records
    EXPECT_EQ(marked_entry_rows(list), (std::vector<history::EntryRow>{a, c}));
}

}  // namespace
}  // namespace vigilor::reports
