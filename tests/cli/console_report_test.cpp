// One fixture, both front ends: the report the console writes through its screens (main menu,
// history browser, marks, F3 and the report dialogs) and the one vigilor-report writes for the
// same entries and option are the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "costs/cost_file.h"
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

}  // namespace
}  // namespace vigilor::cli
