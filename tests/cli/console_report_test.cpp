// One fixture, both front ends: the report the console writes through its screens (main menu,
// history browser, marks, F3 and the report dialogs) and the one vigilor-report writes for the
// same entries and option are the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "costs/cost_file.h"
#include "platform/cp437.h"
#include "shell/console.h"
#include "tests/cli/list_fixture.h"
#include "tests/platform/temp_dir.h"
#include "tests/reports/report_fixture.h"
#include "ui/keys.h"
#include "ui/kit.h"
#include "ui/term/scripted_backend.h"

namespace vigilor::cli {
namespace {

using namespace cli::testing;
namespace fs = std::filesystem;

constexpr std::int32_t now_seconds = 1797999699;  // 2026-12-23T04:21:39Z
constexpr const char* now_text = "2026-12-23T04:21:39";

// The console's files where it looks for them: the history on the SYS volume, the site files
// in the current directory.
class ConsoleReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "sys" / "VIGILOR");
        fs::create_directory(site);
        write_file(dir / "sys" / "VIGILOR" / "ABEND.HST", list_fixture_bytes());
        auto config = reports::testing::make_site();
        write_file(site / "VIGILOR.CFG",
                   std::vector<std::uint8_t>(config.bytes.begin(), config.bytes.end()));
        write_file(site / "VIGILOR.CST",
                   costs::encode_cost_records(reports::testing::make_categories().value));
        ::setenv("VIGILOR_VOLUME_SYS", (dir / "sys").c_str(), 1);
        old_dir = fs::current_path();
        fs::current_path(site);
    }
    void TearDown() override {
        fs::current_path(old_dir);
        ::unsetenv("VIGILOR_VOLUME_SYS");
    }

    // Through the screens: the first menu entry, the history file's default name, F5 on
    // entries 0 and 2, F3, the option `option_row` rows down, Disk File, the file name, no
    // viewer; then out of the browser and the console.
    std::string console_report(int option_row) {
        ui::ScriptedBackend backend;
        backend.set_now(now_seconds);
        backend.keys({ui::key_enter, ui::key_enter});
        backend.keys({ui::key_f5, ui::key_down, ui::key_down, ui::key_f5, ui::key_f3});
        for (int i = 0; i < option_row; ++i) backend.key(ui::key_down);
        backend.keys({ui::key_enter, ui::key_enter});
        backend.type("CONSOLE.RPT").key(ui::key_enter);
        backend.keys({ui::key_escape, ui::key_escape, ui::key_escape, ui::key_enter});
        {
            ui::Kit kit(backend, shell::console_identity(), "NO-SUCH-HELP-FILE.HLP");
            shell::run_console(kit);
        }
        EXPECT_EQ(backend.keys_left(), 0u);
        return read_text(site / "CONSOLE.RPT");
    }

    vigilor::testing::TempDir dir;
    fs::path site = dir / "site";
    fs::path old_dir;
};

TEST_F(ConsoleReportTest, BothFrontEndsWriteTheSameBytes) {
    struct Case {
        int option_row;
        const char* option;
    };
    const Case cases[] = {{0, "technical"}, {1, "cost"}, {2, "both"}};
    for (const auto& c : cases) {
        std::string console = console_report(c.option_row);
        auto cli = run_cli({"--now", now_text, "report", "--option", c.option, "--entries", "0,2"});
        ASSERT_EQ(cli.status, 0) << c.option << ": " << cli.err;
        EXPECT_FALSE(console.empty()) << c.option;
        EXPECT_EQ(cli.out, console) << c.option;
    }
}

// The sections of info's text for one entry (the entry line, the halt message, the register
// rows, the screen names), each as CP437 lines without its title.
std::vector<std::vector<std::string>> info_sections(const std::string& out) {
    std::vector<std::vector<std::string>> sections(1);
    std::istringstream lines(platform::utf8_to_cp437(out));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) {
            sections.emplace_back();
            std::getline(lines, line);  // the title
            continue;
        }
        sections.back().push_back(line);
    }
    return sections;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The rows of the console's text viewer from the one that starts with `first`: the 70 columns
// of its text area, blanks at the end left out.
std::vector<std::string> viewer_rows(const ui::Screen& s, const std::string& first) {
    std::vector<std::string> rows;
    std::size_t col = std::string::npos;
    for (int r = 0; r < ui::screen_rows; ++r) {
        const std::string row = s.row_text(r);
        if (col == std::string::npos) col = row.find(first);
        if (col != std::string::npos) rows.push_back(trimmed(row.substr(col, 70)));
    }
    return rows;
}

TEST_F(ConsoleReportTest, InfoShowsWhatTheDetailViewsShow) {
    // Entry 1's reason holds CR LF: the viewer breaks the line there and info does the same.
    auto info = run_cli({"info", "--entries", "1"});
    ASSERT_EQ(info.status, 0) << info.err;
    const auto sections = info_sections(info.out);
    ASSERT_EQ(sections.size(), 4u) << info.out;
    const auto& message = sections[1];
    const auto& registers = sections[2];
    ASSERT_LE(message.size(), 14u);  // the viewer's 14 rows show it whole
    auto shown = [](const std::vector<std::string>& lines, std::size_t from, std::size_t count) {
        std::vector<std::string> rows;
        for (std::size_t i = from; i < from + count && i < lines.size(); ++i)
            rows.push_back(trimmed(lines[i].substr(0, 70)));
        return rows;
    };

    ui::ScriptedBackend backend;
    backend.set_now(now_seconds);
    // The browser on the default history, entry 1, its options, the halt message.
    backend.keys({ui::key_enter, ui::key_enter, ui::key_down, ui::key_enter, ui::key_enter});
    backend.check([&](const ui::Screen& s) {
        auto rows = viewer_rows(s, "System halted");
        rows.resize(std::min(rows.size(), message.size()));
        EXPECT_EQ(rows, shown(message, 0, message.size()));
    });
    // The register window, its first ten rows.
    backend.keys({ui::key_escape, ui::key_down, ui::key_enter});
    backend.check([&](const ui::Screen& s) {
        auto rows = viewer_rows(s, "Exception Number");
        for (auto& row : rows) row = trimmed(row.substr(0, 29));
        rows.resize(std::min<std::size_t>(rows.size(), 10));
        EXPECT_EQ(rows, shown(registers, 0, 10));
    });
    backend.keys({ui::key_escape, ui::key_escape, ui::key_escape, ui::key_escape, ui::key_enter});
    {
        ui::Kit kit(backend, shell::console_identity(), "NO-SUCH-HELP-FILE.HLP");
        shell::run_console(kit);
    }
    EXPECT_EQ(backend.keys_left(), 0u);

    // Entry 0's saved screens, in the order of the screen list.
    auto with_screens = run_cli({"info", "--entries", "0"});
    ASSERT_EQ(with_screens.status, 0) << with_screens.err;
    EXPECT_EQ(info_sections(with_screens.out)[3],
              (std::vector<std::string>{"  1  CONSOLE", "  2  MONITOR"}));
    ui::ScriptedBackend screens;
    screens.set_now(now_seconds);
    screens.keys(
        {ui::key_enter, ui::key_enter, ui::key_enter, ui::key_down, ui::key_down, ui::key_enter});
    screens.check([&](const ui::Screen& s) {
        auto rows = viewer_rows(s, "CONSOLE");
        for (auto& row : rows) row = trimmed(row.substr(0, 7));
        rows.resize(std::min<std::size_t>(rows.size(), 2));
        EXPECT_EQ(rows, (std::vector<std::string>{"CONSOLE", "MONITOR"}));
    });
    screens.keys({ui::key_escape, ui::key_escape, ui::key_escape, ui::key_escape, ui::key_enter});
    {
        ui::Kit kit(screens, shell::console_identity(), "NO-SUCH-HELP-FILE.HLP");
        shell::run_console(kit);
    }
    EXPECT_EQ(screens.keys_left(), 0u);
}

}  // namespace
}  // namespace vigilor::cli
