// The browser and the views of one ABEND, driven through the scripted backend over hand-made
// history files.
#include <gtest/gtest.h>

#include <filesystem>

#include "history/detail_views.h"
#include "history/history_browser.h"
#include "platform/file_io.h"
#include "tests/history/history_fixture.h"
#include "tests/platform/temp_dir.h"
#include "tests/ui/kit_fixture.h"

namespace vigilor::history {
namespace {

using testing::HistoryBytes;
using testing::make_record;
using testing::make_screen;
using ui::testing::row_of;
using ui::testing::screen_shows;
namespace k = ui;

constexpr std::int32_t march_2_1994_2005 = 762638703;

struct RowSeen {
    std::string text;
    std::int64_t index;
    bool mark;
    bool operator==(const RowSeen&) const = default;
};

class HistoryScreens : public ui::testing::KitTest {
  protected:
    void SetUp() override { session.history_path = (dir / "ABEND.HST").string(); }
    void write(const HistoryBytes& file) { file.write(dir / "ABEND.HST"); }
    // Three entries of 2, 0 and 1 screens, reasons R0, R1, R2, an hour apart.
    void write_three() { write(three()); }
    static HistoryBytes three(const std::string& reason = "R") {
        HistoryBytes file;
        for (int i = 0; i < 3; ++i) {
            AbendRecord r =
                make_record(reason + std::to_string(i), 0, march_2_1994_2005 + i * 3600);
            r.exception_number = 13 + i;
            r.error_code = i;
            std::vector<SavedScreen> screens;
            if (i == 0)
                screens = {make_screen("System Console", 'c'), make_screen("Monitor Screen", 'm')};
            if (i == 2) screens = {make_screen("System Console", 'z')};
            r.screen_count = static_cast<std::int32_t>(screens.size());
            file.entry(r, screens);
        }
        return file;
    }
    // What the browser does on Enter: the views then read this entry's row.
    void select(std::int64_t index) {
        auto reader = HistoryReader::open(session.history_path);
        ASSERT_TRUE(reader.ok());
        ASSERT_TRUE(reader.value.walk_to(index));
        session.selected_index = index;
        session.selected_row = reader.value.current_row();
        session.listed_file = reader.value.identity();
        session.selected_entry.reset();
    }
    // Another file with these bytes renamed over the history, as a restore from a backup does.
    void rename_over(const HistoryBytes& file) {
        file.write(dir / "new.hst");
        std::filesystem::rename(dir / "new.hst", dir / "ABEND.HST");
    }
    void check(std::function<void(const ui::Screen&)> step) { backend.check(std::move(step)); }
    void expect_shows(const std::string& text) {
        check([text](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, text)) << text; });
    }
    void expect_not_shown(const std::string& text) {
        check([text](const ui::Screen& s) { EXPECT_FALSE(screen_shows(s, text)) << text; });
    }
    // What the report command would read of the browser's list.
    void report_records_rows() {
        session.run_report = [this](ui::Kit& kit) {
            std::vector<RowSeen> rows;
            const ui::List& list = kit.list();
            std::string made;
            for (std::size_t i = 0; i < list.entries().size(); ++i) {
                const ui::ListEntry& e = list.entries()[i];
                const auto* row = ui::list_record<EntryRow>(list, e);
                rows.push_back(
                    {std::string(list.stored_text(i, made)), row ? row->index : -1, e.mark});
            }
            reports.push_back(rows);
        };
    }

    vigilor::testing::TempDir dir;
    HistorySession session;
    std::vector<std::vector<RowSeen>> reports;
};

TEST_F(HistoryScreens, PromptEscapeLeavesThePathAndOpensNothing) {
    session.history_path = "SYS:\\VIGILOR\\ABEND.HST";
    backend.keys({'x', k::key_escape});
    EXPECT_EQ(run_history_browser(kit(), session), 0);
    EXPECT_EQ(session.history_path, "SYS:\\VIGILOR\\ABEND.HST");
    EXPECT_EQ(backend.keys_left(), 0u);
}

TEST_F(HistoryScreens, PromptEmptyEnterEmptiesThePath) {
    session.history_path = "ABC";
    backend.keys({k::key_backspace, k::key_backspace, k::key_backspace, k::key_enter});
    EXPECT_EQ(run_history_browser(kit(), session), 0);
    EXPECT_EQ(session.history_path, "");
    EXPECT_EQ(backend.bells(), 0);  // no message
}

TEST_F(HistoryScreens, TypedPathIsCapitalisedAndKeptWhenTheFileCannotBeOpened) {
    session.history_path = "";
    backend.type("x y").key(k::key_enter);
    expect_shows("Cannot Open File");
    backend.key(k::key_escape);
    EXPECT_EQ(run_history_browser(kit(), session), -1);
    EXPECT_EQ(session.history_path, "X_Y");
    EXPECT_EQ(backend.bells(), 1);
}

TEST_F(HistoryScreens, ListsEveryEntryInFileOrderWithItsIndex) {
    write_three();
    report_records_rows();
    backend.key(k::key_enter);
    expect_shows("Recorded ABEND Entries");
    check([](const ui::Screen& s) {
        int r0 = row_of(s, "Wed Mar 02, 1994  08:05:03 PM \xB3 R0");
        int r1 = row_of(s, "Wed Mar 02, 1994  09:05:03 PM \xB3 R1");
        int r2 = row_of(s, "Wed Mar 02, 1994  10:05:03 PM \xB3 R2");
        EXPECT_GE(r0, 0);
        EXPECT_EQ(r1, r0 + 1);
        EXPECT_EQ(r2, r0 + 2);
        EXPECT_EQ(s.row_text(24).substr(2, 74),
                  "F1-Help                     F3-Report   F5-Mark"
                  "                   ESC-Exit");
    });
    backend.keys({k::key_f3, k::key_escape});
    EXPECT_EQ(run_history_browser(kit(), session), 0);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reports[0][i].index, static_cast<std::int64_t>(i));
        EXPECT_EQ(reports[0][i].text.substr(32), "R" + std::to_string(i));
    }
    // The report ran with nothing marked: the highlighted row alone, and no mark afterwards.
    EXPECT_TRUE(reports[0][0].mark);
    EXPECT_FALSE(reports[0][1].mark);
    EXPECT_EQ(backend.shown().row_text(24).substr(2, 7), "F1-Help");
}

TEST_F(HistoryScreens, ReportSeesTheMarksAsTheUserSetThem) {
    write_three();
    report_records_rows();
    backend.keys({k::key_enter, k::key_f5, k::key_down, k::key_down, k::key_f5, k::key_f3,
                  k::key_f7, k::key_f3, k::key_escape});
    run_history_browser(kit(), session);
    ASSERT_EQ(reports.size(), 2u);
    std::vector<bool> marks;
    for (const auto& r : reports[0]) marks.push_back(r.mark);
    EXPECT_EQ(marks, (std::vector<bool>{true, false, true}));
    marks.clear();
    for (const auto& r : reports[1]) marks.push_back(r.mark);
    EXPECT_EQ(marks, (std::vector<bool>{false, false, true}));  // F7 cleared, F3 on row 2
}

TEST_F(HistoryScreens, EmptyFileShowsAnEmptyListWhereEnterAndF3DoNothing) {
    write(HistoryBytes{});
    report_records_rows();
    backend.keys({k::key_enter, k::key_enter, k::key_f3});
    expect_shows("Recorded ABEND Entries");
    expect_not_shown("Available Options");
    backend.key(k::key_escape);
    EXPECT_EQ(run_history_browser(kit(), session), 0);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(backend.bells(), 0);
}

TEST_F(HistoryScreens, OptionsAreSortedAndTheMessageViewerShowsTheHaltText) {
    write_three();
    backend.keys({k::key_enter, k::key_down, k::key_enter});
    check([](const ui::Screen& s) {
        int abend = row_of(s, "View ABEND Message");
        EXPECT_GE(abend, 0);
        EXPECT_EQ(row_of(s, "View Register Contents"), abend + 1);
        EXPECT_EQ(row_of(s, "View Server Screens"), abend + 2);
        EXPECT_TRUE(screen_shows(s, "Available Options"));
        EXPECT_EQ(s.row_text(24).substr(2, 8), "F1-Help ");
    });
    backend.key(k::key_enter);
    expect_shows("ABEND Message");
    expect_shows("System halted Wednesday  March 02, 1994   9:05:03 pm");
    expect_shows("Abend: R1 Processor Exception (Error code 00000001)");
    expect_shows("       OS Version: Novell NetWare v3.12 (250 user) 8/12/93");
    expect_shows("       Running Process: Server 01 Process");
    expect_shows("       Stack: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E ");
    backend.keys({k::key_escape});
    expect_shows("Available Options");
    expect_not_shown("System halted");
    backend.keys({k::key_escape, k::key_escape});
    EXPECT_EQ(run_history_browser(kit(), session), 0);
    EXPECT_EQ(session.selected_index, 1);
    EXPECT_EQ(session.current.abend_reason, "R1");
}

TEST_F(HistoryScreens, EnterWorksOnTheHighlightedEntryWhateverIsMarked) {
    write_three();
    report_records_rows();
    backend.keys({k::key_enter, k::key_f5, k::key_down, k::key_down, k::key_enter});
    expect_shows("Available Options");
    backend.keys({k::key_escape, k::key_f3, k::key_escape});
    run_history_browser(kit(), session);
    EXPECT_EQ(session.selected_index, 2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0][0].mark);  // the user's mark came back after Enter
    EXPECT_FALSE(reports[0][2].mark);
}

TEST_F(HistoryScreens, RegisterWindowShowsTheHighlightedEntryFirstTime) {
    HistoryBytes file;
    file.entry_with_screens("A", 0);
    AbendRecord r = make_record("B");
    r.exception_number = 14;
    r.error_code = 2;
    r.info_flags = -2;
    r.edi = -1;
    r.eflags = 0x246;
    file.entry(r);
    write(file);
    backend.keys({k::key_enter, k::key_down, k::key_enter, k::key_down, k::key_enter});
    expect_shows("Status Registers At Time Of ABEND");
    check([](const ui::Screen& s) {
        int first = row_of(s, "Exception Number     00000014");
        EXPECT_GE(first, 0);
        EXPECT_EQ(row_of(s, "Error Code           00000002"), first + 1);
        EXPECT_EQ(row_of(s, "Info Flags           -0000002"), first + 2);
        EXPECT_EQ(row_of(s, "EDI                  -0000001"), first + 3);
        EXPECT_FALSE(screen_shows(s, "EFLAGS"));  // ten rows visible
    });
    backend.keys({k::key_end});
    expect_shows("EFLAGS               00000582");
    backend.keys({k::key_escape, k::key_escape, k::key_escape});
    EXPECT_EQ(run_history_browser(kit(), session), 0);
}

// Records each discard of waiting keys with the screen presented at that moment.
class DiscardingBackend : public ui::ScriptedBackend {
  public:
    void discard_pending_keys() override { shown_at_discard.push_back(shown()); }
    std::vector<ui::Screen> shown_at_discard;
};

class SavedScreenDisplay : public HistoryScreens {
  protected:
    ui::Kit& start_discarding() {
        kit_ = std::make_unique<ui::Kit>(discarding, ui::testing::test_identity(), "NONE.HLP");
        return *kit_;
    }
    DiscardingBackend discarding;
    std::unique_ptr<ui::Kit> kit_;
};

TEST_F(SavedScreenDisplay, ReplacesTheWholeScreenUntilOneKeyAndTakesTheFirstOfItsName) {
    HistoryBytes file;
    SavedScreen first = make_screen("Console", 'a');
    first.screen_image[0] = 'T';
    first.screen_image[1] = 0x4E;
    first.screen_image[3998] = 'Z';
    first.screen_image[3999] = 0x9F;
    file.entry(make_record("A", 3),
               {make_screen("Monitor", 'm'), first, make_screen("CONSOLE", 'b')});
    write(file);
    ui::Kit& kit = start_discarding();
    select(0);
    const auto before = kit.screen().image();
    discarding.check([&](const ui::Screen& s) {
        // Waiting for the key: every cell is the saved screen's, header and all.
        EXPECT_EQ(s.image(), first.screen_image);
    });
    discarding.key('q');
    EXPECT_EQ(show_saved_screen(kit, session, "console"), 0);
    // Waiting keys go before the saved screen is shown, never after (a key pressed once it is
    // visible must count).
    ASSERT_EQ(discarding.shown_at_discard.size(), 1u);
    EXPECT_NE(discarding.shown_at_discard[0].image(), first.screen_image);
    EXPECT_EQ(kit.screen().image(), before);
    EXPECT_EQ(discarding.shown().row_text(0), kit.screen().row_text(0));
    EXPECT_EQ(discarding.keys_left(), 0u);
}

TEST_F(HistoryScreens, SavedScreenTakesNoKeyWhileTheTerminalIsTooSmallToShowIt) {
    write_three();
    select(0);
    // A terminal shrunk below 80x25 shows its notice instead of the saved screen: a key pressed
    // then must not send the screen away unseen.
    backend.set_too_small(true);
    backend.keys({'x', k::key_enter, k::key_escape});
    check([this](const ui::Screen& s) {
        EXPECT_EQ(s.row_text(5), std::string(80, 'c'));
        backend.set_too_small(false);
    });
    backend.key('q');
    EXPECT_EQ(show_saved_screen(kit(), session, "System Console"), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
}

TEST_F(SavedScreenDisplay, AMissingNameShowsNothing) {
    HistoryBytes file;
    file.entry_with_screens("A", 2);
    write(file);
    ui::Kit& kit = start_discarding();
    select(0);
    EXPECT_EQ(show_saved_screen(kit, session, "Gone"), 0);
    EXPECT_TRUE(discarding.shown_at_discard.empty());
}

TEST_F(HistoryScreens, ScreenListShowsEachNameAndBringsTheListBackAfterAScreen) {
    write_three();
    // Entry 0, "View Server Screens" is the third option.
    backend.keys({k::key_enter, k::key_enter, k::key_down, k::key_down, k::key_enter});
    expect_shows("Available Screens");
    check([](const ui::Screen& s) {
        int console = row_of(s, "System Console");
        EXPECT_GE(console, 0);
        EXPECT_EQ(row_of(s, "Monitor Screen"), console + 1);
    });
    backend.keys({k::key_down, k::key_enter});
    check([](const ui::Screen& s) {
        for (int r = 0; r < 25; ++r) EXPECT_EQ(s.row_text(r), std::string(80, 'm')) << r;
    });
    backend.key(k::key_space);
    expect_shows("Available Screens");
    backend.keys({k::key_escape, k::key_escape, k::key_escape});
    EXPECT_EQ(run_history_browser(kit(), session), 0);
}

TEST_F(HistoryScreens, EntryWithoutScreensGivesAnEmptyScreenList) {
    write_three();
    select(1);
    backend.key(k::key_enter);
    expect_shows("Available Screens");
    backend.key(k::key_escape);
    EXPECT_EQ(run_screen_list(kit(), session), 0);
}

TEST_F(HistoryScreens, ViewsOfAFileGoneSinceTheListWasBuilt) {
    write_three();
    select(2);
    std::filesystem::remove(dir / "ABEND.HST");
    expect_shows("Cannot Open File");
    backend.key(k::key_escape);
    EXPECT_EQ(run_abend_message_viewer(kit(), session), -1);
}

// The list was built from the three-entry file, then the file was replaced or grew. A view
// shows the listed entry's own record, or the message and nothing else: never the record of
// another entry that now stands where the listed one stood.
TEST_F(HistoryScreens, ViewsAfterTheFileChangedUnderTheList) {
    const std::function<int()> views[] = {
        [&] { return run_abend_message_viewer(kit(), session); },
        [&] { return run_register_window(kit(), session); },
        [&] { return run_screen_list(kit(), session); },
        [&] { return show_saved_screen(kit(), session, "System Console"); },
    };
    HistoryBytes shorter;
    shorter.entry_with_screens("Only", 0);
    HistoryBytes reversed;  // the same size, the same records in another order
    {
        auto r2 = make_record("R2", 1), r1 = make_record("R1", 0), r0 = make_record("R0", 2);
        reversed.entry(r2, {make_screen("System Console", 'z')}).entry(r1);
        reversed.entry(r0, {make_screen("System Console", 'c'), make_screen("Monitor Screen")});
    }
    const struct {
        const char* name;
        HistoryBytes file;
        bool by_rename;
    } changed[] = {
        {"cut short", shorter, false},
        {"same size, another record at the offset", three("X"), false},
        {"same size, records moved", reversed, false},
        {"the same bytes in another file renamed over it", three(), true},
    };
    for (const auto& c : changed) {
        SCOPED_TRACE(c.name);
        write_three();
        select(2);
        if (c.by_rename)
            rename_over(c.file);
        else
            write(c.file);
        for (const auto& view : views) {
            session.current = AbendRecord{};
            expect_shows("History File Has Changed");
            backend.key(k::key_escape);
            EXPECT_EQ(view(), -1);
            EXPECT_EQ(backend.keys_left(), 0u);
            EXPECT_EQ(session.current, AbendRecord{});
        }
    }

    // Appends by the server module, and the same bytes written anew, leave the row its record.
    HistoryBytes appended = three();
    appended.entry_with_screens("Appended", 1);
    for (const HistoryBytes& file : {appended, three()}) {
        write_three();
        select(2);
        write(file);
        expect_shows("Abend: R2 Processor Exception (Error code 00000002)");
        backend.key(k::key_escape);
        EXPECT_EQ(views[0](), 0);
        expect_shows("Exception Number     00000015");
        backend.key(k::key_escape);
        EXPECT_EQ(views[1](), 0);
        expect_shows("System Console");
        backend.key(k::key_escape);
        EXPECT_EQ(views[2](), 0);
        check([](const ui::Screen& s) { EXPECT_EQ(s.row_text(12), std::string(80, 'z')); });
        backend.key(k::key_space);
        EXPECT_EQ(views[3](), 0);
        EXPECT_EQ(backend.keys_left(), 0u);
        EXPECT_EQ(session.current.abend_reason, "R2");
    }
}

// The options menu takes the digest of the whole entry, record and screens, when it opens: a
// screen rewritten in place under the open menu gives every view after it "History File Has
// Changed". A menu opened after the rewrite takes the entry as it then reads.
TEST_F(HistoryScreens, AScreenRewrittenUnderTheOpenMenuIsAChangedHistory) {
    write_three();
    HistoryBytes rewritten = three();
    rewritten.bytes[740 + 80 + 2 * 40] = 'Q';  // row 0, column 40 of entry 0's first screen
    backend.keys({k::key_enter, k::key_enter});
    check([&](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, "Available Options"));
        write(rewritten);
    });
    backend.keys({k::key_down, k::key_down, k::key_enter});
    expect_shows("History File Has Changed");
    backend.key(k::key_escape);
    expect_not_shown("Available Screens");
    backend.keys({k::key_up, k::key_up, k::key_enter});
    expect_shows("History File Has Changed");
    backend.key(k::key_escape);
    expect_not_shown("System halted");
    // Out of the menu and in again: the new screen shows.
    backend.keys({k::key_escape, k::key_enter, k::key_down, k::key_down, k::key_enter});
    expect_shows("Available Screens");
    backend.key(k::key_enter);
    check([](const ui::Screen& s) {
        EXPECT_EQ(s.row_text(0), std::string(40, 'c') + "Q" + std::string(39, 'c'));
    });
    backend.keys({k::key_space, k::key_escape, k::key_escape, k::key_escape});
    EXPECT_EQ(run_history_browser(kit(), session), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
}

TEST_F(HistoryScreens, ViewerBufferThatCannotBeHadIsReported) {
    write_three();
    select(0);
    kit().inject_alloc_failure(ui::Kit::Alloc::viewer);
    expect_shows("Unable To Allocate Memory For Viewer");
    backend.key(k::key_escape);
    EXPECT_EQ(run_abend_message_viewer(kit(), session), -1);
    EXPECT_EQ(backend.bells(), 1);
}

// A failed read is not the end of the history: the list shows the entries read before it, after
// the message that they are not all; a view whose record cannot be read opens nothing, and a
// screen list shows the screens read before the failure after the same message.
TEST_F(HistoryScreens, AFailedReadIsNotTheEndOfTheHistory) {
    write_three();
    report_records_rows();
    // The fourth read would have found the end of the file: failing, it finds nothing.
    for (int after = 0; after < 4; ++after) {
        platform::inject_failure(platform::FileOp::read, EIO, after);
        backend.key(k::key_enter);
        expect_shows("History File Could Not Be Read To Its End");
        backend.key(k::key_escape);
        expect_shows("Recorded ABEND Entries");
        backend.keys({k::key_f3, k::key_escape});
        EXPECT_EQ(run_history_browser(kit(), session), 0);
        platform::clear_injected_failures();
        // F3 reports on an empty list do nothing.
        ASSERT_EQ(reports.size(), static_cast<std::size_t>(after));
        if (after > 0) {
            EXPECT_EQ(reports.back().size(), static_cast<std::size_t>(after));
        }
    }
    platform::inject_failure(platform::FileOp::read, EIO, 4);
    backend.keys({k::key_enter, k::key_f3, k::key_escape});
    run_history_browser(kit(), session);
    platform::clear_injected_failures();
    EXPECT_EQ(reports.back().size(), 3u);

    select(0);
    platform::inject_failure(platform::FileOp::read, EIO);
    expect_shows("Cannot Open File");
    backend.key(k::key_escape);
    EXPECT_EQ(run_register_window(kit(), session), -1);
    EXPECT_EQ(backend.keys_left(), 0u);

    // Entry 0's record and first screen come in one read; its second screen fails.
    platform::inject_failure(platform::FileOp::read, EIO, 2);
    expect_shows("History File Could Not Be Read To Its End");
    backend.key(k::key_escape);
    check([](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, "System Console"));
        EXPECT_FALSE(screen_shows(s, "Monitor Screen"));
    });
    backend.key(k::key_escape);
    EXPECT_EQ(run_screen_list(kit(), session), 0);
    platform::inject_failure(platform::FileOp::read, EIO, 2);
    expect_shows("History File Could Not Be Read To Its End");
    backend.key(k::key_escape);
    EXPECT_EQ(show_saved_screen(kit(), session, "Monitor Screen"), -1);
    platform::clear_injected_failures();
    EXPECT_EQ(backend.keys_left(), 0u);
}

TEST_F(HistoryScreens, ARowThatCannotBeHadIsLeftOut) {
    write_three();
    report_records_rows();
    kit().inject_alloc_failure(ui::Kit::Alloc::row);
    backend.keys({k::key_enter, k::key_f3, k::key_escape});
    run_history_browser(kit(), session);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].size(), 2u);
    EXPECT_EQ(reports[0][0].index, 1);
    EXPECT_EQ(reports[0][1].index, 2);
}

// A 16-bit row index would wrap at 32767 and open another entry.
TEST_F(HistoryScreens, EntriesBeyond32767OpenThemselves) {
    constexpr int entries = 32770;
    HistoryBytes file;
    file.bytes.reserve(std::size_t{entries} * 740);
    for (int i = 0; i < entries; ++i) {
        AbendRecord r = make_record("E" + std::to_string(i));
        r.eip = i;
        file.entry(r);
    }
    write(file);
    backend.keys(
        {k::key_enter, k::key_ctrl_pgdn, k::key_enter, k::key_down, k::key_enter, k::key_end});
    expect_shows("EIP                  00032769");
    backend.keys({k::key_escape, k::key_escape, k::key_escape});
    EXPECT_EQ(run_history_browser(kit(), session), 0);
    EXPECT_EQ(session.selected_index, 32769);
    EXPECT_EQ(session.current.abend_reason, "E32769");
}

}  // namespace
}  // namespace vigilor::history
