// Usage errors, help and version: the exit status and what reaches each stream.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>

#include "cli/app.h"
#include "cli/calendar.h"
#include "tests/cli/cli_fixture.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::cli {
namespace {

using namespace testing;

// Runs the tool with wrong, helpful or incomplete arguments and checks the exit status and which
// stream gets the text. Most usage errors print one line that says what is wrong and then the
// whole usage, while a bad date prints its single line alone; both exit with 2 and leave standard
// output empty. Help and version do the opposite: status 0, text on standard output and nothing on
// the error stream. The fixture supplies a valid one-entry history, which the error tables put in
// front of their arguments.
std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

class UsageTest : public ::testing::Test {
  protected:
    // A history that exists, so that only the arguments can be at fault.
    void SetUp() override {
        Entry e;
        e.abend_time = 1797999699;
        write_file(history, history_bytes({e}));
    }
    // Declared before history, whose initialiser uses it.
    vigilor::testing::TempDir dir;
    std::filesystem::path history = dir / "ABEND.HST";
};

TEST_F(UsageTest, UsageErrorsExitTwoWithOneLineAndTheUsage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // part of the first line
    };
    const Case cases[] = {
        {{}, "a command is required"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"list", "--format", "xml"}, "xml"},
        {{"availability", "--format", "jsonl"}, "jsonl"},
        {{"list", "--since", "2026-12-02", "--until", "2026-12-01"}, "is after --until"},
        {{"list", "--bogus"}, "--bogus"},
        {{"list", "extra"}, "extra"},
        {{"screen"}, "INDEX"},
        {{"screen", "-1"}, "INDEX: \"-1\" is not an entry index"},
        {{"screen", "2147483648"}, "INDEX"},
        {{"screen", "abc"}, "abc"},
        {{"list", "-n", "-1"}, "--lines: \"-1\" is not a number of entries (0 or more)"},
        {{"info", "--lines", "x"}, "--lines: \"x\" is not a number of entries (0 or more)"},
        {{"groups", "-n", "1.5"}, "--lines: \"1.5\" is not a number of entries (0 or more)"},
        {{"report", "--option", "cost", "-n", "-2"}, "--lines: \"-2\" is not a number"},
        {{"report", "--entries", "0"}, "--option"},
        {{"report", "--option", "all", "--entries", "0"}, "all"},
        {{"report", "--option", "technical"}, "report needs --entries"},
        {{"report", "--option", "cost", "--entries", "0", "--since", "2026-01-01"},
         "--entries cannot be used with --since"},
        {{"report", "--option", "both", "--entries", "3-1"}, "--entries: \"3-1\""},
        {{"report", "--option", "both", "--entries", "0,,1"}, "--entries"},
        {{"report", "--option", "cost", "--entries", "0", "--output", ""}, "--output needs"},
        {{"--now", "2038-01-19T03:14:08", "report", "--option", "cost", "--entries", "0"},
         "the clock of a report"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--history", history.string()});
        auto r = run_cli(args);
        std::string line = first_line(r.err);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args) << r.err;
        EXPECT_EQ(r.out, "") << ::testing::PrintToString(c.args);
        EXPECT_EQ(line.rfind("vigilor-report: ", 0), 0u) << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
        EXPECT_EQ(r.err.substr(line.size() + 1), usage_text) << ::testing::PrintToString(c.args);
    }
}

// A date that is none of the forms is answered in one line that names the option and the
// forms, without the whole usage: the user's mistake is in one word.
TEST_F(UsageTest, ABadDateIsOneLineNamingTheOptionAndTheForms) {
    struct Case {
        std::vector<std::string> args;
        const char* option;
    };
    // The rows cover near misses as well as nonsense: a month 13, a number of days without a unit,
    // a unit that is not known, two spaces before the time, and a word with a capital letter.
    const Case cases[] = {
        {{"list", "--since", "2026-13-01"}, "--since: \"2026-13-01\""},
        {{"list", "--until", "tomorrow"}, "--until: \"tomorrow\""},
        {{"--now", "soon", "list"}, "--now: \"soon\""},
        {{"availability", "--since", "-7"}, "--since: \"-7\""},
        {{"list", "--since", "-7w"}, "--since: \"-7w\""},
        {{"list", "--since", "2026-12-01  10:00"}, "--since"},
        {{"list", "--until", "2026-13"}, "--until: \"2026-13\""},
        {{"report", "--option", "cost", "--since", "Today"}, "--since: \"Today\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--history", history.string()});
        auto r = run_cli(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(std::string("vigilor-report: ") + c.option, 0), 0u) << r.err;
        // The first line end is also the last character, so there is exactly one line and no usage
        // after it.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_NE(r.err.find(std::string("it takes ") + date_forms + "\n"), std::string::npos)
            << r.err;
    }
}

// A date of a form whose value cannot be computed is out of range; one outside the history's
// 32-bit range is taken as its end, as no ABEND lies outside it.
TEST_F(UsageTest, AnUncomputableDateIsOutOfRangeAndAFarOneIsTheRangesEnd) {
    for (const char* command : {"list", "availability", "metrics"}) {
        auto r = run_cli({"--history", history.string(), command, "--since", "-99999999999d"});
        EXPECT_EQ(r.status, 2) << command << r.err;
        EXPECT_EQ(r.err,
                  "vigilor-report: --since: \"-99999999999d\" is out of range: its time "
                  "cannot be computed\n")
            << command;
    }
    auto far = run_cli({"--history", history.string(), "list", "--since", "-10000000d", "--until",
                        "9999-12-31", "--count"});
    EXPECT_EQ(far.status, 0) << far.err;
    EXPECT_EQ(far.out, "1\n");
    auto early = run_cli({"--history", history.string(), "list", "--since", "1800-01-01", "--until",
                          "2100-01", "--count"});
    EXPECT_EQ(early.status, 0) << early.err;
    EXPECT_EQ(early.out, "1\n");
}

TEST_F(UsageTest, AUsageErrorWinsOverAMissingFile) {
    // Both the history and the format are wrong. Status 2 shows that the arguments are judged
    // before the file is opened; a missing history alone makes the report command exit with 1.
    auto r = run_cli({"--history", (dir / "none").string(), "list", "--format", "xml"});
    EXPECT_EQ(r.status, 2);
}

TEST_F(UsageTest, ABadClockInTheEnvironmentIsAUsageError) {
    ::setenv(now_variable, "2026-12-32", 1);
    // No --now is given, so the clock has to come from the variable.
    auto r = run_cli({"--history", history.string(), "availability"});
    ::unsetenv(now_variable);
    EXPECT_EQ(r.status, 2);
    // The message names the variable and not --now, since that is where the user has to look.
    EXPECT_NE(first_line(r.err).find(now_variable), std::string::npos) << r.err;
}

TEST_F(UsageTest, HelpAndVersionGoToStandardOutput) {
    struct Case {
        std::vector<std::string> args;
        const char* contains;
    };
    // No row names a history, and report --help leaves out the --option and entries that a report
    // requires, so help has to be answered before those are checked.
    const Case cases[] = {
        {{"--help"}, "availability"},     {{"-h"}, "screen"},
        {{"list", "--help"}, "--server"}, {{"report", "--help"}, "--entries"},
        {{"screen", "--help"}, "--ansi"}, {{"--version"}, "vigilor-report v5.10"},
    };
    for (const auto& c : cases) {
        auto r = run_cli(c.args);
        EXPECT_EQ(r.status, 0) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find(c.contains), std::string::npos) << r.out;
    }
}

// The usage text names every option each command's --help lists, by its long name or its short
// one, in the command's own lines: an option added to a command and left out of the usage is
// found here.
TEST_F(UsageTest, TheUsageOfEveryCommandNamesEveryOptionItsHelpLists) {
    for (const std::string command :
         {"list", "groups", "report", "availability", "screen", "metrics", "info"}) {
        const std::string usage = usage_text;
        const std::string start = "  vigilor-report " + command + " ";
        const std::size_t from = usage.find(start);
        ASSERT_NE(from, std::string::npos) << command;
        std::size_t to = usage.find("\n  vigilor-report ", from + start.size());
        if (to == std::string::npos) to = usage.size();
        const std::string lines = usage.substr(from, to - from) + " ";
        auto named = [&](const std::string& option) {
            for (std::size_t at = lines.find(option); at != std::string::npos;
                 at = lines.find(option, at + 1)) {
                const char before = at > 0 ? lines[at - 1] : ' ';
                const char after = lines[at + option.size()];
                if ((before == '[' || before == ' ' || before == '(' || before == '|') &&
                    !std::isalnum(static_cast<unsigned char>(after)) && after != '-')
                    return true;
            }
            return false;
        };
        auto help = run_cli({command, "--help"});
        ASSERT_EQ(help.status, 0) << command;
        std::istringstream text(help.out);
        int options = 0;
        for (std::string line; std::getline(text, line);) {
            // "  -n,--lines N ..." or "  --server NAME ...": the names before the first blank.
            if (line.rfind("  -", 0) != 0) continue;
            const std::string names = line.substr(2, line.find(' ', 2) - 2);
            if (names == "-h,--help") continue;
            ++options;
            bool found = false;
            std::istringstream each(names);
            for (std::string name; std::getline(each, name, ',');) found = found || named(name);
            EXPECT_TRUE(found) << command << ": " << names << " is not in\n" << lines;
        }
        EXPECT_GT(options, 0) << command;
    }
}

// -n takes N or nothing, and what each command does without -n differs (every entry, one, the
// report's period): its help line shows "[N]" as the usage and the man page do, never a
// default beside it that reads as what the command does without the option.
TEST_F(UsageTest, TheLinesOptionShowsItsValueAsOptionalAndNoDefault) {
    for (const std::string command : {"list", "groups", "report", "info"}) {
        auto help = run_cli({command, "--help"});
        ASSERT_EQ(help.status, 0) << command;
        const std::size_t at = help.out.find("\n  -n,--lines ");
        ASSERT_NE(at, std::string::npos) << command << ":\n" << help.out;
        const std::string line = help.out.substr(at + 1, help.out.find('\n', at + 1) - at - 1);
        EXPECT_EQ(line.rfind("  -n,--lines [N] ", 0), 0u) << command << ": " << line;
        EXPECT_EQ(line.find('='), std::string::npos) << command << ": " << line;
        EXPECT_NE(line.find("10 if N is left out"), std::string::npos) << command << ": " << line;
    }
}

// The top-level help of --history and --histories names exactly the commands that read several
// histories: each command is run over two files (and over a fleet directory of two servers), and
// one that takes them must be named in the option's help, one that refuses them must not.
TEST_F(UsageTest, TheHistoryOptionsHelpNamesTheCommandsThatTakeSeveral) {
    const auto second = dir / "SECOND.HST";
    write_file(second, history_bytes({Entry{}}));
    for (const char* server : {"FS1", "FS2"}) {
        std::filesystem::create_directories(dir / "fleet" / server / "VIGILOR");
        write_file(dir / "fleet" / server / "VIGILOR" / "ABEND.HST", history_bytes({Entry{}}));
    }
    auto help = run_cli({"--help"});
    ASSERT_EQ(help.status, 0);
    auto help_of = [&](const std::string& option) {
        const std::size_t at = help.out.find("  " + option + " ");
        EXPECT_NE(at, std::string::npos) << option;
        if (at == std::string::npos) return std::string();
        return help.out.substr(at, help.out.find('\n', at) - at) + " ";
    };
    auto names = [](const std::string& text, const std::string& command) {
        for (std::size_t at = text.find(command); at != std::string::npos;
             at = text.find(command, at + 1)) {
            const char before = at > 0 ? text[at - 1] : ' ';
            const char after = text[at + command.size()];
            if (!std::isalnum(static_cast<unsigned char>(before)) &&
                !std::isalnum(static_cast<unsigned char>(after)))
                return true;
        }
        return false;
    };
    struct Case {
        std::vector<std::string> command;
    };
    const Case cases[] = {
        {{"list"}},         {{"groups"}},      {{"report", "--option", "technical"}},
        {{"availability"}}, {{"screen", "0"}}, {{"metrics"}},
        {{"info"}}};
    const std::string dir_arg = (dir / "fleet").string();
    const std::vector<std::vector<std::string>> ways = {
        {"--history", history.string(), "--history", second.string()}, {"--histories", dir_arg}};
    const std::string options[] = {"--history", "--histories"};
    for (const auto& c : cases) {
        for (std::size_t way = 0; way < ways.size(); ++way) {
            std::vector<std::string> args = ways[way];
            args.insert(args.end(), c.command.begin(), c.command.end());
            const bool takes = run_cli(args).status != 2;
            EXPECT_EQ(names(help_of(options[way]), c.command.front()), takes)
                << c.command.front() << (takes ? " takes" : " refuses") << " several with "
                << options[way] << ", and its help says\n"
                << help_of(options[way]);
        }
    }
}

}  // namespace
}  // namespace vigilor::cli
