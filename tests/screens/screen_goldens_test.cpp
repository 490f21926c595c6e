// Whole screens against golden files: the console runs from its main menu on the scripted
// backend over a small site (a history of three ABENDs, one with a saved screen of many colours,
// and the help file of the build), a script of keys takes it to each screen, and the screen's
// every character and attribute is compared with tests/data/screens/<name>.screen. A change of
// one cell anywhere fails the case and names the row.
//
// After a change meant to show, `make screens` rewrites every golden file (it runs this test with
// VIGILOR_UPDATE_SCREENS=1); look at the diff before committing it. A new screen is a row of
// the table below and a `make screens`.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "costs/cost_file.h"
#include "shell/console.h"
#include "siteconfig/site_config.h"
#include "tests/history/history_fixture.h"
#include "tests/platform/temp_dir.h"
#include "tools/demo_site.h"
#include "ui/kit.h"
#include "ui/term/scripted_backend.h"

namespace vigilor::shell {
namespace {

namespace fs = std::filesystem;
using history::AbendRecord;
using history::SavedScreen;
using history::testing::HistoryBytes;
using history::testing::make_record;
using ui::ScriptedBackend;

constexpr std::int32_t march_2_1994_2005 = 762638703;

// A saved screen that uses every attribute byte once and every character byte from 0x01 up,
// with its name on the top row.
SavedScreen colourful_screen() {
    SavedScreen s;
    s.screen_name = "System Console";
    for (std::size_t cell = 0; cell < s.screen_image.size() / 2; ++cell) {
        s.screen_image[cell * 2] = static_cast<std::uint8_t>(1 + cell % 255);
        s.screen_image[cell * 2 + 1] = static_cast<std::uint8_t>(cell % 256);
    }
    const std::string top = "FS1:load monitor";
    for (std::size_t i = 0; i < top.size(); ++i) {
        s.screen_image[i * 2] = static_cast<std::uint8_t>(top[i]);
        s.screen_image[i * 2 + 1] = 0x0F;
    }
    return s;
}

// Three ABENDs an hour apart on two servers, the first with one saved screen.
HistoryBytes site_history() {
    HistoryBytes file;
    const char* servers[] = {"FS1", "ENG_FS2", "FS1"};
    const char* reasons[] = {"Page Fault Processor Exception", "Invalid Opcode",
                             "General Protection Processor Exception"};
    for (int i = 0; i < 3; ++i) {
        AbendRecord r = make_record(reasons[i], i == 0 ? 1 : 0, march_2_1994_2005 + i * 3600);
        r.server_name = servers[i];
        r.exception_number = 13 + i;
        r.error_code = i;
        std::vector<SavedScreen> screens;
        if (i == 0) screens.push_back(colourful_screen());
        file.entry(r, screens);
    }
    return file;
}

// The demo site's configuration and cost categories.
void write_site_files(const fs::path& dir) {
    ASSERT_TRUE(
        siteconfig::save_site_config(dir / siteconfig::site_config_file_name, tools::demo_site()));
    ASSERT_TRUE(costs::store_cost_file(dir / costs::cost_file_name, tools::demo_costs()));
}

// The screen as its golden file holds it: the characters as UTF-8 between bars, the attributes
// one letter a cell with a legend (letters in the order the attributes first appear; two hex
// digits a cell on a screen of more attributes than letters, a saved screen's), and the cursor.
std::string golden_text(const ui::Screen& screen) {
    static constexpr std::string_view letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::ostringstream out;
    out << "text\n";
    for (int r = 0; r < ui::screen_rows; ++r) out << '|' << screen.row_utf8(r) << "|\n";
    std::vector<std::uint8_t> seen;
    for (int r = 0; r < ui::screen_rows; ++r)
        for (std::uint8_t a : screen.row_attrs(r))
            if (std::find(seen.begin(), seen.end(), a) == seen.end()) seen.push_back(a);
    const bool hex = seen.size() > letters.size();
    out << (hex ? "attributes hex\n" : "attributes\n");
    for (int r = 0; r < ui::screen_rows; ++r) {
        out << '|';
        for (std::uint8_t a : screen.row_attrs(r)) {
            char cell[4];
            if (hex)
                std::snprintf(cell, sizeof cell, "%02X", a);
            else
                std::snprintf(cell, sizeof cell, "%c",
                              letters[static_cast<std::size_t>(
                                  std::find(seen.begin(), seen.end(), a) - seen.begin())]);
            out << cell;
        }
        out << "|\n";
    }
    if (!hex) {
        out << "legend";
        for (std::size_t i = 0; i < seen.size(); ++i) {
            char entry[8];
            std::snprintf(entry, sizeof entry, " %c=%02X", letters[i], seen[i]);
            out << entry;
        }
        out << '\n';
    }
    out << "cursor ";
    if (screen.cursor_row < 0)
        out << "hidden\n";
    else
        out << screen.cursor_row << ' ' << screen.cursor_col << '\n';
    return out.str();
}

fs::path golden_path(const std::string& name) {
    return fs::path(VIGILOR_SCREENS_DIR) / (name + ".screen");
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One screen: the keys from the main menu to it; the screen is taken when the console asks for
// the key after the last of them.
struct Case {
    const char* name;
    std::vector<int> keys;
    bool without_site_files = false;  // no VIGILOR.CFG and VIGILOR.CST in the site
};

// Keys of a text typed at a field or prompt.
std::vector<int> typed(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using namespace ui;  // key names in the tables below

const std::vector<int> to_list = {key_enter, key_enter};  // the prompt's offered path
const std::vector<int> marked_list =
    to_list + std::vector<int>{key_f5, key_down, key_down, key_f5, key_up};
const std::vector<int> to_report_viewer =
    to_list + std::vector<int>{key_f3, key_down, key_enter, key_enter} + typed("REPORT.TXT") +
    std::vector<int>{key_enter, key_enter};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"main_menu", {}},
        {"main_menu_second_entry", {key_down}},
        {"main_menu_help", {key_f1}},
        {"help_keys", {key_f1, key_f1}},
        {"exit_question", {key_escape}},
        {"history_prompt", {key_enter}},
        {"history_list", to_list},
        {"history_list_marked", marked_list},
        {"history_list_newest_first_filtered",
         marked_list + std::vector<int>{key_f6, key_f4} + typed("fs1") +
             std::vector<int>{key_enter, key_escape, key_enter}},
        {"filter_form_editing", marked_list + std::vector<int>{key_f4, key_tab} + typed("fault")},
        {"filter_form_save_question", marked_list + std::vector<int>{key_f4} + typed("fs1") +
                                          std::vector<int>{key_enter, key_escape}},
        {"history_groups", to_list + std::vector<int>{key_f9}},
        {"history_groups_without_costs", to_list + std::vector<int>{key_f9}, true},
        {"find_prompt", to_list + std::vector<int>{key_f2}},
        {"message_box",
         to_list + std::vector<int>{key_f2} + typed("no such text") + std::vector<int>{key_enter}},
        {"options_menu", to_list + std::vector<int>{key_enter}},
        {"halt_message", to_list + std::vector<int>{key_enter, key_enter}},
        {"register_window", to_list + std::vector<int>{key_enter, key_down, key_enter}},
        {"screen_list", to_list + std::vector<int>{key_enter, key_down, key_down, key_enter}},
        {"saved_screen",
         to_list + std::vector<int>{key_enter, key_down, key_down, key_enter, key_enter}},
        {"report_options", to_list + std::vector<int>{key_f3}},
        {"report_destination", to_list + std::vector<int>{key_f3, key_down, key_enter}},
        {"report_file_prompt",
         to_list + std::vector<int>{key_f3, key_down, key_enter, key_enter} + typed("REPORT.TXT")},
        {"report_view_question", to_list +
                                     std::vector<int>{key_f3, key_down, key_enter, key_enter} +
                                     typed("REPORT.TXT") + std::vector<int>{key_enter}},
        {"report_viewer", to_report_viewer},
        {"report_viewer_page_down", to_report_viewer + std::vector<int>{key_pgdn}},
        {"cost_categories", {key_down, key_enter}},
        {"cost_category_form", {key_down, key_enter, key_insert}},
        {"business_hours_form", {key_down, key_down, key_enter}},
        {"password_dialogue", {key_down, key_down, key_down, key_enter}},
        {"paging_prompt", {key_down, key_down, key_down, key_down, key_enter}},
    };
    return table;
}

class ScreenGoldens : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        fs::create_directories(site / "SYS" / "VIGILOR");
        site_history().write(site / "SYS" / "VIGILOR" / "ABEND.HST");
        if (!GetParam().without_site_files) write_site_files(site.path());
        old_dir = fs::current_path();
        fs::current_path(site.path());
        ::setenv("VIGILOR_VOLUME_SYS", (site / "SYS").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("VIGILOR_VOLUME_SYS");
        fs::current_path(old_dir);
    }

    // Runs the console through the case's keys and gives the screen shown after them.
    ui::Screen screen_after(const Case& c) {
        ScriptedBackend backend;
        for (int k : c.keys) backend.key(k);
        ui::Screen taken;
        bool took = false;
        backend.check([&](const ui::Screen& s) {
            taken = s;
            took = true;
        });
        backend.keys({key_alt_f10, key_enter});  // the exit question, answered Yes
        {
            ui::Kit kit(backend, console_identity(), VIGILOR_BUILT_HELP);
            try {
                run_console(kit);
            } catch (const ui::ExitRequest&) {
            } catch (const ui::ScriptExhausted&) {
                // A screen that takes any key as its end (a saved screen) took Alt+F10.
            }
        }
        EXPECT_TRUE(took) << c.name << ": the console ended before the screen";
        return taken;
    }

    vigilor::testing::TempDir site;
    fs::path old_dir;
};

TEST_P(ScreenGoldens, MatchesItsGoldenFile) {
    const Case& c = GetParam();
    const std::string shown = golden_text(screen_after(c));
    const fs::path path = golden_path(c.name);
    if (::getenv("VIGILOR_UPDATE_SCREENS")) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << shown;
        return;
    }
    const std::string golden = read_text(path);
    ASSERT_FALSE(golden.empty()) << path << " is missing; see the README's screen goldens";
    if (golden == shown) return;
    // Name the first line that differs, with both versions.
    std::istringstream a(golden), b(shown);
    std::string ga, sb;
    for (int line = 1;; ++line) {
        const bool more_a = static_cast<bool>(std::getline(a, ga));
        const bool more_b = static_cast<bool>(std::getline(b, sb));
        if (!more_a && !more_b) break;
        if (ga != sb || more_a != more_b) {
            ADD_FAILURE() << c.name << ": line " << line << " of " << path << "\n golden: " << ga
                          << "\n shown:  " << sb;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Console, ScreenGoldens, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

// Every golden file belongs to a case: a screen renamed or dropped takes its file along.
TEST(ScreenGoldenFiles, EachFileHasItsCase) {
    for (const auto& entry : fs::directory_iterator(VIGILOR_SCREENS_DIR)) {
        const std::string stem = entry.path().stem().string();
        bool found = false;
        for (const Case& c : cases()) found = found || stem == c.name;
        EXPECT_TRUE(found) << entry.path() << " has no case";
    }
}

}  // namespace
}  // namespace vigilor::shell
