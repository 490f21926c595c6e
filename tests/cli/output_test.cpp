// Where `--output` may write: one table of destinations through every command that takes it.
// A refused destination exits 1 with the reason and leaves everything as it was; an accepted one
// is replaced whole, keeping its mode, and leaves no temporary file beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "costs/cost_file.h"
#include "platform/dos_path.h"
#include "tests/cli/list_fixture.h"
#include "tests/platform/destination_table.h"
#include "tests/platform/temp_dir.h"
#include "tests/reports/report_fixture.h"

namespace vigilor::cli {
namespace {

using namespace cli::testing;
namespace fs = std::filesystem;

class OutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file(history, list_fixture_bytes());
        auto site = reports::testing::make_site();
        write_file(dir / "VIGILOR.CFG",
                   std::vector<std::uint8_t>(site.bytes.begin(), site.bytes.end()));
        write_file(dir / "VIGILOR.CST",
                   costs::encode_cost_records(reports::testing::make_categories().value));
    }
    // The commands that take --output, each with the arguments it needs.
    std::vector<std::vector<std::string>> commands(const std::string& output) {
        std::vector<std::string> base = {"--history", history.string(), "--now", "2026-12-24"};
        auto with = [&](std::vector<std::string> rest) {
            auto args = base;
            args.insert(args.end(), rest.begin(), rest.end());
            args.insert(args.end(), {"--output", output});
            return args;
        };
        return {with({"list", "--format", "json"}), with({"availability"}),
                with({"report", "--option", "both", "--entries", "0-2", "--site",
                      dir.path().string()})};
    }
    std::size_t files_in_dir() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++n;
        return n;
    }
    vigilor::testing::TempDir dir;
    fs::path history = dir / "ABEND.HST";
};

TEST_F(OutputTest, RefusedDestinationsAreLeftAsTheyWere) {
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // an open for writing would wait
    fs::create_symlink(history, dir / "link.hst");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    const struct {
        std::string output;
        std::string reason;
    } cases[] = {
        {history.string(), "is a file the report reads; choose another output"},
        {(dir / "link.hst").string(), "is a file the report reads; choose another output"},
        {(dir / "fifo").string(), "it is not a regular file"},
        {"/dev/null", "it is not a regular file"},
        {(dir / "folder").string(), "it is not a regular file"},
        {(dir / "dangling").string(), "it is a symbolic link to a file that does not exist"},
        {(dir / "missing" / "out.txt").string(), "No such file or directory"},
        // A DOS path goes through the volume mapping, letter case and all.
        {"SYS:\\abend.hst", "is a file the report reads; choose another output"},
        {"NOVOL:\\OUT.TXT", "volume NOVOL: is not mapped (set VIGILOR_VOLUME_NOVOL)"},
    };
    ::setenv("VIGILOR_VOLUME_SYS", dir.path().c_str(), 1);
    std::string history_bytes = read_text(history);
    std::size_t files = files_in_dir();
    for (const auto& c : cases) {
        for (const auto& args : commands(c.output)) {
            auto r = run_cli(args);
            EXPECT_EQ(r.status, 1) << c.output << " " << args[4];
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "vigilor-report: " + c.output + ": " + c.reason + "\n") << args[4];
        }
    }
    ::unsetenv("VIGILOR_VOLUME_SYS");
    EXPECT_EQ(read_text(history), history_bytes);
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_EQ(files_in_dir(), files);  // nothing created, no temporary file left
}

TEST_F(OutputTest, AFileIsReplacedWholeWithItsModeAndOnlyItsBytes) {
    fs::path out = dir / "out.txt";
    fs::create_symlink(out, dir / "out.link");
    std::size_t files = 0;
    for (auto args : commands(out.string())) {
        auto to_stdout = args;
        to_stdout.resize(to_stdout.size() - 2);
        auto expected = run_cli(to_stdout);
        ASSERT_EQ(expected.status, 0) << expected.err;

        write_file(out, std::vector<std::uint8_t>(200000, 'o'));
        ::chmod(out.c_str(), 0640);
        if (!files) files = files_in_dir();
        auto r = run_cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_text(out), expected.out) << args[4];
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);

        // Through a link, the file it names is replaced and the link stays a link.
        write_file(out, {'x'});
        args.back() = (dir / "out.link").string();
        EXPECT_EQ(run_cli(args).status, 0);
        EXPECT_EQ(read_text(out), expected.out);
        EXPECT_TRUE(fs::is_symlink(dir / "out.link"));
        EXPECT_EQ(files_in_dir(), files);
    }
}

TEST_F(OutputTest, TheDeviceOfTheFirstPrinterIsThePrinter) {
    auto report = [&] {
        return run_cli({"--history", history.string(), "--now", "2026-12-24", "report", "--option",
                        "technical", "--entries", "0", "--site", dir.path().string(), "--output",
                        "/dev/null"});
    };
    EXPECT_EQ(report().status, 1);  // a device like any other
    ::setenv("VIGILOR_LPT1", "/dev/null", 1);
    auto r = report();
    ::unsetenv("VIGILOR_LPT1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

// Only report prints: LPT1 in any letter case is a usage error for the other commands, and no
// file of that name is made; ./LPT1 is a file. "-" and /dev/stdout are standard output.
TEST_F(OutputTest, OnlyReportPrintsAndStandardOutputHasTwoNames) {
    const fs::path old = fs::current_path();
    fs::current_path(dir.path());
    const std::vector<std::vector<std::string>> commands = {
        {"list"}, {"availability"}, {"metrics"}};
    for (const auto& command : commands) {
        std::vector<std::string> args = {"--history", history.string(), "--now", "2026-12-24"};
        args.insert(args.end(), command.begin(), command.end());
        auto to = [&](const std::string& output) {
            auto with = args;
            with.insert(with.end(), {"--output", output});
            return run_cli(with);
        };
        const auto expected = to("-");
        ASSERT_EQ(expected.status, 0) << expected.err;
        for (const char* printer : {"LPT1", "lpt1", "Lpt1"}) {
            auto r = to(printer);
            EXPECT_EQ(r.status, 2) << command[0] << " " << printer;
            EXPECT_EQ(r.err.rfind("vigilor-report: --output " + std::string(printer) +
                                      ": only report prints\n",
                                  0),
                      0u)
                << r.err;
            EXPECT_FALSE(fs::exists(dir / printer)) << command[0] << " " << printer;
        }
        auto file = to("./LPT1");
        EXPECT_EQ(file.status, 0) << file.err;
        EXPECT_EQ(read_text(dir / "LPT1"), expected.out) << command[0];
        fs::remove(dir / "LPT1");
        auto standard = to("/dev/stdout");
        EXPECT_EQ(standard.status, 0) << command[0] << ": " << standard.err;
        EXPECT_EQ(standard.out, expected.out) << command[0];
    }
    fs::current_path(old);
}

// A bare format name as --output with no file of that name meant --format: refused before
// anything is written. ./json, or a file that is there, is a file.
TEST_F(OutputTest, AFormatNameAsOutputIsRefused) {
    const fs::path old = fs::current_path();
    fs::current_path(dir.path());
    const struct {
        std::vector<std::string> command;
        const char* word;
    } cases[] = {
        {{"list"}, "json"},         {{"list"}, "jsonl"},        {{"groups"}, "csv"},
        {{"availability"}, "text"}, {{"availability"}, "json"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--history", history.string(), "--now", "2026-12-24"};
        args.insert(args.end(), c.command.begin(), c.command.end());
        auto to = [&](const std::string& output) {
            auto with = args;
            with.insert(with.end(), {"--output", output});
            return run_cli(with);
        };
        const std::string what = c.command[0] + " --output " + c.word;
        auto refused = to(c.word);
        EXPECT_EQ(refused.status, 2) << what;
        EXPECT_EQ(refused.err.rfind("vigilor-report: --output names the file; did you mean "
                                    "--format " +
                                        std::string(c.word) + "?\n",
                                    0),
                  0u)
            << refused.err;
        EXPECT_FALSE(fs::exists(dir / c.word)) << what;
        auto written = to(std::string("./") + c.word);
        EXPECT_EQ(written.status, 0) << what << ": " << written.err;
        EXPECT_TRUE(fs::exists(dir / c.word)) << what;
        auto again = to(c.word);  // now a file of that name is there
        EXPECT_EQ(again.status, 0) << what << ": " << again.err;
        fs::remove(dir / c.word);
    }
    // availability has no jsonl format, so the word names a file.
    auto file = run_cli({"--history", history.string(), "--now", "2026-12-24", "availability",
                         "--output", "jsonl"});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_TRUE(fs::exists(dir / "jsonl"));
    fs::current_path(old);
}

// The table of typed destinations that the console's report destination and the paging path run
// too, here through every command that takes --output. The run's files are the tree's history
// and site files; the help file is looked for where the kit looks, the current directory first.
TEST(OutputDestinations, TheTableOfTypedDestinations) {
    vigilor::testing::DestinationTree tree;
    fs::path old = fs::current_path();
    fs::current_path(tree.site);
    const std::vector<std::vector<std::string>> commands = {
        {"list", "--format", "csv"},
        {"availability", "--now", "2026-12-24"},
        {"metrics", "--now", "2026-12-24"},
        {"report", "--now", "2026-12-24", "--option", "technical", "--entries", "0", "--site",
         tree.site.string()},
    };
    auto cases = vigilor::testing::destination_cases(tree);
    for (auto& c : vigilor::testing::paging_module_cases(tree)) cases.push_back(std::move(c));
    for (const auto& c : cases) {
        vigilor::testing::CaseFiles files(c);
        for (const auto& command : commands) {
            std::vector<std::string> args = {"--history", tree.history.string()};
            args.insert(args.end(), command.begin(), command.end());
            auto expected = run_cli(args);
            ASSERT_EQ(expected.status, 0) << command[0] << ": " << expected.err;
            auto host = platform::resolve_dos_path(c.typed);
            ASSERT_TRUE(host) << c.label;
            std::error_code ec;
            const bool existed = fs::exists(fs::symlink_status(*host, ec));
            const std::string before =
                existed && fs::is_regular_file(*host, ec) ? read_text(*host) : "";
            args.insert(args.end(), {"--output", c.typed});
            auto r = run_cli(args);
            if (c.written) {
                EXPECT_EQ(r.status, 0) << c.label << ", " << command[0] << ": " << r.err;
                EXPECT_EQ(read_text(*host), expected.out) << c.label << ", " << command[0];
                continue;
            }
            EXPECT_EQ(r.status, 1) << c.label << ", " << command[0];
            EXPECT_EQ(r.err.rfind("vigilor-report: " + c.typed + ": ", 0), 0u)
                << c.label << ", " << command[0] << ": " << r.err;
            EXPECT_EQ(fs::exists(fs::symlink_status(*host, ec)), existed) << c.label;
            if (existed && fs::is_regular_file(*host, ec)) {
                EXPECT_EQ(read_text(*host), before) << c.label << ", " << command[0];
            }
        }
    }
    fs::current_path(old);
}

}  // namespace
}  // namespace vigilor::cli
