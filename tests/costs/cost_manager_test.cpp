/*
 * Drives the cost category screen with scripted keys and compares the file it leaves behind with
 * the expected records. A test queues its keys and screen checks on the scripted backend first and
 * only then calls run_cost_manager, which returns once those keys have led out of the list. Edits
 * stay in memory; leaving by Escape sorts the records and writes the whole file, changed or not.
 * The result is 0 on success and -1 when the file cannot be opened or saved, while the kit's exit
 * request passes through as an exception and leaves the file alone.
 */
#include "costs/cost_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/platform/drop_root.h"
#include "tests/siteconfig/file_fixture.h"
#include "tests/siteconfig/screen_fixture.h"

namespace vigilor::costs {
namespace {

using testing::expect_shown;
using testing::read_bytes;
using testing::ScreenRig;
using testing::shows;
using testing::TempDir;
using testing::write_bytes;
using ui::key_delete;
using ui::key_down;
using ui::key_enter;
using ui::key_escape;
using ui::key_insert;

// Encodes the records in the order given, without sorting, so a test can lay down a file in the
// wrong order as well as state the exact bytes it expects.
std::vector<std::uint8_t> file_of(const std::vector<CostCategory>& records) {
    return encode_cost_records(records);
}

std::vector<std::string> descriptions(const std::filesystem::path& file) {
    auto loaded = load_cost_file(file);
    std::vector<std::string> out;
    for (const auto& c : loaded.value) out.push_back(c.description());
    return out;
}

// The order of the members matters: cst is built from dir, so dir has to be declared first. The
// fixture does not create VIGILOR.CST; a test that needs existing records writes them before
// run().
class CostManager : public ::testing::Test {
  protected:
    TempDir dir;
    ScreenRig rig;
    std::filesystem::path cst = dir / "VIGILOR.CST";

    int run() { return run_cost_manager(rig.kit, cst); }
    ui::ScriptedBackend& script() { return rig.backend; }
    // Insert, the three fields, Escape and Yes to "Save Changes ?".
    void add(const std::string& description, const std::string& peak,
             const std::string& nonpeak = "") {
        script().key(key_insert).check(expect_shown("Cost Category"));
        script().type(description).key(key_enter).type(peak).key(key_enter);
        // Without a nonpeak amount the third field is never typed in, and the saved record then
        // holds 0.0 for it.
        if (!nonpeak.empty()) script().type(nonpeak).key(key_enter);
        script().key(key_escape).check(expect_shown("Save Changes ?")).key('y');
    }
};

TEST(CostRowText, FormatWidensAndNeverCuts) {
    struct Case {
        CostCategory record;
        std::string row;
    };
    // The description is padded to 30 columns, then come the dollar sign and the amount
    // right-aligned in 10. 1234567.00 fills those 10 exactly; 12345678.00 needs 11 and makes the
    // row longer instead of losing a digit. Both numbers are below 2^24, so a float holds them
    // exactly.
    const Case cases[] = {
        {{"Lost Sales", 1500.0f, 1}, "Lost Sales                    $   1500.00"},
        {{"", 0.0f, 0}, "                              $      0.00"},
        {{"Negative", -12.5f, 0}, "Negative                      $    -12.50"},
        {{"Seven Digits", 1234567.0f, 0}, "Seven Digits                  $1234567.00"},
        {{"Eight Digits", 12345678.0f, 0}, "Eight Digits                  $12345678.00"},
        {{std::string(24, 'X'), 8.65f, 0}, std::string(24, 'X') + "      $      8.65"},
    };
    for (const auto& tc : cases) EXPECT_EQ(cost_row_text(tc.record), tc.row);
    // An amount of 39 digits may only grow the row to the right: the dollar sign stays at column
    // 30.
    EXPECT_EQ(cost_row_text({"Big", 3.4e38f, 0}).find('$'), 30u);
}

TEST_F(CostManager, NoFileShowsAnEmptyListAndWritesAnEmptyFile) {
    script()
        .check([](const ui::Screen& s) {
            EXPECT_TRUE(shows(s, "Available Cost Categories"));
            EXPECT_TRUE(shows(s, "INS-Add    DEL-Remove    ENTER-Modify"));
        })
        .key(key_escape);
    // A missing file counts as an empty list, not as an error, and leaving still saves, so a file
    // of zero bytes appears.
    EXPECT_EQ(run(), 0);
    ASSERT_TRUE(platform::file_exists(cst));
    EXPECT_TRUE(read_bytes(cst).empty());
    EXPECT_EQ(rig.kit.help_stack().size(), 0u) << "help topic 8 popped";
    const std::string key_help = rig.kit.screen().row_text(ui::screen_rows - 1);
    EXPECT_NE(key_help.find("ESC-Exit"), std::string::npos);
    EXPECT_EQ(key_help.find("INS-Add"), std::string::npos) << "key-help line 0 is back";
}

TEST_F(CostManager, AddedCategoriesAreSortedIgnoringCase) {
    // Added in reverse order, so that the order seen on the screen and in the file can only come
    // from sorting. The names are typed in lower case and come back with a capital.
    add("zeta", "8.65", "2");
    script().check(expect_shown("Zeta"));
    add("alpha", "1500");
    script()
        .check([](const ui::Screen& s) {
            const int alpha = testing::row_with(s, "Alpha");
            const int zeta = testing::row_with(s, "Zeta");
            // A negative row would pass the comparison below, so Alpha's presence is settled
            // first.
            ASSERT_GE(alpha, 0);
            EXPECT_LT(alpha, zeta);
        })
        .key(key_escape);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(descriptions(cst), (std::vector<std::string>{"Alpha", "Zeta"}));
    auto loaded = load_cost_file(cst).value;
    EXPECT_EQ(loaded[0].peak_hour_cost(), 1500.0f);
    EXPECT_EQ(loaded[0].nonpeak_hour_cost(), 0.0f);
    // Compared exactly, not within a tolerance: typing, saving and loading have to end at the same
    // float as the literal.
    EXPECT_EQ(loaded[1].peak_hour_cost(), 8.65f);
    EXPECT_EQ(loaded[1].nonpeak_hour_cost(), 2.0f);
    // Two records of 38 bytes and nothing else: the file has no header or trailer.
    EXPECT_EQ(read_bytes(cst).size(), 76u);
}

TEST_F(CostManager, CapitalAtTheStartAndAfterABlank) {
    add("lost sales of the day", "1");
    script().key(key_escape);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(descriptions(cst), std::vector<std::string>{"Lost Sales Of The Day"});
}

TEST_F(CostManager, LeavingTheAddFormAtOnceAddsNothingAndAsksNothing) {
    write_bytes(cst, file_of({{"Alpha", 1, 1}}));
    // Insert opens the form, the first Escape leaves it and the second leaves the list. A question
    // in between would take the second Escape for itself and the run would lack a key to end on.
    script().keys({key_insert, key_escape, key_escape});
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(descriptions(cst), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(script().keys_left(), 0u);
}

TEST_F(CostManager, ModifyReSortsAndNoKeepsTheOldRecord) {
    write_bytes(cst, file_of({{"Alpha", 1, 1}, {"Beta", 2, 2}}));
    // Alpha is highlighted: rename it to Zulu and save; then open Beta (now first) and answer No.
    script().key(key_enter).check(expect_shown("Cost Category"));
    // Typing into the field replaces Alpha instead of adding to it. The costs are not touched, so
    // they must come from the record being modified.
    script().type("zulu").keys({key_enter, key_escape, 'y'});
    script().check([](const ui::Screen& s) {
        EXPECT_LT(testing::row_with(s, "Beta"), testing::row_with(s, "Zulu"));
    });
    // Ctrl+PgUp takes the highlight to the first row, which is Beta now that Zulu has sorted
    // behind it.
    script().keys({ui::key_ctrl_pgup, key_enter}).type("gamma").keys({key_enter, key_escape});
    script().check(expect_shown("Save Changes ?")).key('n');
    script().key(key_escape);
    ASSERT_EQ(run(), 0);
    auto loaded = load_cost_file(cst).value;
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], CostCategory("Beta", 2, 2));
    EXPECT_EQ(loaded[1], CostCategory("Zulu", 1, 1)) << "the costs came over from the old record";
}

TEST_F(CostManager, EscapeOnTheQuestionReturnsToTheFormWithTheEdits) {
    // Escape at the question is neither Yes nor No: the form comes back with Delta still in it.
    // The next Escape asks again, and this time 'y' saves.
    script().key(key_insert).type("delta").keys({key_enter, key_escape});
    script().check(expect_shown("Save Changes ?")).key(key_escape);
    script().check(expect_shown("Delta")).keys({key_escape, 'y', key_escape});
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(descriptions(cst), std::vector<std::string>{"Delta"});
}

TEST_F(CostManager, DeleteAsksAndRemovesOnYes) {
    write_bytes(cst, file_of({{"Alpha", 1, 1}, {"Beta", 2, 2}, {"Gamma", 3, 3}}));
    script().keys({key_down, key_delete}).check(expect_shown("Delete Cost Category ?")).key('n');
    // No left the highlight on Beta, so the second Delete needs no movement before it.
    script().key(key_delete).key(key_enter);  // the cursor starts on Yes
    script().key(key_escape);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(descriptions(cst), (std::vector<std::string>{"Alpha", "Gamma"}));
}

TEST_F(CostManager, DeletingTheOnlyCategoryWritesAnEmptyFile) {
    write_bytes(cst, file_of({{"Alpha", 1, 1}}));
    // The second Delete and the Enter meet an empty list, with no row to remove or open, and the
    // last Escape must still end the run.
    script().keys({key_delete, 'y', key_delete, key_enter, key_escape});
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(read_bytes(cst).empty());
}

TEST_F(CostManager, UnchangedListIsRewrittenSortedAndWhole) {
    // Another tool's order and a damaged tail: leaving writes the sorted whole records.
    auto bytes = file_of({{"beta", 2, 2}, {"Alpha", 1, 1}});
    // One byte after two whole records gives 77 bytes. The incomplete record is dropped on
    // loading, so 76 are written back.
    bytes.push_back(0x42);
    write_bytes(cst, bytes);
    script().check(expect_shown("Alpha")).key(key_escape);
    ASSERT_EQ(run(), 0);
    // The lower-case "beta" stays as it was: capitals are put in while typing, not into records
    // that are loaded.
    EXPECT_EQ(read_bytes(cst), file_of({{"Alpha", 1, 1}, {"beta", 2, 2}}));
}

TEST_F(CostManager, ExtremeAndDamagedAmountsShowAndSurvive) {
    std::vector<std::uint8_t> bytes = file_of({{"Big", 3.4e38f, -3.4e38f}, {"Odd", 0, 0}});
    bytes.insert(bytes.end(), cost_record_size, 0xFF);  // no NUL, and NaN amounts
    // Overwrites the second record, bytes 38 to 75: 24 letters in the description, then 0xFF to
    // the end, which makes both amounts NaN. With the record appended above, the file is 3 * 38 =
    // 114 bytes long.
    for (std::size_t i = 38; i < 76; ++i) bytes[i] = i < 38 + 24 ? 'Q' : 0xFF;
    write_bytes(cst, bytes);
    // Open every row's form and leave it unchanged.
    for (int i = 0; i < 3; ++i) script().keys({key_enter, key_escape, key_down});
    script().key(key_escape);
    ASSERT_EQ(run(), 0);
    auto loaded = load_cost_file(cst).value;
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(read_bytes(cst).size(), 3 * cost_record_size);
    // Big sorts first, so index 0 is known. The NaN amounts are not compared, since a NaN is
    // unequal even to itself.
    EXPECT_EQ(loaded[0].peak_hour_cost(), 3.4e38f);
}

TEST_F(CostManager, AltF10LeavesTheFileAsItWas) {
    const auto old = file_of({{"Alpha", 1, 1}});
    write_bytes(cst, old);
    add("zeta", "5");
    script().key(ui::key_alt_f10).key(key_enter);  // Yes to the kit's exit question
    // Zeta was accepted into the list in memory, but the file is written only on the normal way
    // out, which the exception passes by.
    EXPECT_THROW(run(), ui::ExitRequest);
    EXPECT_EQ(read_bytes(cst), old);
}

TEST_F(CostManager, FileThatCannotBeOpenedIsReportedWithItsErrno) {
    struct Case {
        const char* name;
        // Selects how the case is set up below; the message must show the same number in decimal.
        int error;
        std::string message;
    };
    const Case cases[] = {
        {"read-only", EACCES, "Cannot Open Cost Database (13)"},
        {"injected", EIO, "Cannot Open Cost Database (5)"},
        {"too large", EFBIG, "Cannot Open Cost Database (27)"},
    };
    for (const auto& tc : cases) {
        // A folder and a rig for each case, so that permissions, file size and queued keys do not
        // carry over to the next.
        TempDir d;
        ScreenRig r;
        const auto old = file_of({{"Alpha", 1, 1}});
        write_bytes(d / "VIGILOR.CST", old);
        if (tc.error == EACCES) {
            ASSERT_TRUE(platform::set_read_only(d / "VIGILOR.CST", true));
        } else if (tc.error == EFBIG) {
            // One record more than the limit. Growing the file pads it with zero bytes, and the
            // size alone must be enough to refuse it.
            std::filesystem::resize_file(d / "VIGILOR.CST",
                                         (max_cost_records + 1) * cost_record_size);
        } else {
            platform::inject_failure(platform::FileOp::open_read, tc.error);
        }
        // Taken after the set-up, because the oversized case no longer holds the bytes in `old`.
        const auto before = read_bytes(d / "VIGILOR.CST");
        r.backend
            .check([&](const ui::Screen& s) {
                EXPECT_TRUE(shows(s, tc.message)) << tc.name;
                EXPECT_FALSE(shows(s, "Available Cost Categories")) << tc.name;
            })
            .key(key_escape);
        EXPECT_EQ(run_cost_manager(r.kit, d / "VIGILOR.CST"), -1) << tc.name;
        EXPECT_EQ(read_bytes(d / "VIGILOR.CST"), before) << tc.name;
        EXPECT_EQ(r.kit.list().count(), 0) << "the list below is back";
    }
}

TEST_F(CostManager, FormThatCannotBeCreatedLeavesTheListUnchanged) {
    write_bytes(cst, file_of({{"Alpha", 1, 1}}));
    rig.kit.inject_alloc_failure(ui::Kit::Alloc::form);
    script().key(key_insert).check(expect_shown("Could Not Create Form")).key(key_escape);
    script().key(key_escape);
    // A form that cannot be created is no failure of the whole screen: the message closes, the
    // list goes on and the run still ends with 0.
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(descriptions(cst), std::vector<std::string>{"Alpha"});
}

TEST_F(CostManager, OpeningAndLeavingNeverWritesThroughALinkPlantedByAnotherUser) {
    // Giving the link to another user takes root's rights, so without them the test is skipped.
    VIGILOR_SKIP_UNLESS_ROOT();
    // Another user who may write the site folder points VIGILOR.CST at a file of root's.
    const auto target = dir / "precious";
    // 100 is not a multiple of 38, so a rewrite in whole records could not even keep the size.
    const std::vector<std::uint8_t> precious(100, 'p');
    write_bytes(target, precious);
    std::filesystem::create_symlink("precious", cst);
    // lchown changes the owner of the link itself; chown would follow it and change the target.
    ASSERT_EQ(::lchown(cst.c_str(), 65534, 65534), 0);
    script().key(key_escape);
    script().check(expect_shown("Could Not Create Cost Database (13)")).key(key_escape);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(read_bytes(target), precious);
    // The link must not have been replaced by a regular file either.
    EXPECT_TRUE(std::filesystem::is_symlink(cst));
}

class CostManagerStoreFailure : public ::testing::TestWithParam<testing::SaveFailure> {};

TEST_P(CostManagerStoreFailure, ShowsTheMessageWithErrnoAndKeepsTheOldFile) {
    TempDir dir;
    ScreenRig rig;
    const auto old = file_of({{"Alpha", 1, 1}});
    const bool missing_dir = GetParam() == testing::SaveFailure::missing_directory;
    // With the directory missing there is no old file to preserve, so the comparison at the end is
    // left out too.
    if (!missing_dir) write_bytes(dir / "VIGILOR.CST", old);
    rig.backend.key(key_insert).type("New").keys({key_enter, key_escape, 'y', key_escape});
    rig.backend
        .check(
            [](const ui::Screen& s) { EXPECT_TRUE(shows(s, "Could Not Create Cost Database (")); })
        .key(key_escape);
    int result;
    {
        // The failure is armed for this block only, and `armed` is gone before the file is read
        // back. The run uses armed.target because the path to save to depends on the kind of
        // failure.
        auto armed = testing::arm_save_failure(GetParam(), dir / "VIGILOR.CST");
        result = run_cost_manager(rig.kit, armed.target);
    }
    EXPECT_EQ(result, -1);
    if (!missing_dir) {
        EXPECT_EQ(read_bytes(dir / "VIGILOR.CST"), old);
    }
    EXPECT_EQ(rig.kit.list().count(), 0);
    EXPECT_EQ(rig.backend.keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Failures, CostManagerStoreFailure,
                         ::testing::ValuesIn(testing::all_save_failures()),
                         testing::save_failure_name);

TEST(CostManagerErrno, MessageCarriesTheErrorNumber) {
    TempDir dir;
    ScreenRig rig;
    write_bytes(dir / "VIGILOR.CST", file_of({{"Alpha", 1, 1}}));
    // Loading works and only the save fails, so the list appears first and the message comes after
    // Escape. ENOSPC is 28, which pins the number that the parameterised test leaves open.
    platform::inject_failure(platform::FileOp::write, ENOSPC);
    rig.backend.key(key_escape)
        .check([](const ui::Screen& s) {
            EXPECT_TRUE(shows(s, "Could Not Create Cost Database (28)"));
        })
        .key(key_escape);
    EXPECT_EQ(run_cost_manager(rig.kit, dir / "VIGILOR.CST"), -1);
}

}  // namespace
}  // namespace vigilor::costs
