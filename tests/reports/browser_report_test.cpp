// F3 in the history list, newest first and filtered: the report covers every marked entry,
// the hidden one included, in file order, byte for byte the report of the same marked set;
// within a fault group (F9) as well, and F3 in the group list as the group marked by hand.
#include <gtest/gtest.h>

#include "history/history_browser.h"
#include "reports/console_report.h"
#include "tests/reports/report_fixture.h"
#include "tests/ui/kit_fixture.h"
#include "ui/keys.h"

namespace vigilor::reports {
namespace {

using testing::make_entry;
using testing::write_file;
using ui::testing::screen_shows;

constexpr std::int32_t wednesday = 787968000;  // Wed Dec 21 1994 00:00:00 UTC
constexpr std::int32_t saturday = wednesday + 3 * 86400;

class BrowserReport : public ui::testing::KitTest {
  protected:
    BrowserReport() {
        env.files.site_config = dir / "VIGILOR.CFG";
        env.files.cost_categories = dir / "VIGILOR.CST";
        env.files.unload_password = (dir / "VIGILOR.BIN").string();
        env.files.paging_parameters = (dir / "VGPAGE.INI").string();
        env.clock = [] { return testing::fixed_now; };
        // The entries of the golden technical-only report, which covers the first two.
        write_file(dir / "ABEND.HST",
                   testing::history_bytes({make_entry(wednesday + 10 * 3600, 3725, {"A", "B", "C"}),
                                           make_entry(saturday + 3 * 3600, 0),
                                           make_entry(saturday + 5 * 3600, 9)}));
        const auto site = testing::make_site();
        write_file(env.files.site_config, std::string(site.bytes.begin(), site.bytes.end()));
        session.history_path = (dir / "ABEND.HST").string();
        session.run_report = [this](ui::Kit& k) {
            env.listed_file = session.listed_file;  // as the shell hands it over
            env.listed_changed = &session.listed_changed;
            run_report(k, session.history_path, site_buffer, page_state, env);
        };
    }

    vigilor::testing::TempDir dir;
    ReportEnvironment env;
    siteconfig::SiteConfig site_buffer;
    ReportPageState page_state;
    history::HistorySession session;
};

TEST_F(BrowserReport, MarkedEntriesInFileOrderWhateverIsShownAndHow) {
    const auto out = dir / "report.txt";
    // Newest first: entries 2, 1, 0. Marks on 1 and 0, then a filter from Saturday hides 0.
    backend.keys({ui::key_enter, ui::key_f6, ui::key_home, ui::key_down, ui::key_f5, ui::key_down,
                  ui::key_f5, ui::key_f4, ui::key_tab, ui::key_tab});
    backend.type("1994-12-24").keys({ui::key_enter, ui::key_escape, ui::key_enter});
    backend.check([](const ui::Screen& s) {
        EXPECT_TRUE(
            screen_shows(s, " 2 of 3 entries, 2 marked (1 hidden), newest first, filtered "));
    });
    // F3: technical only, to a disk file, no viewer.
    backend.keys({ui::key_f3, ui::key_enter, ui::key_enter});
    backend.type(out.string()).keys({ui::key_enter, 'N'});
    backend.check([](const ui::Screen& s) {
        EXPECT_TRUE(
            screen_shows(s, " 2 of 3 entries, 2 marked (1 hidden), newest first, filtered "));
    });
    backend.key(ui::key_escape);
    ASSERT_EQ(history::run_history_browser(kit(), session), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
    testing::expect_golden("technical_only", testing::read_file(out));
}

// A marked record rewritten in place between the first and the last listed ones: the report
// writes nothing, and the list says the file changed and reads it again at Ctrl+R.
TEST_F(BrowserReport, AMarkedRecordFoundRewrittenMakesTheListReadAgain) {
    const auto out = dir / "report.txt";
    backend.keys({ui::key_enter, ui::key_down, ui::key_f5});
    backend.check([this](const ui::Screen&) {
        write_file(dir / "ABEND.HST",
                   testing::history_bytes({make_entry(wednesday + 10 * 3600, 3725, {"A", "B", "C"}),
                                           make_entry(saturday + 4 * 3600, 0),
                                           make_entry(saturday + 5 * 3600, 9)}));
    });
    backend.keys({ui::key_f3, ui::key_enter, ui::key_enter});
    backend.type(out.string()).key(ui::key_enter);
    backend.check(
        [](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "History File Has Changed")); });
    backend.key(ui::key_escape);
    backend.check([](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, " 3 entries, 1 marked, history file has changed "));
    });
    backend.key(ui::key_ctrl_r);
    backend.check(
        [](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "History File Has Changed")); });
    backend.key(ui::key_escape);
    backend.check([](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, " 3 entries ")); });
    backend.key(ui::key_escape);
    ASSERT_EQ(history::run_history_browser(kit(), session), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// F3 while the list shows one fault group: the report is byte for byte the one of the same
// marked set marked in the whole list, the mark outside the group included, in file order.
TEST_F(BrowserReport, WithinAGroupTheReportIsTheFileOrderReportOfTheMarkedSet) {
    auto page_fault = make_entry(saturday + 3 * 3600, 0, {}, "ENG_FS2");
    page_fault.record.abend_reason = "Page Fault at 0x0012AB40";
    page_fault.record.running_process = "Server 07";
    page_fault.record.exception_number = 14;
    write_file(dir / "ABEND.HST",
               testing::history_bytes({make_entry(wednesday + 10 * 3600, 3725, {"A", "B", "C"}),
                                       page_fault, make_entry(saturday + 5 * 3600, 9),
                                       make_entry(saturday + 7 * 3600, 60)}));
    const auto grouped = dir / "grouped.txt";
    const auto whole = dir / "whole.txt";
    const auto report_to = [this](const std::filesystem::path& out) {
        backend.keys({ui::key_f3, ui::key_enter, ui::key_enter});
        backend.type(out.string()).keys({ui::key_enter, 'N', ui::key_escape});
    };
    // The page fault marked in the whole list; F9, Enter on the General Protection group (three
    // entries, the first row), then its first and last entry marked.
    backend.keys({ui::key_enter, ui::key_down, ui::key_f5, ui::key_f9, ui::key_enter, ui::key_home,
                  ui::key_f5, ui::key_end, ui::key_f5});
    backend.check([](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, " 3 of 4 entries, 3 marked (1 hidden), group "));
    });
    report_to(grouped);
    ASSERT_EQ(history::run_history_browser(kit(), session), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
    // The same three marked in the whole list, no group.
    backend.keys({ui::key_enter, ui::key_home, ui::key_f5, ui::key_down, ui::key_f5, ui::key_end,
                  ui::key_f5});
    backend.check(
        [](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, " 4 entries, 3 marked ")); });
    report_to(whole);
    ASSERT_EQ(history::run_history_browser(kit(), session), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
    const std::string bytes = testing::read_file(grouped);
    EXPECT_NE(bytes.find("Page Fault at 0x0012AB40"), std::string::npos);
    EXPECT_EQ(bytes, testing::read_file(whole));
}

// F3 in the group list: the report with cost analysis of the highlighted group's entries is
// byte for byte the one of the same entries marked by hand and F3; the user's own mark (the page
// fault) is left as it was.
TEST_F(BrowserReport, F3InTheGroupListIsTheReportOfTheGroupMarkedByHand) {
    auto page_fault = make_entry(saturday + 3 * 3600, 0, {}, "ENG_FS2");
    page_fault.record.abend_reason = "Page Fault at 0x0012AB40";
    page_fault.record.running_process = "Server 07";
    page_fault.record.exception_number = 14;
    write_file(dir / "ABEND.HST",
               testing::history_bytes({make_entry(wednesday + 10 * 3600, 3725, {"A", "B", "C"}),
                                       page_fault, make_entry(saturday + 5 * 3600, 9),
                                       make_entry(wednesday + 18 * 3600, 60)}));
    const auto categories = costs::encode_cost_records(
        std::vector<costs::CostCategory>{costs::CostCategory("Lost Sales", 100.0f, 40.0f),
                                         costs::CostCategory("Help Desk", 20.0f, 7.77f)});
    write_file(env.files.cost_categories, std::string(categories.begin(), categories.end()));
    const auto from_groups = dir / "from_groups.txt";
    const auto by_hand = dir / "by_hand.txt";
    // Technical data with cost analysis (the third option), to a disk file, no viewer.
    const auto report_to = [this](const std::filesystem::path& out) {
        backend.keys({ui::key_f3, ui::key_down, ui::key_down, ui::key_enter, ui::key_enter});
        backend.type(out.string()).keys({ui::key_enter, 'N'});
    };
    // The page fault marked; F9, F3 on the General Protection group (three entries, the first
    // row); back in the group list, Esc.
    backend.keys({ui::key_enter, ui::key_down, ui::key_f5, ui::key_f9});
    report_to(from_groups);
    backend.check(
        [](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, " 2 groups, 4 entries ")); });
    backend.key(ui::key_escape);
    backend.check(
        [](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, " 4 entries, 1 marked ")); });
    // The group's entries (0, 2 and 3) marked by hand instead, F3 the same way.
    backend.keys({ui::key_f7, ui::key_home, ui::key_f5, ui::key_down, ui::key_down, ui::key_f5,
                  ui::key_down, ui::key_f5});
    report_to(by_hand);
    backend.key(ui::key_escape);
    ASSERT_EQ(history::run_history_browser(kit(), session), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
    const std::string bytes = testing::read_file(from_groups);
    EXPECT_NE(bytes.find("Total Abends Logged                    : 3"), std::string::npos);
    EXPECT_NE(bytes.find("Actual Cost Of Peak Downtime"), std::string::npos);
    EXPECT_EQ(bytes.find("Page Fault at 0x0012AB40"), std::string::npos);
    EXPECT_EQ(bytes, testing::read_file(by_hand));
}

// A terminal whose clock runs fast: every reading is a fifth of a second later. It counts the
// frames that showed the busy notice with a figure.
class FastClockBackend : public ui::ScriptedBackend {
  public:
    std::int64_t monotonic_ms() override { return ms_ += 200; }
    void present(const ui::Screen& screen) override {
        ui::ScriptedBackend::present(screen);
        for (int r = 0; r < ui::screen_rows; ++r)
            if (screen.row_text(r).find("Working, Please Wait ... ") != std::string::npos &&
                screen.row_text(r).find('%') != std::string::npos)
                figures.push_back(screen.row_text(r));
    }
    std::vector<std::string> figures;

  private:
    std::int64_t ms_ = 0;
};

TEST_F(BrowserReport, LongWorkShowsHowFarItGot) {
    FastClockBackend fast;
    ui::Kit kit(fast, ui::testing::test_identity(), "NO-SUCH-HELP-FILE.HLP");
    const auto out = dir / "report.txt";
    // The listing walk: three records, the last read 0.4 s after the notice went up.
    fast.keys({ui::key_enter});
    fast.check([&fast](const ui::Screen&) {
        ASSERT_FALSE(fast.figures.empty());
        EXPECT_NE(fast.figures.back().find("Working, Please Wait ... 100%"), std::string::npos)
            << fast.figures.back();
        fast.figures.clear();
    });
    // The report on the first two: the second is read 0.4 s after the notice, 94% of the way
    // to the end of its record.
    fast.keys({ui::key_f5, ui::key_down, ui::key_f5, ui::key_f3, ui::key_enter, ui::key_enter});
    fast.type(out.string()).keys({ui::key_enter, 'N', ui::key_escape});
    ASSERT_EQ(history::run_history_browser(kit, session), 0);
    ASSERT_EQ(fast.figures.size(), 1u);
    EXPECT_NE(fast.figures[0].find("Working, Please Wait ...  94%"), std::string::npos)
        << fast.figures[0];
    testing::expect_golden("technical_only", testing::read_file(out));
}

}  // namespace
}  // namespace vigilor::reports
