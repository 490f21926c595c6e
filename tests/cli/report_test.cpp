// `vigilor-report report`: the bytes of the report writer the console uses, for the entries
// and option asked for, delivered to standard output, a file or the printer; and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "costs/cost_file.h"
#include "platform/cp437.h"
#include "reports/report_writer.h"
#include "siteconfig/site_config.h"
#include "tests/cli/list_fixture.h"
#include "tests/platform/stand_in_spooler.h"
#include "tests/platform/temp_dir.h"
#include "tests/reports/report_fixture.h"

namespace vigilor::cli {
namespace {

using namespace cli::testing;
namespace fs = std::filesystem;

// Both constants name one instant, the text read as UTC: 20810 days of 86400 seconds since 1970
// give 1797984000, and 04:21:39 adds 15699, which makes 1797999699. Change them together, or the
// expected bytes and the program's carry different times.
constexpr const char* fixed_now = "2026-12-23T04:21:39";
constexpr std::int32_t fixed_now_seconds = 1797999699;

// The reports' own fixture site and categories: peak hours, response times, two categories.
using reports::testing::make_categories;
using reports::testing::make_site;

// The tests compare two routes to one report: report() goes through the command line,
// writer_bytes() calls the writer itself. Both read the files SetUp puts in the temporary
// directory, so a test that changes those files must mind when it calls either.
class ReportTest : public ::testing::Test {
  protected:
    // The history lies beside the site directory, not in it, so a run must be given both paths.
    // The directory has to exist before its two files are written.
    void SetUp() override {
        fs::create_directory(site_dir);
        write_file(history, list_fixture_bytes());
        auto site = make_site();
        write_file(site_dir / "VIGILOR.CFG",
                   std::vector<std::uint8_t>(site.bytes.begin(), site.bytes.end()));
        write_file(site_dir / "VIGILOR.CST", costs::encode_cost_records(make_categories().value));
    }

    // The history and clock options stand before the command name and the site option after it, so
    // whatever a test passes in extra is read as an option of the report command.
    CliResult report(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--history", history.string(), "--now",          fixed_now,
                                         "report",    "--site",         site_dir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_cli(args);
    }

    // What the writer gives when called directly with the same files, entries and clock.
    std::string writer_bytes(reports::ReportOption option, std::vector<std::int64_t> indexes) {
        // The cost file is loaded from disk for every option, so call this while VIGILOR.CST still
        // exists. The request holds only a pointer to the local site, which has to live until
        // write_report returns.
        auto site = make_site();
        reports::ReportRequest request;
        request.entry_indexes = indexes;
        request.option = option;
        request.site = &site;
        request.categories = costs::load_cost_file(site_dir / "VIGILOR.CST");
        request.history_path = history.string();
        request.clock = [] { return fixed_now_seconds; };
        // A fresh page state for each call keeps one expected report from depending on an earlier
        // one.
        reports::ReportPageState state;
        reports::StringSink sink;
        // An ASSERT cannot be used in a function that returns a value, so a failed write is
        // recorded here and whatever reached the sink is still returned.
        EXPECT_TRUE(reports::write_report(request, state, sink).ok());
        return sink.bytes();
    }

    // dir must stay declared before the two paths: members are initialised in the order of
    // declaration, and both paths are built from it.
    vigilor::testing::TempDir dir;
    fs::path history = dir / "ABEND.HST";
    fs::path site_dir = dir / "site";
};

TEST_F(ReportTest, EveryOptionGivesTheWritersBytes) {
    using reports::ReportOption;
    struct Case {
        const char* option;
        ReportOption writer_option;
    };
    const Case cases[] = {{"technical", ReportOption::technical_only},
                          {"cost", ReportOption::cost_only},
                          {"both", ReportOption::technical_with_cost}};
    for (const auto& c : cases) {
        // Each entry once, in file order, whatever order and repeats the list has.
        auto r = report({"--option", c.option, "--entries", "2,0,1-1,0"});
        ASSERT_EQ(r.status, 0) << c.option << ": " << r.err;
        EXPECT_EQ(r.err, "");
        // The list 2,0,1-1,0 comes down to 0, 1, 2: the range 1-1 is entry 1 alone, and the second
        // 0 adds nothing.
        std::string expected = writer_bytes(c.writer_option, {0, 1, 2});
        EXPECT_EQ(r.out, expected) << c.option;
        // Finding CR LF and a form feed shows that output which is not a terminal keeps the
        // printer's controls, and that the two equal strings are not both empty.
        EXPECT_NE(r.out.find("\r\n"), std::string::npos);
        EXPECT_NE(r.out.find('\f'), std::string::npos);
    }
}

TEST_F(ReportTest, APeriodChoosesTheEntriesOfItsAbendTimes) {
    // The two periods together fix the bounds. Entry 1 is taken both from 05:00 on the 23rd and up
    // to the 23rd, so a bare day given to --until reaches past its midnight. Entry 0 falls before
    // 05:00, and entry 2 comes in only when the end moves to the 24th.
    auto r = report({"--option", "both", "--since", "2026-12-23T05:00", "--until", "2026-12-24"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, writer_bytes(reports::ReportOption::technical_with_cost, {1, 2}));
    auto open_end = report({"--option", "technical", "--until", "2026-12-23"});
    EXPECT_EQ(open_end.out, writer_bytes(reports::ReportOption::technical_only, {0, 1}));
}

// Entries past the end are skipped and the others reported, as the console's pass does; but a
// report lacking entries asked for is incomplete: exit 1 with the count, the output replaced by
// what could be written. --skip-missing keeps the quiet skip with a note.
TEST_F(ReportTest, EntriesPastTheEndAreSkippedAndTheRunIsIncomplete) {
    // The note is a part of the expected error text; a null note means that the error stream must
    // stay empty.
    struct Case {
        std::vector<std::string> entries;
        int status;
        std::vector<std::int64_t> reported;
        const char* note;
    };
    // Indexes start at 0, so three entries end at 2 and the note says "from 3 on" even when only
    // 15 was asked for. The range 3-2000000000 lacks 2000000000 - 3 + 1 = 1999999998 entries. The
    // lists 2-5 and 4-9 overlap: together they are 2 to 9, of which 3 to 9 are missing, and that
    // makes 7, not 8 or more.
    const Case cases[] = {
        {{"--entries", "1,3-2000000000"},
         1,
         {1},
         "holds 3 entries; 1999999998 entries asked for (from 3 on) could not be reported\n"},
        {{"--entries", "15"}, 1, {}, "holds 3 entries; 1 entry asked for (from 3 on) could not"},
        {{"--entries", "2-5,4-9"}, 1, {2}, "7 entries asked for (from 3 on)"},
        {{"--entries", "1,3-9", "--skip-missing"}, 0, {1}, "the entries from 3 on are skipped\n"},
        {{"--entries", "0-2"}, 0, {0, 1, 2}, nullptr},
    };
    for (const auto& c : cases) {
        const fs::path out = dir / "out.rpt";
        // The old text is put back for each case, so a run that exits 1 without writing its output
        // would be seen. The case of entry 15 alone expects what the writer gives for an empty
        // list.
        write_file(out, {'o', 'l', 'd'});
        std::vector<std::string> args = {"--option", "technical", "--output", out.string()};
        args.insert(args.end(), c.entries.begin(), c.entries.end());
        auto r = report(args);
        const std::string what = ::testing::PrintToString(c.entries);
        EXPECT_EQ(r.status, c.status) << what << r.err;
        EXPECT_EQ(read_text(out), writer_bytes(reports::ReportOption::technical_only, c.reported))
            << what;
        if (c.note)
            EXPECT_NE(r.err.find(c.note), std::string::npos) << what << r.err;
        else
            EXPECT_EQ(r.err, "") << what;
    }

    // The console's pass still walks to the end for a mark past it, so the overview names the
    // server and the day of the last record in the file, not those of the last entry reported.
    auto cost = report({"--option", "cost", "--entries", "1,3", "--skip-missing"});
    ASSERT_EQ(cost.status, 0) << cost.err;
    // The expected list keeps index 3, unlike the technical cases above, because the mark past the
    // end changes how far the writer walks and so what the overview says.
    EXPECT_EQ(cost.out, writer_bytes(reports::ReportOption::cost_only, {1, 3}));
}

TEST_F(ReportTest, TheClockComesFromTheEnvironmentWhenNotGiven) {
    auto with_option = report({"--option", "cost", "--entries", "0"});
    ::setenv(now_variable, fixed_now, 1);
    // This calls run_cli directly because report() always adds --now, which would hide the
    // variable.
    auto from_env = run_cli({"--history", history.string(), "report", "--site", site_dir.string(),
                             "--option", "cost", "--entries", "0"});
    ::unsetenv(now_variable);
    EXPECT_EQ(from_env.status, 0);
    EXPECT_EQ(from_env.out, with_option.out);
    // Equal output alone would also pass if both runs used the same wrong time, so the printed
    // date is checked as well.
    EXPECT_NE(from_env.out.find("Wed December 23 2026  04:21:39AM"), std::string::npos);
}

TEST_F(ReportTest, AFileIsReplacedWholeAndThePrinterGetsTheSameBytes) {
    auto expected = writer_bytes(reports::ReportOption::technical_with_cost, {0, 2});
    fs::path out = dir / "out.rpt";
    write_file(out, std::vector<std::uint8_t>(100000, 'o'));  // longer than the report
    auto r = report({"--option", "both", "--entries", "0,2", "--output", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The whole file is compared, so any of the 100000 old bytes left behind the shorter report
    // would make this fail.
    EXPECT_EQ(read_text(out), expected);

    fs::path printer = dir / "printer";
    ::setenv("VIGILOR_LPT1", printer.c_str(), 1);
    // The variable sends the printer's output to a plain file that can be read back. The mixed
    // case of Lpt1 shows that the device name is matched without regard to case.
    auto printed = report({"--option", "both", "--entries", "0,2", "--output", "Lpt1"});
    ::unsetenv("VIGILOR_LPT1");
    // The variable is cleared before this check, since a failing ASSERT leaves the test at once
    // and would let the setting reach later tests.
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(read_text(printer), expected);
}

TEST_F(ReportTest, NeverWritesOverAFileItReads) {
    fs::create_directory(dir / "Sub");
    fs::create_symlink(history, dir / "Sub" / "link.hst");
    // The link has another directory and another name than the history but leads to the same file,
    // so comparing path texts would not catch it. The error must still show the path as the user
    // gave it.
    for (const fs::path& target :
         {history, site_dir / "VIGILOR.CFG", site_dir / "VIGILOR.CST", dir / "Sub" / "link.hst"}) {
        std::string before = read_text(target);
        auto r = report({"--option", "technical", "--entries", "0", "--output", target.string()});
        EXPECT_EQ(r.status, 1) << target;
        EXPECT_EQ(r.err, "vigilor-report: " + target.string() +
                             ": is a file the report reads; choose another output\n");
        EXPECT_EQ(read_text(target), before) << target;
    }
}

TEST_F(ReportTest, NeverWritesOverTheFilesOfTheServerAndPagingModules) {
    fs::create_directories(dir / "sys" / "SYSTEM");
    fs::create_directories(dir / "sys" / "VIGILOR");
    // The contents do not matter, only that they can be compared afterwards. The volume variable
    // set below makes this directory stand for SYS, where the module files are looked for.
    write_file(dir / "sys" / "SYSTEM" / "VIGILOR.BIN", {'p', 'w'});
    write_file(dir / "sys" / "VIGILOR" / "VGPAGE.INI", {'[', ']'});
    ::setenv("VIGILOR_VOLUME_SYS", (dir / "sys").c_str(), 1);
    for (const fs::path& target :
         {dir / "sys" / "SYSTEM" / "VIGILOR.BIN", dir / "sys" / "VIGILOR" / "VGPAGE.INI"}) {
        std::string before = read_text(target);
        auto r = report({"--option", "technical", "--entries", "0", "--output", target.string()});
        EXPECT_EQ(r.status, 1) << target;
        EXPECT_NE(r.err.find("is a file of the server or paging module"), std::string::npos);
        EXPECT_EQ(read_text(target), before);
    }
    ::unsetenv("VIGILOR_VOLUME_SYS");
}

// Files that do not exist yet are refused by where they would be: the report would otherwise
// create the cost file, the unload password or the paging parameters with its own text.
TEST_F(ReportTest, NeverCreatesAFileItReadsOrAModuleFile) {
    fs::create_directories(dir / "sys" / "SYSTEM");
    fs::create_directories(dir / "sys" / "VIGILOR");
    // The technical report does not need the cost file, yet its place stays protected when the
    // file is absent.
    fs::remove(site_dir / "VIGILOR.CST");
    ::setenv("VIGILOR_VOLUME_SYS", (dir / "sys").c_str(), 1);
    const struct {
        // The target with "." in it names the same place in other words, so the refusal must not
        // depend on the spelling of the path.
        fs::path target;
        const char* reason;
    } cases[] = {
        {site_dir / "VIGILOR.CST", "is a file the report reads"},
        {site_dir / "." / "VIGILOR.CST", "is a file the report reads"},
        {dir / "sys" / "SYSTEM" / "VIGILOR.BIN", "is a file of the server or paging module"},
        {dir / "sys" / "VIGILOR" / "VGPAGE.INI", "is a file of the server or paging module"},
    };
    for (const auto& c : cases) {
        auto r = report({"--option", "technical", "--entries", "0", "--output", c.target.string()});
        EXPECT_EQ(r.status, 1) << c.target;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.target << ": " << r.err;
        EXPECT_FALSE(fs::exists(c.target)) << c.target;
    }
    ::unsetenv("VIGILOR_VOLUME_SYS");
}

TEST_F(ReportTest, MissingFilesExitOneAndDeliverNothing) {
    fs::path out = dir / "out.rpt";
    write_file(out, {'o', 'l', 'd'});

    fs::remove(site_dir / "VIGILOR.CST");
    auto no_costs = report({"--option", "cost", "--entries", "0", "--output", out.string()});
    EXPECT_EQ(no_costs.status, 1);
    EXPECT_EQ(no_costs.err, "vigilor-report: " + (site_dir / "VIGILOR.CST").string() +
                                ": No such file or directory\n");
    // The earlier output survives a failed run, which means the inputs have to be loaded before
    // the output is replaced.
    EXPECT_EQ(read_text(out), "old");
    // The technical listing needs no cost categories.
    EXPECT_EQ(report({"--option", "technical", "--entries", "0"}).status, 0);

    // Removing the file also frees its name for the link to /dev/zero made further down;
    // create_symlink throws if the name is taken.
    fs::remove(site_dir / "VIGILOR.CFG");
    auto no_site = report({"--option", "technical", "--entries", "0", "--output", out.string()});
    EXPECT_EQ(no_site.status, 1);
    EXPECT_EQ(no_site.err, "vigilor-report: " + (site_dir / "VIGILOR.CFG").string() +
                               ": No such file or directory\n");
    EXPECT_EQ(read_text(out), "old");

    // A site file that is a device is refused, never read without end.
    fs::create_symlink("/dev/zero", site_dir / "VIGILOR.CFG");
    auto device = report({"--option", "technical", "--entries", "0"});
    EXPECT_EQ(device.status, 1);
    EXPECT_EQ(device.err,
              "vigilor-report: " + (site_dir / "VIGILOR.CFG").string() + ": not a regular file\n");

    auto no_history = run_cli({"--history", (dir / "none").string(), "report", "--option",
                               "technical", "--entries", "0", "--site", dir.path().string()});
    EXPECT_EQ(no_history.status, 1);
}

TEST_F(ReportTest, TheSiteFilesAreReadFromTheCurrentDirectoryByDefault) {
    auto expected = writer_bytes(reports::ReportOption::cost_only, {0});
    // The current directory belongs to the whole process, so it is put back right after the run
    // and before the ASSERT, which could leave the test early.
    fs::path old = fs::current_path();
    fs::current_path(site_dir);
    auto r = run_cli({"--history", history.string(), "--now", fixed_now, "report", "--option",
                      "cost", "--entries", "0"});
    fs::current_path(old);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

// The report as Linux reads it, converted independently here: CR LF to LF, and every byte but a
// line end or form feed through its CP437 glyph.
std::string linux_form(const std::string& bytes, bool utf8, bool lf) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast matters where char is signed: 0x82 would otherwise be negative and not the code
        // from 0 to 255 that the glyph lookup is meant to get.
        auto c = static_cast<unsigned char>(bytes[i]);
        // Only a CR with an LF right after it is a line end. With lf set that CR is dropped and
        // the LF is copied on the next turn, so 82 0D 0A becomes C3 A9 0A when utf8 is set too. A
        // lone CR is treated as a glyph in UTF-8 and copied unchanged otherwise.
        bool line_end = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (line_end && lf) continue;
        if (!utf8 || line_end || c == '\n' || c == '\f')
            out += static_cast<char>(c);
        else
            platform::append_utf8(out, platform::cp437_to_unicode(c));
    }
    return out;
}

TEST_F(ReportTest, EncodingAndLineEndsConvertTheWritersBytesEverywhere) {
    const std::string console = writer_bytes(reports::ReportOption::technical_with_cost, {0, 1, 2});
    // Without a byte above 0x7F in the report, the UTF-8 cases could pass with accented text never
    // converted, so the test stops here if it is gone.
    ASSERT_NE(console.find("caf\x82"), std::string::npos);  // the fixture's CP437 byte is there
    struct Case {
        std::vector<std::string> options;
        bool utf8, lf;
    };
    const Case cases[] = {
        {{}, false, false},  // not a terminal: the console's bytes
        {{"--encoding", "cp437", "--eol", "crlf"}, false, false},
        {{"--encoding", "utf8"}, true, false},
        {{"--eol", "lf"}, false, true},
        {{"--encoding", "utf8", "--eol", "lf"}, true, true},
    };
    fs::path printer = dir / "printer";
    ::setenv("VIGILOR_LPT1", printer.c_str(), 1);
    for (const auto& c : cases) {
        // One expected text serves all three destinations, since the conversion must not depend on
        // where the report goes.
        const std::string expected = linux_form(console, c.utf8, c.lf);
        for (const std::string& output :
             {std::string("-"), (dir / "out.rpt").string(), std::string("LPT1")}) {
            // Removing the printer file first keeps the bytes of an earlier case from being taken
            // for this one's; on the first turn there is nothing to remove, which is no error.
            fs::remove(printer);
            std::vector<std::string> args = {"--option", "both",     "--entries",
                                             "0-2",      "--output", output};
            args.insert(args.end(), c.options.begin(), c.options.end());
            auto r = report(args);
            ASSERT_EQ(r.status, 0) << r.err;
            std::string got =
                output == "-" ? r.out : read_text(output == "LPT1" ? printer : fs::path(output));
            EXPECT_EQ(got, expected) << ::testing::PrintToString(c.options) << " " << output;
        }
    }
    ::unsetenv("VIGILOR_LPT1");
    // An unknown name for either option is a usage error with status 2, apart from the status 1 of
    // a report that could not be made or delivered.
    EXPECT_EQ(report({"--option", "both", "--entries", "0", "--encoding", "latin1"}).status, 2);
    EXPECT_EQ(report({"--option", "both", "--entries", "0", "--eol", "cr"}).status, 2);
}

TEST_F(ReportTest, ASpoolerRefusalGivesLpsStatusAndFirstErrorLine) {
    vigilor::testing::StandInSpooler lp(
        "cat >/dev/null; echo 'lp: no default destination' >&2; exit 1");
    auto r = report({"--option", "cost", "--entries", "0", "--output", "LPT1"});
    EXPECT_EQ(r.status, 1);
    // The message is built from the destination, the spooler's exit status and the line it wrote
    // to its error stream.
    EXPECT_EQ(r.err, "vigilor-report: LPT1: lp ended with status 1: lp: no default destination\n");
}

}  // namespace
}  // namespace vigilor::cli
