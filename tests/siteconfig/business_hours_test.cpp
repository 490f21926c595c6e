/*
 * Drives the business hours screen from start to finish with scripted keys and checks what it
 * shows, what it returns and which bytes reach VIGILOR.CFG. Each test queues keys and screen
 * checks first and then runs the form, which plays the queue; the tests then look at the file and
 * at the record passed in. Fields count from 0 to 21, with the day boxes Monday first, while the
 * record stores its days Sunday first. The last tests leave the file out and work on the built
 * form itself: its links, its navigation and its copying to and from a record.
 */
#include "siteconfig/business_hours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "siteconfig/business_hours_form.h"
#include "tests/siteconfig/file_fixture.h"
#include "tests/siteconfig/screen_fixture.h"
#include "ui/form.h"

namespace vigilor::siteconfig {
namespace {

using testing::expect_shown;
using testing::read_bytes;
using testing::ScreenRig;
using testing::shows;
using testing::TempDir;
using testing::write_bytes;
using ui::key_down;
using ui::key_enter;
using ui::key_escape;
using ui::key_up;

// The byte a checked day box puts on the screen. It is cast to char before a search because
// row_text gives a string of char.
constexpr std::uint8_t check_mark = 0xFB;

// The script has to be complete before run(), which returns only when the form has closed. cfg is
// initialised from dir, so it must stay declared after it.
class BusinessHours : public ::testing::Test {
  protected:
    TempDir dir;
    ScreenRig rig;
    SiteConfig buffer;
    std::filesystem::path cfg = dir / "VIGILOR.CFG";

    int run() { return run_business_hours(rig.kit, buffer, cfg); }
    ui::ScriptedBackend& script() { return rig.backend; }
    // Moves from field 0 to field n.
    void go_to_field(int n) {
        // The moves are relative: each Down goes one field on from where the script stands, so n
        // is a field number only when the cursor starts on field 0.
        for (int i = 0; i < n; ++i) script().key(key_down);
    }
    // Works only after an edit, because an unedited form closes on Escape without the question.
    // The check runs before 'y' is handed over, so a missing question is reported here.
    void save_on_leaving() {
        script().keys({key_escape}).check(expect_shown("Save Changes ?")).key('y');
    }
};

// With no file to load, the form shows the record's initial values. Leaving it unedited returns 0
// and must not create the file.
TEST_F(BusinessHours, FirstRunShowsInitialValuesAndLeavesWithoutAFile) {
    script()
        .check([](const ui::Screen& s) {
            EXPECT_TRUE(shows(s, "Vigilor Configuration"));
            EXPECT_TRUE(shows(s, "Company Name"));
            EXPECT_TRUE(shows(s, "16:39"));
            EXPECT_TRUE(shows(s, "16:53"));
            EXPECT_TRUE(shows(s, "16:41"));
            EXPECT_TRUE(shows(s, "Expected Response Time, When Network Personnel Are On-Site"));
            EXPECT_TRUE(shows(s, "Expected Response Time When Network Personnel Are Off-Site"));
            EXPECT_EQ(testing::row_with(s, "16:39:25"), -1) << "seconds are not shown";
            // No day is set at the start, so the mark may not appear in any row.
            for (int r = 0; r < ui::screen_rows; ++r)
                EXPECT_EQ(s.row_text(r).find(static_cast<char>(check_mark)), std::string::npos);
        })
        .key(key_escape);  // nothing changed: no question
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(platform::file_exists(cfg));
}

// Field 4 is Monday in the peak row and belongs to byte 112 + 1 = 113, while field 10 is Sunday,
// the last box, and belongs to byte 112. The on-site row does the same from byte 131: field 13
// goes to 132 and field 19 to 131.
TEST_F(BusinessHours, DayBoxesLandOnSundayFirstBytes) {
    struct Case {
        int field;
        std::size_t offset;
    };
    // Monday-first boxes of both rows against the record's Sunday-first flags.
    const Case cases[] = {{4, 113}, {9, 118}, {10, 112}, {13, 132}, {19, 131}};
    for (const auto& tc : cases) {
        // Each case gets its own directory, rig and record, so no saved file, leftover key or set
        // flag carries over to the next.
        TempDir d;
        ScreenRig r;
        SiteConfig b;
        for (int i = 0; i < tc.field; ++i) r.backend.key(key_down);
        // 'x' marks the box, Enter finishes the field, Escape brings up the save question and 'y'
        // answers it.
        r.backend.keys({'x', key_enter, key_escape, 'y'});
        ASSERT_EQ(run_business_hours(r.kit, b, d / "VIGILOR.CFG"), 0) << "field " << tc.field;
        auto bytes = read_bytes(d / "VIGILOR.CFG");
        ASSERT_EQ(bytes.size(), site_config_size);
        // All fourteen flags are compared, so a box that sets a second day or a day of the other
        // row fails too.
        for (std::size_t off :
             {112u, 113u, 114u, 115u, 116u, 117u, 118u, 131u, 132u, 133u, 134u, 135u, 136u, 137u})
            EXPECT_EQ(bytes[off], off == tc.offset ? 1 : 0)
                << "field " << tc.field << ", byte " << off;
        // The initial times keep their seconds, the integers their start values.
        EXPECT_EQ(b.peak_start(), (TimeOfDay{16, 39, 25}));
        EXPECT_EQ(b.peak_end(), (TimeOfDay{16, 53, 31}));
        EXPECT_EQ(b.onsite_start(), (TimeOfDay{16, 41, 16}));
        EXPECT_EQ(b.onsite_end(), (TimeOfDay{16, 41, 42}));
        EXPECT_EQ(b.onsite_response_minutes(), 0);
        EXPECT_EQ(b.offsite_response_hours(), 2);
        // After a save the caller's record and the file must hold the same 142 bytes.
        EXPECT_EQ(std::vector<std::uint8_t>(b.bytes.begin(), b.bytes.end()), bytes);
    }
}

TEST_F(BusinessHours, BlankOnABoxChangesNothing) {
    go_to_field(10);
    script().keys({' ', key_enter});
    save_on_leaving();  // the box was edited, so the form asks
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(read_bytes(cfg)[112], 0);
}

// Enter on two fields leaves their text as it was but still counts as editing, so the question
// comes. Answering 'n' is a normal way out with result 0.
TEST_F(BusinessHours, EditWithoutChangeAsksAndNoWritesNothing) {
    script()
        .keys({key_enter, key_enter, key_escape})
        .check(expect_shown("Save Changes ?"))
        .key('n');
    ASSERT_EQ(run(), 0);
    EXPECT_FALSE(platform::file_exists(cfg));
}

TEST_F(BusinessHours, EscapeOnTheQuestionKeepsTheEdits) {
    script().type("Acme").keys({key_enter, key_escape}).check(expect_shown("Save Changes ?"));
    // This Escape answers the question, not the form. The form must come back with the typed name,
    // and a second Escape must ask again.
    script().key(key_escape).check(expect_shown("Acme"));
    save_on_leaving();
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(buffer.company_name(), "Acme");
}

TEST_F(BusinessHours, FullNameKeepsItsNulAndForeignBytesSurvive) {
    std::vector<std::uint8_t> old(site_config_size, 0);
    // Bytes 26 to 49 belong to the company name's 50 bytes but lie past the 25 characters and NUL
    // the form writes. The pattern differs from byte to byte, starting with 0xAA at 26, so shifted
    // or cleared bytes show up.
    for (std::size_t i = 26; i < 50; ++i) old[i] = static_cast<std::uint8_t>(0xA0 + i % 16);
    // Byte 80 is the administrator name's counterpart, since the form's part of that name ends at
    // byte 75.
    old[80] = 'Q';
    old[104] = 59;  // peak start seconds from another tool
    write_bytes(cfg, old);
    script().type(std::string(25, 'W')).key(key_enter);
    go_to_field(1);  // Enter moved to field 1: go on to field 2, the peak start
    // The time is typed as four digits without a colon and is read as 08:15.
    script().type("0815").key(key_enter);
    save_on_leaving();
    ASSERT_EQ(run(), 0);
    auto bytes = read_bytes(cfg);
    ASSERT_EQ(bytes.size(), site_config_size);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 25), std::string(25, 'W'));
    EXPECT_EQ(bytes[25], 0);
    for (std::size_t i = 26; i < 50; ++i) EXPECT_EQ(bytes[i], old[i]) << "byte " << i;
    EXPECT_EQ(bytes[80], 'Q');
    // The 59 comes from the loaded file. The initial value's 25 or a 0 would mean that the form
    // rebuilt the time from the visible digits.
    EXPECT_EQ(buffer.peak_start(), (TimeOfDay{8, 15, 59})) << "typing a time keeps the seconds";
}

TEST_F(BusinessHours, LoadedRecordFillsTheForm) {
    SiteConfig rec;
    rec.set_company_name("Northwind");
    rec.set_administrator_name("Dana");
    rec.set_peak_start({9, 5, 0});
    rec.set_peak_day(sunday, 1);
    // A negative number and a five-digit one check that the sign and the full width of these
    // 16-bit values reach the screen.
    rec.set_onsite_response_minutes(-12);
    rec.set_offsite_response_hours(31000);
    write_bytes(cfg, std::vector<std::uint8_t>(rec.bytes.begin(), rec.bytes.end()));
    script()
        .check([](const ui::Screen& s) {
            EXPECT_TRUE(shows(s, "Northwind"));
            EXPECT_TRUE(shows(s, "Dana"));
            EXPECT_TRUE(shows(s, "09:05"));
            EXPECT_TRUE(shows(s, "-12"));
            EXPECT_TRUE(shows(s, "31000"));
            const int sunday_row = testing::row_with(s, "Saturday");  // the first "Sunday" row
            // Keeps row_text from being asked for row -1. A failed ASSERT leaves only this lambda,
            // so the rest of the script still runs.
            ASSERT_GE(sunday_row, 0);
            EXPECT_NE(s.row_text(sunday_row).find(static_cast<char>(check_mark)),
                      std::string::npos);
        })
        .key(key_escape);  // nothing marked changed: closes without asking, writes nothing
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(buffer.company_name(), "Northwind");
    EXPECT_EQ(read_bytes(cfg), std::vector<std::uint8_t>(rec.bytes.begin(), rec.bytes.end()));
}

// The only key is the Escape that closes the message. With no keys left and a result of -1, the
// call must have ended there without going on to the form.
TEST_F(BusinessHours, ReadOnlyFileIsNotOpenedAndTheFormNotShown) {
    write_bytes(cfg, std::vector<std::uint8_t>(site_config_size, 0));
    ASSERT_TRUE(platform::set_read_only(cfg, true));
    script()
        .check([](const ui::Screen& s) {
            EXPECT_TRUE(shows(s, "Cannot Open Configuration File"));
            EXPECT_TRUE(shows(s, "<<< INFORM >>>"));
            EXPECT_FALSE(shows(s, "Company Name"));
        })
        .key(key_escape);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(script().keys_left(), 0u);
}

// No name here has a NUL and the times lie outside the clock's range. Showing the record and
// stepping through it must not fail, and saving must still leave the bytes past the form's part of
// the company name alone.
TEST_F(BusinessHours, DamagedTimesAndFlagsShowAndSaveSafely) {
    std::vector<std::uint8_t> bytes(site_config_size, 0xFF);
    for (std::size_t off : {100u, 106u, 119u, 125u}) bytes[off] = 0x7F;  // hours of 32767
    bytes[102] = 0x00, bytes[103] = 0x80;                                // a minute of -32768
    write_bytes(cfg, bytes);
    // Walk every field once without editing, then edit the company name and save.
    for (int i = 0; i < 21; ++i) script().key(key_down);
    // As many Ups as Downs bring the cursor back to field 0, so "Fixed" goes into the company
    // name.
    for (int i = 0; i < 21; ++i) script().key(key_up);
    script().type("Fixed").key(key_enter);
    save_on_leaving();
    ASSERT_EQ(run(), 0);
    auto saved = read_bytes(cfg);
    ASSERT_EQ(saved.size(), site_config_size);
    // The length is given because a string built from the literal alone would stop before the NUL
    // that is being checked.
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 6), std::string("Fixed\0", 6));
    for (std::size_t i = 26; i < 50; ++i) EXPECT_EQ(saved[i], 0xFF) << "byte " << i;
    // Day flags of 0xFF show as checked and are saved as 1.
    for (std::size_t off = 112; off < 119; ++off) EXPECT_EQ(saved[off], 1) << "byte " << off;
}

// The exit leaves run() as an exception, past the save question. The finished edit was still only
// in the form, so the buffer keeps the loaded name.
TEST_F(BusinessHours, AltF10LeavesFileAndBufferAsTheyWere) {
    SiteConfig rec;
    rec.set_company_name("Kept");
    const std::vector<std::uint8_t> old(rec.bytes.begin(), rec.bytes.end());
    write_bytes(cfg, old);
    script().type("Changed").keys({key_enter, ui::key_alt_f10, key_enter});
    EXPECT_THROW(run(), ui::ExitRequest);
    EXPECT_EQ(read_bytes(cfg), old);
    EXPECT_EQ(buffer.company_name(), "Kept");
}

TEST_F(BusinessHours, FormThatCannotBeCreatedIsReported) {
    // Must be armed before run(), because the form is created inside it.
    rig.kit.inject_alloc_failure(ui::Kit::Alloc::form);
    script().check(expect_shown("Could Not Create Form")).key(key_escape);
    EXPECT_EQ(run(), -1);
}

class BusinessHoursSaveFailure : public ::testing::TestWithParam<testing::SaveFailure> {};

TEST_P(BusinessHoursSaveFailure, ShowsTheMessageAndKeepsFileAndBuffer) {
    TempDir dir;
    ScreenRig rig;
    SiteConfig old;
    old.set_company_name("Old Name");
    const std::vector<std::uint8_t> old_bytes(old.bytes.begin(), old.bytes.end());
    // Written before the failure is armed, since the 4-byte file-size limit would hit this write
    // as well.
    write_bytes(dir / "VIGILOR.CFG", old_bytes);
    rig.backend.type("New").keys({key_enter, key_escape, 'y'});
    rig.backend
        .check([](const ui::Screen& s) { EXPECT_TRUE(shows(s, "Could Not Create Config File")); })
        .key(key_escape);
    SiteConfig buffer;
    // Declared outside the block so that it outlives the guard. The block's end lifts the
    // file-size limit before the checks run and report.
    int result;
    {
        // In a missing directory there is no file to load either: the form starts empty.
        auto armed = testing::arm_save_failure(GetParam(), dir / "VIGILOR.CFG");
        result = run_business_hours(rig.kit, buffer, armed.target);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(read_bytes(dir / "VIGILOR.CFG"), old_bytes);
    // Only the missing directory changes the path, so only there is nothing loaded and the name
    // stays empty. In no case may the buffer hold "New", which was never saved.
    const bool loaded = GetParam() != testing::SaveFailure::missing_directory;
    EXPECT_EQ(buffer.company_name(), loaded ? "Old Name" : "")
        << "the buffer holds what was last loaded";
    EXPECT_EQ(rig.backend.keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Failures, BusinessHoursSaveFailure,
                         ::testing::ValuesIn(testing::all_save_failures()),
                         testing::save_failure_name);

// The fields form one chain in number order: field 5 has 4 behind it and 6 ahead. The first field
// has no link back and the last none ahead.
TEST(BusinessHoursForm, FieldsAndLinks) {
    ScreenRig rig;
    auto form = build_business_hours_form(rig.kit);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->field_count(), business_hours_field_count);
    for (int k = 0; k < business_hours_field_count; ++k) {
        const auto l = form->links(k);
        const int back = k == 0 ? ui::no_link : k - 1;
        const int on = k == business_hours_field_count - 1 ? ui::no_link : k + 1;
        EXPECT_EQ(l.up, back) << "field " << k;
        EXPECT_EQ(l.previous, back) << "field " << k;
        // The last field is the exception: Up and the previous link lead from 21 to 20, but Left
        // has no link.
        EXPECT_EQ(l.left, k == business_hours_field_count - 1 ? ui::no_link : back)
            << "field " << k;
        EXPECT_EQ(l.down, on) << "field " << k;
        EXPECT_EQ(l.right, on) << "field " << k;
        EXPECT_EQ(l.next, on) << "field " << k;
    }
}

TEST(BusinessHoursForm, NavigationStopsAtBothEnds) {
    ScreenRig rig;
    auto form = build_business_hours_form(rig.kit);
    ASSERT_NE(form, nullptr);
    rig.backend.keys({key_up, ui::key_shift_tab});
    rig.backend.check([&](const ui::Screen&) { EXPECT_EQ(form->current_field(), 0); });
    // 22 fields need 21 steps from the first to the last. The three keys after that must leave the
    // cursor on 21.
    for (int i = 0; i < 21; ++i) rig.backend.key(ui::key_tab);
    rig.backend.keys({key_down, ui::key_tab, ui::key_right});
    rig.backend.check([&](const ui::Screen&) { EXPECT_EQ(form->current_field(), 21); });
    rig.backend.key(key_escape);
    EXPECT_EQ(form->run([](ui::Form&) { return 0; }), 0);
}

// The time parts run from 1 to 12 without repeating and the two day rows follow different
// patterns, so swapped fields cannot cancel out.
TEST(BusinessHoursForm, RecordRoundTripsThroughTheFields) {
    ScreenRig rig;
    auto form = build_business_hours_form(rig.kit);
    ASSERT_NE(form, nullptr);
    SiteConfig rec;
    rec.set_company_name("C");
    rec.set_administrator_name("A");
    rec.set_peak_start({1, 2, 3});
    rec.set_peak_end({4, 5, 6});
    rec.set_onsite_start({7, 8, 9});
    rec.set_onsite_end({10, 11, 12});
    for (int d = 0; d < 7; ++d) {
        rec.set_peak_day(d, static_cast<std::uint8_t>(d % 2));
        rec.set_onsite_day(d, d % 3 == 0);
    }
    // The two ends of the signed 16-bit range must survive being turned into field text and back.
    rec.set_onsite_response_minutes(-32768);
    rec.set_offsite_response_hours(32767);
    fill_form_from_record(*form, rec);
    EXPECT_EQ(form->changed_count(), 0) << "values set by the program mark nothing";
    // Box 6 of the Monday-first row is Sunday, whose flag is 0 % 2 = 0, and box 0 is Monday with 1
    // % 2 = 1.
    EXPECT_EQ(form->toggle(field_first_peak_day + 6), rec.peak_day_flag(sunday));
    EXPECT_EQ(form->toggle(field_first_peak_day), rec.peak_day_flag(monday));
    SiteConfig back;
    copy_form_to_record(*form, back);
    // Comparing all the bytes also catches a field that writes outside its own place.
    EXPECT_EQ(back.bytes, rec.bytes);
}

}  // namespace
}  // namespace vigilor::siteconfig
