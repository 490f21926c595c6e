// The entries that info, report and screen choose with list's query options, and what info
// writes of them: the detail views as text and as JSON.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "costs/cost_file.h"
#include "platform/file_seam.h"
#include "tests/cli/list_fixture.h"
#include "tests/platform/temp_dir.h"
#include "tests/reports/report_fixture.h"

namespace vigilor::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr std::int32_t t0 = 1797999699;  // 2026-12-23 04:21:39 UTC

Entry entry(const std::string& server, std::int32_t at, const std::string& reason,
            std::vector<std::string> screens = {}) {
    Entry e;
    e.server = server;
    e.abend_time = at;
    e.restore_time = at + 60;
    e.reason = reason;
    // Each screen filled with a letter of its own: a, b, c ...
    for (auto& name : screens)
        e.screens.push_back(filled_screen(std::move(name),
                                          static_cast<std::uint8_t>('a' + e.screens.size()), 0x07));
    return e;
}

class EntryQueryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // File order is not time order, and two ABENDs share the newest time of a.
        write_file(a, history_bytes({entry("FS1", t0, "Page Fault", {"Monitor Screen"}),
                                     entry("FS2", t0 + 2000, "NMI Parity Error"),
                                     entry("FS1", t0 + 1000, "General Protection",
                                           {"System Console", "Monitor Screen", "Monitor"}),
                                     entry("FS1", t0 + 2000, "Invalid Opcode")}));
        write_file(b, history_bytes({entry("FS3", t0 + 3000, "Stack Exception")}));
    }

    CliResult run(const std::vector<std::string>& histories, std::vector<std::string> args) {
        std::vector<std::string> all;
        for (const auto& h : histories) all.insert(all.end(), {"--history", h});
        all.insert(all.end(), args.begin(), args.end());
        return run_cli(all);
    }

    // The entries info writes, as "0 3" for one file and "a1 b0" for several.
    std::string chosen(const std::vector<std::string>& histories, std::vector<std::string> args) {
        args.insert(args.begin(), "info");
        args.insert(args.end(), {"--format", "json"});
        auto r = run(histories, args);
        EXPECT_EQ(r.status, 0) << r.err;
        if (r.status != 0) return "status " + std::to_string(r.status);
        std::string out;
        for (const auto& object : nlohmann::json::parse(r.out)) {
            if (!out.empty()) out += ' ';
            if (object.contains("file"))
                out += object["file"].get<std::string>() == a.string() ? "a" : "b";
            out += std::to_string(object["index"].get<int>());
        }
        return out;
    }

    // The reports' fixture site and categories in a directory of their own, for --site.
    fs::path site_files() {
        fs::path site = dir / "site";
        fs::create_directory(site);
        const auto config = reports::testing::make_site();
        write_file(site / "VIGILOR.CFG",
                   std::vector<std::uint8_t>(config.bytes.begin(), config.bytes.end()));
        write_file(site / "VIGILOR.CST",
                   costs::encode_cost_records(reports::testing::make_categories().value));
        return site;
    }

    vigilor::testing::TempDir dir;
    fs::path a = dir / "a.hst";
    fs::path b = dir / "b.hst";
};

TEST_F(EntryQueryTest, InfoTakesTheNewestEntriesListWouldShow) {
    const std::string until = "2026-12-23T04:46:39";  // t0 + 1500
    struct Case {
        std::vector<std::string> histories;
        std::vector<std::string> args;
        std::string want;
    };
    const std::string A = a.string(), B = b.string();
    const Case cases[] = {
        // The newest; of two at the same time the one the walk met first, as list -n 1.
        {{A}, {}, "1"},
        {{A}, {"--server", "fs1"}, "3"},
        {{A}, {"-g", "^general"}, "2"},
        {{A}, {"-g", "Monitor Screen"}, "status 1"},  // screen names are not searched
        {{A}, {"-U", until}, "2"},
        {{A}, {"--since", "2026-12-23T04:30", "--until", until}, "2"},
        {{A}, {"-n", "2"}, "1 3"},
        {{A}, {"-n"}, "0 1 2 3"},
        {{A}, {"--server", "FS1", "-n", "2"}, "2 3"},
        {{A}, {"--entries", "3,0"}, "0 3"},
        {{A}, {"--entries", "1-2"}, "1 2"},
        {{A, B}, {}, "b0"},
        {{A, B}, {"-n", "3"}, "a1 a3 b0"},
        {{A, B}, {"--server", "FS2"}, "a1"},
    };
    for (const auto& c : cases) {
        std::string got;
        if (c.want.rfind("status", 0) == 0) {
            std::vector<std::string> args = {"info"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            auto r = run(c.histories, args);
            got = "status " + std::to_string(r.status);
            EXPECT_EQ(r.err, "vigilor-report: no entry matches\n");
            EXPECT_EQ(r.out, "");
        } else {
            got = chosen(c.histories, c.args);
        }
        std::string shown;
        for (const auto& arg : c.args) shown += arg + " ";
        EXPECT_EQ(got, c.want) << shown << "(" << c.histories.size() << " files)";
    }
    // A group chooses as list --group does.
    auto listed = run({A}, {"list", "--format", "json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::string id = nlohmann::json::parse(listed.out)[2]["signature"];
    EXPECT_EQ(chosen({A}, {"--group", id.substr(0, 8)}), "2");
}

TEST_F(EntryQueryTest, InfoRefusesWhatChoosesNothingClearly) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // a part of standard error
    };
    const Case cases[] = {
        {{"--entries", "0", "--server", "FS1"}, 2, "--entries cannot be used with --server"},
        {{"--entries", "0", "-S", "today"}, 2, "--entries cannot be used with --since"},
        {{"--entries", "0", "-n", "2"}, 2, "--entries cannot be used with -n"},
        {{"--entries", "2,9"}, 1, ": no entry 9 (the file holds 4)"},
        {{"--entries", "3-"}, 2, "is not a list of entry indexes"},
        {{"--format", "csv"}, 2, "--format"},
        {{"--output", "json"}, 2, "--output names the file; did you mean --format json?"},
        {{"-g", "("}, 2, "-g: \"(\" is no regular expression"},
        {{"--group", "zz"}, 2, "is not a signature id"},
        {{"3"}, 2, "3"},  // options only
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"info"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = run({a.string()}, args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.args[0];
    }
    auto two = run({a.string(), b.string()}, {"info", "--entries", "0"});
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.err.find("--entries takes one history file"), std::string::npos) << two.err;
    // -n 0 asks for nothing and gets it.
    auto none = run({a.string()}, {"info", "-n", "0"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "");
}

TEST_F(EntryQueryTest, ReportTakesTheEntriesTheQueryChooses) {
    const fs::path site = site_files();
    const std::vector<std::string> report = {"report",      "--option", "both",      "--site",
                                             site.string(), "--now",    "2027-01-02"};
    auto with = [&](std::vector<std::string> args) {
        std::vector<std::string> all = report;
        all.insert(all.end(), args.begin(), args.end());
        return run({a.string()}, all);
    };
    struct Case {
        std::vector<std::string> query;
        std::string entries;  // the same report by --entries
    };
    const Case cases[] = {
        {{"--server", "FS1", "-n", "1"}, "3"},
        {{"--server", "FS1"}, "0,2,3"},
        {{"-g", "^general|opcode$"}, "2,3"},
        {{"-n", "2"}, "1,3"},
        {{"-n"}, "0-3"},
        {{"-S", "2026-12-23T04:30", "-n", "1"}, "1"},
    };
    for (const auto& c : cases) {
        auto chosen = with(c.query);
        auto named = with({"--entries", c.entries});
        ASSERT_EQ(named.status, 0) << named.err;
        EXPECT_EQ(chosen.status, 0) << c.query[0] << ": " << chosen.err;
        EXPECT_TRUE(chosen.out == named.out) << c.query[0] << " against --entries " << c.entries;
    }
    // The dates alone are still the report's period.
    auto period = with({"--since", "2026-12-23T04:30", "--until", "2026-12-23T04:45"});
    auto named = with({"--entries", "2"});
    EXPECT_EQ(period.status, 0) << period.err;
    EXPECT_TRUE(period.out == named.out);

    auto both = with({"--entries", "0", "--server", "FS1"});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("--entries cannot be used with --server"), std::string::npos);
    // A report of no entry is refused, -n 0 too (info -n 0 writes nothing and succeeds).
    for (const std::vector<std::string>& query :
         {std::vector<std::string>{"--server", "FS9"}, std::vector<std::string>{"-n", "0"}}) {
        auto none = with(query);
        EXPECT_EQ(none.status, 1) << query[0];
        EXPECT_EQ(none.err, "vigilor-report: no entry matches\n") << query[0];
        EXPECT_EQ(none.out, "") << query[0];
    }
}

TEST_F(EntryQueryTest, ScreenChoosesTheEntryAndTheScreenByAStartOfItsName) {
    // Entry 2's screens: "System Console" (a), "Monitor Screen" (b), "Monitor" (c).
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string shown;  // the letter the screen is filled with, or a part of standard error
    };
    const Case cases[] = {
        {{"2"}, 0, "a"},
        {{"--server", "FS1", "-g", "General"}, 0, "a"},
        {{"-U", "2026-12-23T04:50", "--name", "monitor"}, 0, "c"},  // the whole name first
        {{"2", "--name", "MONITOR"}, 0, "c"},
        {{"2", "--name", "monitor s"}, 0, "b"},
        {{"2", "--name", "sys"}, 0, "a"},
        {{"2", "--name", "Mon"},
         2,
         "--name \"Mon\" names 2 screens of entry 2; give more of the name:\n  Monitor Screen\n"
         "  Monitor\n"},
        {{"2", "--name", "Console"}, 1, "entry 2 has no saved screen named \"Console\""},
        {{"0", "--name", "m"}, 0, "a"},  // the one screen of entry 0
        {{"0", "--name", ""}, 0, "a"},   // every name begins with ""
        {{"2", "--name", ""}, 2, "--name \"\" names 3 screens of entry 2"},
        {{"--server", "FS2", "--name", "m"}, 1, "entry 1 has no saved screen named \"m\""},
        {{"--server", "FS9"}, 1, "no entry matches"},
        {{"2", "--server", "FS1"}, 2, "INDEX cannot be used with --server"},
        {{}, 2, "screen needs INDEX, or query options"},
        {{"2", "--list", "--name", "x"}, 2, "--list cannot be used with --name"},
        {{"2", "--list", "--name", ""}, 2, "--list cannot be used with --name"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"screen"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = run({a.string()}, args);
        std::string shown;
        for (const auto& arg : c.args) shown += arg + " ";
        EXPECT_EQ(r.status, c.status) << shown << r.err;
        if (c.status == 0)
            EXPECT_EQ(r.out.substr(0, 3), c.shown + c.shown + c.shown) << shown;
        else
            EXPECT_NE(r.err.find(c.shown), std::string::npos) << shown << r.err;
    }
    auto names = run({a.string()}, {"screen", "--server", "FS1", "-g", "General", "--list"});
    EXPECT_EQ(names.status, 0) << names.err;
    EXPECT_EQ(names.out, "System Console\nMonitor Screen\nMonitor\n");
}

// The paths of the replacement below, for a signal handler.
std::string replacement_from, replacement_to;
extern "C" void replace_history(int) {
    std::rename(replacement_from.c_str(), replacement_to.c_str());
}

TEST_F(EntryQueryTest, NothingIsShownOfAFilePutInThePlaceOfTheOneQueried) {
    // A file of the same bytes renamed over the history after the query's walk (its first two
    // opens: the check that it can be read, the walk) and before the command reads the chosen
    // entry: it would show the same screen or report, but it is not the file the query read.
    const fs::path site = site_files();
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    const Case cases[] = {
        {{"screen", "--server", "FS1", "-g", "General"},
         "replaced by another file while the run read it"},
        {{"report", "--option", "both", "--site", site.string(), "--server", "FS1", "-n", "1"},
         "changed since the entries were chosen: another file, or another record where a "
         "chosen one stood"},
    };
    for (const auto& c : cases) {
        const fs::path copy = dir / "copy.hst";
        fs::copy_file(a, copy);
        replacement_from = copy.string();
        replacement_to = a.string();
        struct sigaction action {
        }, old{};
        action.sa_handler = replace_history;
        ASSERT_EQ(::sigaction(SIGUSR1, &action, &old), 0);
        platform::inject_signal(platform::FileOp::open_read, SIGUSR1, 2);
        auto r = run({a.string()}, c.args);
        platform::clear_injected_failures();
        ::sigaction(SIGUSR1, &old, nullptr);
        EXPECT_FALSE(fs::exists(copy)) << c.args[0] << ": the file was not replaced";
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.err, "vigilor-report: " + a.string() + ": " + c.reason + "\n") << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
    }
}

// The list tests' file: a reason with CR LF and an escape sequence, entries with and without
// saved screens, and a screen cut off by the end of the file.
TEST(InfoOutput, TextAndJsonMatchTheirGoldenFiles) {
    vigilor::testing::TempDir dir;
    const fs::path history = dir / "ABEND.HST";
    // Entry 0 with registers, info flags and stack bytes that tell every field from the others.
    auto bytes = list_fixture_bytes();
    platform::put_i32(bytes, 692, 0x41);
    for (int k = 0; k < 10; ++k)
        platform::put_i32(bytes, 700 + 4 * static_cast<std::size_t>(k),
                          k == 1 ? -5 : 1000 * (k + 1) + k);
    for (std::size_t i = 0; i < 80; ++i) bytes[604 + i] = static_cast<std::uint8_t>(i * 3);
    write_file(history, bytes);
    for (const char* format : {"text", "json"}) {
        auto r = run_cli(
            {"--history", history.string(), "info", "--entries", "0-2", "--format", format});
        ASSERT_EQ(r.status, 0) << format << ": " << r.err;
        EXPECT_EQ(r.err, "");
        // The file is named as the command line named it.
        std::string out = r.out;
        for (auto at = out.find(history.string()); at != std::string::npos;
             at = out.find(history.string()))
            out.replace(at, history.string().size(), "ABEND.HST");
        expect_golden(out, std::string("info.") + format);
    }
    // The same fields as list's JSON, then the detail views'.
    auto listed = run_cli({"--history", history.string(), "list", "--format", "json"});
    auto info = run_cli({"--history", history.string(), "info", "-n", "3", "--format", "json"});
    ASSERT_EQ(info.status, 0) << info.err;
    const auto rows = nlohmann::ordered_json::parse(listed.out);
    const auto objects = nlohmann::ordered_json::parse(info.out);
    ASSERT_EQ(objects.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto object = objects[i];
        for (const char* extra :
             {"running_process", "os_version", "info_flags", "stack", "registers", "screen_names"})
            object.erase(extra);
        EXPECT_EQ(object, rows[i]) << i;
    }
}

}  // namespace
}  // namespace vigilor::cli
