#include "paging/paging_setup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "files/console_files.h"
#include "paging/choices.h"
#include "paging/pager_list.h"
#include "paging/paging_form.h"
#include "paging/paging_parameters.h"
#include "platform/file_io.h"
#include "tests/paging/files.h"
#include "tests/platform/temp_dir.h"
#include "tests/siteconfig/screen_fixture.h"

namespace vigilor::paging {
namespace {

using testing::put;
using testing::slurp;
using ui::key_backspace;
using ui::key_delete;
using ui::key_down;
using ui::key_enter;
using ui::key_escape;
using ui::key_insert;
using ui::key_tab;
using vigilor::testing::shows;

const std::string default_path = "SYS:\\VIGILOR\\VGPAGE.INI";

std::function<void(const ui::Screen&)> expect(const std::string& text) {
    return [text](const ui::Screen& s) { EXPECT_TRUE(shows(s, text)); };
}

// What a form that started without a file saves when its fields were left alone.
void expect_initial_values(const PagingParameters& p) {
    EXPECT_EQ(p.com, 1);
    EXPECT_EQ(p.baud, 300);
    EXPECT_EQ(p.data, 7);
    EXPECT_EQ(p.parity, "None");
    EXPECT_EQ(p.stop, 1);
    EXPECT_EQ(p.abends, 2);
    EXPECT_EQ(p.frequency, 5);
    EXPECT_EQ(p.errorlevel, 99);
}

// A SYS volume in a temporary directory, VGPAGE.INI at its usual place, and a kit on the
// scripted backend.
class PagingSetup : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "VIGILOR");
        ::setenv("VIGILOR_VOLUME_SYS", dir.path().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("VIGILOR_VOLUME_SYS");
        platform::clear_injected_failures();
    }

    int run() { return run_paging_setup(rig.kit, default_path); }
    // Enter at the path prompt, an edit of the first field that alters nothing, Escape and Yes
    // to "Save Changes ?": the save fails with its message. `at_form` runs once the form shows.
    void expect_save_refused(const std::function<void(const ui::Screen&)>& at_form = {}) {
        script().key(key_enter);
        if (at_form) script().check(at_form);
        script().key(key_enter).key(key_escape);
        script().key(key_escape).check(expect("Save Changes ?")).key('y');
        script().check(expect("Could Not Save Paging Parameters")).key(key_escape);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(script().keys_left(), 0u);
    }
    ui::ScriptedBackend& script() { return rig.backend; }
    // Enter at the path prompt, then Tab down to the pager list.
    void open_and_go_to_pagers() {
        script().check(expect("Enter Path For VGPAGE.INI File : ")).key(key_enter);
        script().check(expect("Paging Module Parameters"));
        for (int i = 0; i < field_pagers; ++i) script().key(key_tab);
    }
    // The pager form's fields filled in order, then Escape and Yes to "Save Changes ?".
    void fill_pager(const std::string& name, const std::string& number, const std::string& from,
                    const std::string& to) {
        script().check(expect("Pager Information"));
        script().type(name).key(key_enter).type("5550100").key(key_enter);
        script().type(number).key(key_enter).type(from).key(key_enter).type(to).key(key_enter);
        script().key(key_escape).check(expect("Save Changes ?")).key('y');
    }
    // Leaves the pager list and the form, answering `answer` to "Save Changes ?".
    void leave_list_and_form(int answer) {
        script().key(key_escape).key(key_escape).check(expect("Save Changes ?")).key(answer);
    }
    PagingParameters saved() { return load_paging_parameters(ini); }
    std::vector<std::string> saved_names() {
        std::vector<std::string> names;
        for (const PagerEntry& e : saved().pagers) names.push_back(e.pager_name);
        return names;
    }
    void put_pagers(const std::vector<PagerEntry>& pagers) {
        PagingParameters p;
        p.pagers = pagers;
        ASSERT_TRUE(save_paging_parameters(ini, p));
    }

    vigilor::testing::TempDir dir;
    fs::path ini = dir / "VIGILOR" / "VGPAGE.INI";
    vigilor::testing::ScreenRig rig;
};

TEST_F(PagingSetup, AddPagerToANewFileAndSave) {
    open_and_go_to_pagers();
    script().key(key_insert);
    fill_pager("alice smith", "1234", "8:05", "17:30");
    script().check(
        expect(pager_row({"Alice Smith", "5550100", "1234", "08:05", "17:30", "0111110"})));
    leave_list_and_form('y');
    EXPECT_EQ(run(), 0);

    PagingParameters p = saved();
    expect_initial_values(p);
    ASSERT_EQ(p.pagers.size(), 1u);
    EXPECT_EQ(p.pagers[0],
              (PagerEntry{"Alice Smith", "5550100", "1234", "08:05", "17:30", "0111110"}));
    EXPECT_EQ(slurp(ini), paging_file_text(p));
}

TEST_F(PagingSetup, EscapeOrEmptyPathEndsTheRun) {
    script().key(key_escape);
    EXPECT_EQ(run(), 0);
    for (std::size_t i = 0; i < default_path.size(); ++i) script().key(key_backspace);
    script().key(key_enter);
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(fs::exists(ini));
    EXPECT_EQ(script().keys_left(), 0u);
}

TEST_F(PagingSetup, TypedPathServesThatRunOnly) {
    const fs::path other = dir / "OTHER.INI";
    for (std::size_t i = 0; i < default_path.size(); ++i) script().key(key_backspace);
    script().type(other.string()).key(key_enter);
    script().key(key_enter).check(expect("Ports")).key(key_escape);  // marks field 0
    script().key(key_escape).check(expect("Save Changes ?")).key('y');
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fs::exists(other));
    EXPECT_FALSE(fs::exists(ini));

    script().check(expect(default_path)).key(key_escape);
    EXPECT_EQ(run(), 0);
}

TEST_F(PagingSetup, LoadedFileShowsItsValuesAndRowsInFileOrder) {
    PagingParameters p;
    p.com = 3;
    p.baud = 19200;
    p.parity = "SPACE";
    p.init = "ATZ";
    p.pagers = {{"zed", "", "9", "", "", "1"}, {"Bob", "", "8", "", "", ""}};
    ASSERT_TRUE(save_paging_parameters(ini, p));
    put(ini, slurp(ini) + "; a line added by hand\r\n");
    const std::string before = slurp(ini);

    script().key(key_enter).check([](const ui::Screen& s) {
        EXPECT_TRUE(shows(s, "COM3"));
        EXPECT_TRUE(shows(s, "19200 bps"));
        EXPECT_TRUE(shows(s, "Space"));
        EXPECT_TRUE(shows(s, "ATZ"));
        EXPECT_TRUE(shows(s, "300"));  // the file's frequency, not the form's 5
        int zed = vigilor::testing::row_with(s, "zed"), bob = vigilor::testing::row_with(s, "Bob");
        EXPECT_TRUE(zed >= 0 && bob == zed + 1);
    });
    // Only moving between fields asks nothing and leaves the file as it was.
    script().keys({key_down, key_tab, key_tab, key_escape});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(slurp(ini), before);
}

TEST_F(PagingSetup, OpeningAChoiceMarksTheFormAndNoKeepsTheFile) {
    put_pagers({{"Ann", "", "1", "", "", ""}});
    const std::string before = slurp(ini);
    script().key(key_enter).key(key_enter).check(expect("Ports")).key(key_escape);
    script().key(key_escape).check(expect("Save Changes ?")).key('n');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(slurp(ini), before);
}

TEST_F(PagingSetup, EscapeAtTheQuestionKeepsEditing) {
    open_and_go_to_pagers();
    script().key(key_insert);
    fill_pager("Carl", "77", "9:00", "10:00");
    script().key(key_escape).key(key_escape).check(expect("Save Changes ?")).key(key_escape);
    script().check(expect("Carl"));
    script().key(key_escape).check(expect("Save Changes ?")).key('n');
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(fs::exists(ini));  // No discards every pager edit of the run
}

TEST_F(PagingSetup, LoadAndSaveWritesTheModuleLayoutWithoutHandLines) {
    put(ini,
        "; kept by hand\r\n[Modem]\r\nCom=2\r\nbaud=600\r\nparity=ODD\r\n[vgpage]\r\n"
        "alpha=Down; call\r\npagers=3\r\n[Pager #1]\r\nName=One\r\n[Pager #3]\r\nName=Three\r\n"
        "[Extra]\r\nx=1\r\n");
    script().key(key_enter).key(key_enter).key(key_escape);  // open and leave "Ports"
    script().key(key_escape).check(expect("Save Changes ?")).key('y');
    EXPECT_EQ(run(), 0);

    PagingParameters p = saved();
    EXPECT_EQ(p.com, 2);
    EXPECT_EQ(p.baud, 300);      // 600 selected nothing: the first entry stays
    EXPECT_EQ(p.parity, "Odd");  // matched ignoring case, written as shown
    EXPECT_EQ(p.alpha, "Down");
    EXPECT_EQ(p.frequency, 300);  // the read default of a missing key
    EXPECT_EQ(p.pagers.size(), 3u);
    EXPECT_EQ(slurp(ini), paging_file_text(p));
}

TEST_F(PagingSetup, FailedSaveKeepsTheOldFileAndSaysSo) {
    put_pagers({{"Ann", "", "1", "", "", ""}});
    const std::string before = slurp(ini);
    platform::inject_failure(platform::FileOp::write, ENOSPC);
    expect_save_refused();
    EXPECT_EQ(slurp(ini), before);
}

// A file the console cannot read (here a FIFO, and a file whose open fails) opens the form on
// its initial values; saving them must not replace the paging module's file.
TEST_F(PagingSetup, FileThatCannotBeReadIsNeverReplaced) {
    put_pagers({{"Ann", "", "1", "", "", ""}});
    const std::string before = slurp(ini);
    platform::inject_failure(platform::FileOp::open_read, EACCES);
    expect_save_refused();
    EXPECT_EQ(slurp(ini), before);

    // A FIFO is no profile: it is refused at the prompt already, before any edit.
    fs::remove(ini);
    ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
    script().key(key_enter).check(expect("Could Not Save Paging Parameters")).key(key_escape);
    script().check(expect("Enter Path For VGPAGE.INI File : ")).key(key_escape);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(script().keys_left(), 0u);
    EXPECT_TRUE(fs::is_fifo(ini));
}

// A path typed at the prompt that leads to the history or a console file is refused there, with
// the save's message, one that leads to a file that is no profile with a message of its own, and
// the prompt comes back with what was typed; nothing is written.
TEST_F(PagingSetup, APathThatNoProfileMayReplaceIsRefusedAtThePrompt) {
    const fs::path history = dir / "VIGILOR" / "ABEND.HST";
    const fs::path config = dir / "VIGILOR.CFG";
    put(history, std::string(127200, 'h'));
    put(config, std::string(142, 'c'));
    put(dir / "passwd", "root:x:0:0:root:/root:/bin/bash\n");
    put(dir / "report.txt", "ABEND History Listing\r\n\f");
    fs::create_symlink(config, dir / "link.ini");
    files::ConsoleFiles files;
    files.site_config = config;
    constexpr const char* refused = "Could Not Save Paging Parameters";
    constexpr const char* not_profile = "Not A Paging Parameters File";
    const struct {
        std::string typed;
        const char* message;
    } cases[] = {
        {"SYS:\\VIGILOR\\ABEND.HST", refused},
        {"sys:\\vigilor\\abend.hst", refused},
        {config.string(), refused},
        {(dir / "link.ini").string(), refused},
        {(dir / "passwd").string(), not_profile},
        {(dir / "report.txt").string(), not_profile},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < default_path.size(); ++i) script().key(key_backspace);
        script().type(c.typed).key(key_enter);
        script().check([&c](const ui::Screen& s) {
            EXPECT_TRUE(shows(s, c.message)) << c.typed;
            EXPECT_FALSE(shows(s, c.message == refused ? not_profile : refused)) << c.typed;
        });
        script().key(key_escape);
        script().check(expect("Enter Path For VGPAGE.INI File : " + c.typed.substr(0, 30)));
        script().key(key_escape);
        EXPECT_EQ(run_paging_setup(rig.kit, default_path, files), 0) << c.typed;
        EXPECT_EQ(script().keys_left(), 0u) << c.typed;
    }
    EXPECT_EQ(slurp(history), std::string(127200, 'h'));
    EXPECT_EQ(slurp(config), std::string(142, 'c'));
    EXPECT_EQ(slurp(dir / "passwd"), "root:x:0:0:root:/root:/bin/bash\n");
    EXPECT_FALSE(fs::exists(ini));
}

// The history a profile names for the paging module to watch is handed back for the console's
// reports to guard: the one read, and the one saved; an unmapped volume names none.
TEST_F(PagingSetup, TheHistoryTheProfileNamesIsWatched) {
    put(ini, "[Modem]\r\nCom=2\r\n[vgpage]\r\nhistoryFile=SYS:\\DATA\\SRV.HST\r\n");
    std::vector<fs::path> watched;
    script().key(key_enter).key(key_enter).key(key_escape);  // open and leave "Ports"
    script().key(key_escape).check(expect("Save Changes ?")).key('y');
    EXPECT_EQ(run_paging_setup(rig.kit, default_path, {}, &watched), 0);
    EXPECT_EQ(watched, (std::vector<fs::path>{dir / "DATA" / "SRV.HST", dir / "DATA" / "SRV.HST"}));

    watched.clear();
    put(ini, "[Modem]\r\nCom=2\r\n[vgpage]\r\nhistoryFile=NOVOL:\\SRV.HST\r\n");
    script().key(key_enter).key(key_escape);
    EXPECT_EQ(run_paging_setup(rig.kit, default_path, {}, &watched), 0);
    EXPECT_TRUE(watched.empty());
}

// The save looks at the file as it finds it then: a profile replaced by something else while
// the form was open is not written over.
TEST_F(PagingSetup, AFileThatStoppedBeingAProfileWhileEditingIsNotReplaced) {
    put_pagers({{"Ann", "", "1", "", "", ""}});
    const std::string other = "root:x:0:0:root:/root:/bin/bash\n";
    expect_save_refused([&](const ui::Screen&) { put(ini, other); });
    EXPECT_EQ(slurp(ini), other);
}

// A profile beyond the reader's limits says so before the form opens, then shows what was
// read, and a save never replaces it: its pagers past the limit would be lost unseen.
TEST_F(PagingSetup, AProfileNotReadCompletelyIsNeverReplaced) {
    std::string text = "[Modem]\r\nCom=3\r\n";
    for (int i = 0; i < 70000; ++i) text += "[h" + std::to_string(i) + "]\r\n";
    text += "[vgpage]\r\npagers=1\r\n[Pager #1]\r\nName=Ann\r\n";
    put(ini, text);
    script().key(key_enter);
    script().check(expect("This File Was Not Read Completely; It Will Not Be Saved"));
    script().check([](const ui::Screen& s) { EXPECT_FALSE(shows(s, "Paging Module Parameters")); });
    script().key(key_escape);
    script().check(expect("COM3"));
    script().key(key_enter).key(key_escape);
    script().key(key_escape).check(expect("Save Changes ?")).key('y');
    script().check(expect("Could Not Save Paging Parameters")).key(key_escape);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(script().keys_left(), 0u);
    EXPECT_EQ(slurp(ini), text);

    // A profile read to its end opens without the notice.
    put_pagers({{"Ann", "", "1", "", "", ""}});
    script().key(key_enter).check([](const ui::Screen& s) {
        EXPECT_TRUE(shows(s, "Paging Module Parameters"));
        EXPECT_FALSE(shows(s, "Not Read Completely"));
    });
    script().key(key_escape);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(script().keys_left(), 0u);
}

TEST_F(PagingSetup, UnmappedVolumeCannotBeSaved) {
    ::unsetenv("VIGILOR_VOLUME_SYS");
    expect_save_refused();
}

TEST_F(PagingSetup, FormThatCannotBeCreated) {
    rig.kit.inject_alloc_failure(ui::Kit::Alloc::form);
    script().key(key_enter).check(expect("Could Not Create Form")).key(key_escape);
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(fs::exists(ini));
}

TEST_F(PagingSetup, PagerFormThatCannotBeCreatedChangesNothing) {
    put_pagers({{"Ann", "", "1", "", "", ""}});
    open_and_go_to_pagers();
    for (int key : {key_insert, key_enter}) {
        script().check(
            [this](const ui::Screen&) { rig.kit.inject_alloc_failure(ui::Kit::Alloc::form); });
        script().key(key).check(expect("Could Not Create Form")).key(key_escape);
    }
    script().check(expect("Ann"));
    leave_list_and_form('y');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(saved().pagers, (std::vector<PagerEntry>{{"Ann", "", "1", "", "", ""}}));
}

TEST_F(PagingSetup, AddSortsIgnoringCaseDeleteKeepsOrderAndRenumbers) {
    put_pagers({{"zed", "", "1", "", "", ""}, {"Bob", "", "2", "", "", ""}});
    open_and_go_to_pagers();
    script().key(key_insert);
    fill_pager("alice", "3", "8:00", "9:00");  // "Alice": sorted before Bob and zed
    script().check([](const ui::Screen& s) {
        int a = vigilor::testing::row_with(s, "Alice"), b = vigilor::testing::row_with(s, "Bob"),
            z = vigilor::testing::row_with(s, "zed");
        EXPECT_TRUE(a >= 0 && b == a + 1 && z == b + 1);
    });
    // The added row is current: Down goes to Bob, which is deleted.
    script().key(key_down).key(key_delete).check(expect("Delete Pager ?")).key('y');
    leave_list_and_form('y');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(saved_names(), (std::vector<std::string>{"Alice", "zed"}));
    EXPECT_NE(slurp(ini).find("[Pager #2]\r\nName=zed\r\n"), std::string::npos);
}

TEST_F(PagingSetup, DeletingTheOnlyPagerSavesNone) {
    put_pagers({{"Ann", "", "1", "", "", ""}});
    open_and_go_to_pagers();
    script().key(key_delete).check(expect("Delete Pager ?")).key('n');
    script().key(key_delete).check(expect("Delete Pager ?")).key('y');
    leave_list_and_form('y');
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(saved().pagers.empty());
    EXPECT_NE(slurp(ini).find("pagers=0\r\n"), std::string::npos);
}

TEST_F(PagingSetup, ChangeFillsTheFormAndARenameMovesTheRow) {
    put_pagers({{"Bob", "555", "2", "", "17:45", "1000001"}, {"Dave", "", "4", "", "", ""}});
    open_and_go_to_pagers();
    script().key(key_enter).check([](const ui::Screen& s) {
        EXPECT_TRUE(shows(s, "Pager Information"));
        EXPECT_TRUE(shows(s, "Bob"));
        EXPECT_TRUE(shows(s, "00:00"));  // an empty "On" starts at 0:00
        EXPECT_TRUE(shows(s, "17:45"));
        EXPECT_TRUE(shows(s, "Sunday"));  // the first day on call is current
    });
    // A new name: Delete starts the field empty.
    script().key(key_delete).type("zack").key(key_enter);
    script().key(key_escape).check(expect("Save Changes ?")).key('y');
    script().check([](const ui::Screen& s) {
        EXPECT_LT(vigilor::testing::row_with(s, "Dave"), vigilor::testing::row_with(s, "Zack"));
    });
    leave_list_and_form('y');
    EXPECT_EQ(run(), 0);
    PagingParameters p = saved();
    ASSERT_EQ(p.pagers.size(), 2u);
    EXPECT_EQ(p.pagers[1], (PagerEntry{"Zack", "555", "2", "00:00", "17:45", "1000001"}));
}

TEST_F(PagingSetup, LeavingThePagerFormWithNoChangesNothing) {
    put_pagers({{"Bob", "", "2", "", "", ""}});
    const std::string before = slurp(ini);
    open_and_go_to_pagers();
    script().key(key_enter).check(expect("Pager Information"));
    script().type("X").key(key_enter).key(key_escape).check(expect("Save Changes ?")).key('n');
    script().key(key_insert).check(expect("Pager Information")).key(key_escape);  // nothing marked
    script().check(expect("Bob")).key(key_escape).key(key_escape);
    script().check(expect("Save Changes ?")).key('n');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(slurp(ini), before);
}

TEST_F(PagingSetup, EmptyDayListAndTheAvailableDaysPick) {
    open_and_go_to_pagers();
    script().key(key_insert).check(expect("Pager Information"));
    script().type("Eve").key(key_enter);
    for (int i = 0; i < 4; ++i) script().key(key_tab);  // to "Days"
    script().key(key_enter).check(expect("Day Of The Week"));
    for (int i = 0; i < 5; ++i) script().key(key_delete).check(expect("Delete Day ?")).key('y');
    script().key(key_delete);  // nothing left to delete
    // With no day in the list the pick offers all seven, from Sunday.
    script().key(key_insert).check([](const ui::Screen& s) {
        EXPECT_TRUE(shows(s, "Available Days"));
        EXPECT_TRUE(shows(s, "Sunday"));
        EXPECT_TRUE(shows(s, "Saturday"));
    });
    script().key(key_escape);  // chose nothing
    script().key(key_escape);  // close the day pop-up
    script().key(key_escape).check(expect("Save Changes ?")).key('y');
    script().check(expect(pager_row({"Eve", "", "", "08:00", "17:30", "0000000"})));
    leave_list_and_form('y');
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(saved().pagers.size(), 1u);
    EXPECT_EQ(saved().pagers[0].on_call_days, "0000000");
}

TEST_F(PagingSetup, PickedDaysAreAddedAtTheEnd) {
    open_and_go_to_pagers();
    script().key(key_insert).check(expect("Pager Information"));
    for (int i = 0; i < 5; ++i) script().key(key_tab);
    script().key(key_enter).check(expect("Day Of The Week"));
    // Monday to Friday are in the list: the pick holds Sunday and Saturday, in week order.
    script().key(key_insert).check([](const ui::Screen& s) {
        EXPECT_TRUE(shows(s, "Available Days"));
        int sun = vigilor::testing::row_with(s, "Sunday"),
            sat = vigilor::testing::row_with(s, "Saturday");
        EXPECT_TRUE(sun >= 0 && sat == sun + 1);
    });
    script().key(key_down).key(key_enter);    // Saturday
    script().key(key_insert).key(key_enter);  // then Sunday, the only one left
    script().key(key_insert).check(expect("Available Days")).key(key_enter).key(key_escape);
    script().key(key_escape);  // close the day pop-up
    script().key(key_escape).check(expect("Save Changes ?")).key('y');
    leave_list_and_form('y');
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(saved().pagers.size(), 1u);
    EXPECT_EQ(saved().pagers[0].on_call_days, "1111111");
}

// ---- the form without its run ------------------------------------------------------------

class PagingForm : public ::testing::Test {
  protected:
    vigilor::testing::ScreenRig rig;
};

TEST_F(PagingForm, InitialValuesAreWhatAFirstSaveWrites) {
    auto form = build_paging_parameters_form(rig.kit);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->field_count(), paging_field_count);
    EXPECT_EQ(form->choice_text(field_com_port), "COM1");
    EXPECT_EQ(form->choice_text(field_baud_rate), "  300 bps");
    EXPECT_EQ(form->choice_text(field_word_length), "7");
    EXPECT_EQ(form->choice_text(field_parity), "None");
    EXPECT_EQ(form->choice_text(field_stop_bits), "1");
    PagingParameters p = paging_parameters_of(*form);
    expect_initial_values(p);
    EXPECT_TRUE(p.pagers.empty());
}

TEST_F(PagingForm, ValuesThatMatchNoEntryKeepTheChoice) {
    auto form = build_paging_parameters_form(rig.kit);
    ASSERT_TRUE(form);
    form->set_choice(field_baud_rate, 4);
    PagingParameters p;
    p.com = 5;
    p.baud = 600;
    p.data = 8;
    p.parity = "ODD";
    p.stop = 0;
    p.init = std::string(126, 'I');
    p.numeric = std::string(79, 'N');
    p.alpha = std::string(254, 'a');
    fill_paging_form(*form, p);
    EXPECT_EQ(form->choice_text(field_com_port), "COM1");
    EXPECT_EQ(form->choice_text(field_baud_rate), " 9600 bps");
    EXPECT_EQ(form->choice_text(field_word_length), "8");
    EXPECT_EQ(form->choice_text(field_parity), "Odd");
    EXPECT_EQ(form->choice_text(field_stop_bits), "1");
    EXPECT_EQ(form->text(field_modem_init).size(), 50u);
    EXPECT_EQ(form->text(field_numeric).size(), 25u);
    EXPECT_EQ(form->text(field_alpha).size(), 254u);
    EXPECT_EQ(form->changed_count(), 0);
}

TEST_F(PagingForm, PagerEntryFromThePagerForm) {
    auto form = build_pager_form(rig.kit);
    ASSERT_TRUE(form);
    EXPECT_EQ(pager_entry_of(*form),
              (PagerEntry{"", "", "", "08:00", "17:30", "0111110"}));  // a new pager
    form->set_time(field_on_call_from, {8, 5, 42});
    fill_pager_form(*form, PagerEntry{std::string(40, 'n'), "s", "p", "9:5", "", "0000011"});
    PagerEntry e = pager_entry_of(*form);
    EXPECT_EQ(e.pager_name.size(), 25u);
    EXPECT_EQ(e.on_call_from, "09:00");
    EXPECT_EQ(e.on_call_to, "00:00");
    EXPECT_EQ(e.on_call_days, "0000011");
    EXPECT_EQ(form->choice_text(field_days), "Friday");
}

TEST(DayInList, ComparesIgnoringCase) {
    ui::List days;
    days.set_order(ui::List::Order::insertion);
    days.append("Monday");
    days.append("friday");
    EXPECT_EQ(day_in_list(days, "MONDAY"), 1);
    EXPECT_EQ(day_in_list(days, "Friday"), 1);
    EXPECT_EQ(day_in_list(days, "Sunday"), 0);
    EXPECT_EQ(day_in_list(ui::List{}, "Sunday"), 0);
}

}  // namespace
}  // namespace vigilor::paging
