/*
 * Pins down the 142-byte site record byte by byte, and how it is loaded from and saved to a file.
 * The record tests set bytes and read them through the accessors, or the other way round, without
 * a file. The load tests tell a missing file from one that cannot be opened, and check that short
 * files are filled up with zeros. The save tests check that bytes the form does not own survive,
 * and that a failed save leaves the old file in place.
 */
#include "siteconfig/site_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/file_io.h"
#include "tests/siteconfig/file_fixture.h"

namespace vigilor::siteconfig {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// A record written by hand at the offsets of the file layout.
std::vector<std::uint8_t> sample_record() {
    // Bytes not set below stay 0, which also gives both names their closing NUL, as the copies
    // bring only the characters.
    std::vector<std::uint8_t> b(site_config_size, 0);
    const std::string company = "Acme Freight";
    const std::string admin = "Pat Ruiz";
    std::copy(company.begin(), company.end(), b.begin());
    std::copy(admin.begin(), admin.end(), b.begin() + 50);
    // Values are stored as signed 16-bit numbers with the low byte first, so each part of a time
    // takes two bytes.
    auto put16 = [&](std::size_t off, std::int16_t v) { platform::put_i16(b, off, v); };
    put16(100, 8), put16(102, 30), put16(104, 5);    // peak start 08:30:05
    put16(106, 17), put16(108, 45), put16(110, 59);  // peak end 17:45:59
    // A flag's place is 112 plus the weekday with Sunday as 0, so Friday, day 5, is byte 117.
    b[112] = 0, b[113] = 1, b[117] = 1, b[118] = 1;  // Monday, Friday, Saturday
    put16(119, 7), put16(121, 0), put16(123, 0);     // on-site start 07:00:00
    put16(125, 23), put16(127, 59), put16(129, 1);   // on-site end 23:59:01
    // Wednesday is 131 + 3 = 134. Any value other than 0 counts as set, not just 1.
    b[131] = 1, b[134] = 0xFF;                       // Sunday, and a foreign "set" byte
    put16(138, -15);
    put16(140, 32767);
    return b;
}

TEST(SiteConfigRecord, AccessorsReadTheirOffsets) {
    SiteConfig c;
    auto rec = sample_record();
    // Copied straight into the record, so that this test depends on the getters and not on
    // loading.
    std::copy(rec.begin(), rec.end(), c.bytes.begin());
    EXPECT_EQ(c.company_name(), "Acme Freight");
    EXPECT_EQ(c.administrator_name(), "Pat Ruiz");
    EXPECT_EQ(c.peak_start(), (TimeOfDay{8, 30, 5}));
    EXPECT_EQ(c.peak_end(), (TimeOfDay{17, 45, 59}));
    EXPECT_EQ(c.onsite_start(), (TimeOfDay{7, 0, 0}));
    EXPECT_EQ(c.onsite_end(), (TimeOfDay{23, 59, 1}));
    const bool peak[7] = {false, true, false, false, false, true, true};
    const bool onsite[7] = {true, false, false, true, false, false, false};
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(c.peak_day_checked(d), peak[d]) << "weekday " << d;
        EXPECT_EQ(c.onsite_day_checked(d), onsite[d]) << "weekday " << d;
    }
    // The flag getter gives the stored byte unchanged, while the checked getter above turns the
    // same byte into true.
    EXPECT_EQ(c.onsite_day_flag(wednesday), 0xFF);
    EXPECT_EQ(c.onsite_response_minutes(), -15);
    EXPECT_EQ(c.offsite_response_hours(), 32767);
    // Out-of-range weekdays read as unset and write nothing.
    EXPECT_FALSE(c.peak_day_checked(7));
    EXPECT_FALSE(c.peak_day_checked(-1));
    c.set_peak_day(7, 1);
    // Weekday 7 would land on 112 + 7 = 119, the low byte of the on-site start hour. It holds 7,
    // so an unchecked write of 1 would show here, and an unchecked read above would have given
    // true.
    EXPECT_EQ(c.bytes[119], 7);
}

TEST(SiteConfigRecord, SettersWriteTheirOffsets) {
    SiteConfig c;
    c.set_peak_day(sunday, 1);
    c.set_peak_day(monday, 1);
    c.set_onsite_day(saturday, 1);
    c.set_peak_start({16, 39, 25});
    c.set_offsite_response_hours(2);
    c.set_onsite_response_minutes(-2);
    EXPECT_EQ(c.bytes[112], 1);
    EXPECT_EQ(c.bytes[113], 1);
    EXPECT_EQ(c.bytes[137], 1);
    EXPECT_EQ(c.bytes[100], 16);
    EXPECT_EQ(c.bytes[102], 39);
    EXPECT_EQ(c.bytes[104], 25);
    EXPECT_EQ(c.bytes[140], 2);
    EXPECT_EQ(c.bytes[141], 0);
    // -2 is 0xFFFE in 16 bits, so 0xFE comes first and 0xFF second.
    EXPECT_EQ(c.bytes[138], 0xFE);
    EXPECT_EQ(c.bytes[139], 0xFF);
}

// Each name has 50 bytes, of which a setter writes the first 26: the text, its NUL, and zeros up
// to the end of that part. The other 24 are left as found.
TEST(SiteConfigRecord, NameSettersKeepBytesBeyondTheFormsPart) {
    SiteConfig c;
    // A filler other than 0 shows both which bytes a setter cleared and which it left alone.
    for (std::size_t i = 0; i < site_config_size; ++i) c.bytes[i] = 'x';
    const std::string full(25, 'N');
    c.set_company_name(full);
    c.set_administrator_name("Lee");
    EXPECT_EQ(std::string(c.bytes.begin(), c.bytes.begin() + 25), full);
    EXPECT_EQ(c.bytes[25], 0) << "a 25-character name keeps its NUL in byte 25";
    for (std::size_t i = 26; i < 50; ++i) EXPECT_EQ(c.bytes[i], 'x') << "byte " << i;
    EXPECT_EQ(c.bytes[53], 0);
    // "Lee" fills bytes 50 to 52 and its NUL is byte 53. The zeros after it clear what a longer
    // name may have left.
    for (std::size_t i = 54; i < 76; ++i) EXPECT_EQ(c.bytes[i], 0) << "byte " << i;
    for (std::size_t i = 76; i < 100; ++i) EXPECT_EQ(c.bytes[i], 'x') << "byte " << i;
    // A longer text is cut to what the field takes.
    c.set_company_name(std::string(40, 'L'));
    EXPECT_EQ(c.company_name_for_form(), std::string(25, 'L'));
    // The cut name ends with its NUL in byte 25, so byte 26 still holds the filler.
    EXPECT_EQ(c.bytes[26], 'x');
}

// The company name must stop after 50 bytes even though the next field goes on with the same
// letter. The form's getter stops at 25, the most its field takes.
TEST(SiteConfigRecord, NameWithoutNulReadsToTheFieldEnd) {
    SiteConfig c;
    std::fill(c.bytes.begin(), c.bytes.begin() + 100, 'A');
    EXPECT_EQ(c.company_name(), std::string(50, 'A'));
    EXPECT_EQ(c.administrator_name(), std::string(50, 'A'));
    EXPECT_EQ(c.company_name_for_form(), std::string(25, 'A'));
}

// One file length and what the load must make of it. Bytes below expect_nonzero_up_to must equal
// the file's, zeros included, and those from there on must be 0.
struct LoadCase {
    const char* name;
    std::size_t file_size;  // bytes of sample_record() (padded with 0xEE beyond 142)
    std::size_t expect_nonzero_up_to;
};

class SiteConfigLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SiteConfigLoad, ReadsAtMost142BytesAndZeroesTheRest) {
    const auto& tc = GetParam();
    TempDir dir;
    auto rec = sample_record();
    // Shortens the sample or pads it. With 113 bytes the file ends after Sunday's peak flag, so
    // Monday's flag, 1 in the full sample, has to load as 0.
    rec.resize(tc.file_size, 0xEE);
    write_bytes(dir / "VIGILOR.CFG", rec);
    SiteConfig c;
    c.bytes.fill(0x55);  // the load must clear what an earlier load left
    auto r = load_site_config(dir / "VIGILOR.CFG", c);
    ASSERT_EQ(r.outcome, LoadOutcome::loaded);
    for (std::size_t i = 0; i < site_config_size; ++i) {
        std::uint8_t want = i < tc.expect_nonzero_up_to ? rec[i] : 0;
        ASSERT_EQ(c.bytes[i], want) << tc.name << ", byte " << i;
    }
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, SiteConfigLoad,
                         ::testing::Values(LoadCase{"empty", 0, 0},
                                           LoadCase{"up_to_peak_days", 113, 113},
                                           LoadCase{"exact", 142, 142},
                                           LoadCase{"long", 4096, 142}),
                         [](const auto& param) { return std::string(param.param.name); });

// An empty file is still a file: the outcome is loaded, not no_file, and every value reads as
// zero.
TEST(SiteConfigLoadOutcome, EmptyFileLoadsAsMidnightAndNoDays) {
    TempDir dir;
    write_bytes(dir / "VIGILOR.CFG", {});
    SiteConfig c;
    ASSERT_EQ(load_site_config(dir / "VIGILOR.CFG", c).outcome, LoadOutcome::loaded);
    EXPECT_EQ(c.company_name(), "");
    EXPECT_EQ(c.peak_end(), (TimeOfDay{0, 0, 0}));
    for (int d = 0; d < 7; ++d) EXPECT_FALSE(c.onsite_day_checked(d));
    EXPECT_EQ(c.offsite_response_hours(), 0);
}

// A missing file is not an error, so the error number stays 0. The buffer is cleared all the same,
// so nothing from an earlier load can pass for this file's content.
TEST(SiteConfigLoadOutcome, MissingFileIsNoFileAndClearsTheBuffer) {
    TempDir dir;
    SiteConfig c;
    c.bytes.fill(0x55);
    auto r = load_site_config(dir / "VIGILOR.CFG", c);
    EXPECT_EQ(r.outcome, LoadOutcome::no_file);
    EXPECT_EQ(r.error, 0);
    for (auto b : c.bytes) ASSERT_EQ(b, 0);
}

// Root passes ordinary permission checks, so the refusal cannot rest on those alone. The file is
// refused although a load only reads it.
TEST(SiteConfigLoadOutcome, ReadOnlyFileFailsToOpenEvenForRoot) {
    TempDir dir;
    write_bytes(dir / "VIGILOR.CFG", sample_record());
    ASSERT_TRUE(platform::set_read_only(dir / "VIGILOR.CFG", true));
    SiteConfig c;
    auto r = load_site_config(dir / "VIGILOR.CFG", c);
    EXPECT_EQ(r.outcome, LoadOutcome::open_failed);
    EXPECT_EQ(r.error, EACCES);
    for (auto b : c.bytes) ASSERT_EQ(b, 0);
}

TEST(SiteConfigLoadOutcome, DirectoryAndFifoFailWithoutReading) {
    TempDir dir;
    std::filesystem::create_directory(dir / "VIGILOR.CFG");
    SiteConfig c;
    EXPECT_EQ(load_site_config(dir / "VIGILOR.CFG", c).outcome, LoadOutcome::open_failed);
    // A FIFO nobody writes to would block an open for reading forever.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    // If the load did open the FIFO and wait, this test would hang rather than fail.
    EXPECT_EQ(load_site_config(dir / "fifo", c).outcome, LoadOutcome::open_failed);
}

TEST(SiteConfigLoadOutcome, InjectedOpenFailureReportsItsErrno) {
    TempDir dir;
    write_bytes(dir / "VIGILOR.CFG", sample_record());
    // The file exists and can be read, so the failure can come only from the injected error, whose
    // number must reach the caller.
    platform::inject_failure(platform::FileOp::open_read, EIO);
    SiteConfig c;
    auto r = load_site_config(dir / "VIGILOR.CFG", c);
    EXPECT_EQ(r.outcome, LoadOutcome::open_failed);
    EXPECT_EQ(r.error, EIO);
}

TEST(SiteConfigSave, ForeignBytesSurviveALoadAndSaveCycle) {
    TempDir dir;
    auto rec = sample_record();
    // Byte 30 lies past the 26 bytes that set_company_name writes, so the new name must not touch
    // it.
    rec[30] = 0xB2;  // text another tool left after the form's part of the name
    rec[80] = 'Q';
    write_bytes(dir / "VIGILOR.CFG", rec);
    SiteConfig c;
    ASSERT_EQ(load_site_config(dir / "VIGILOR.CFG", c).outcome, LoadOutcome::loaded);
    c.set_company_name("Other Co");
    ASSERT_TRUE(save_site_config(dir / "VIGILOR.CFG", c));
    auto saved = read_bytes(dir / "VIGILOR.CFG");
    ASSERT_EQ(saved.size(), site_config_size);
    EXPECT_EQ(saved[30], 0xB2);
    EXPECT_EQ(saved[80], 'Q');
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 8), "Other Co");
}

TEST(SiteConfigSave, LongFileIsCutTo142AndSavingTwiceWritesTheSame) {
    TempDir dir;
    auto rec = sample_record();
    rec.resize(500, 0xEE);
    write_bytes(dir / "VIGILOR.CFG", rec);
    SiteConfig c;
    ASSERT_EQ(load_site_config(dir / "VIGILOR.CFG", c).outcome, LoadOutcome::loaded);
    // The save replaces the whole file rather than its first 142 bytes, so the padding from 142 to
    // 499 is gone afterwards.
    ASSERT_TRUE(save_site_config(dir / "VIGILOR.CFG", c));
    auto first = read_bytes(dir / "VIGILOR.CFG");
    ASSERT_TRUE(save_site_config(dir / "VIGILOR.CFG", c));
    EXPECT_EQ(read_bytes(dir / "VIGILOR.CFG"), first);
    EXPECT_EQ(first, std::vector<std::uint8_t>(rec.begin(), rec.begin() + 142));
}

TEST(SiteConfigSave, ExistingFileKeepsItsMode) {
    TempDir dir;
    write_bytes(dir / "VIGILOR.CFG", sample_record());
    // 0604 is not what a newly created file usually gets, which is 0644 with a umask of 022.
    // Finding it after the save shows that the mode was carried over.
    ASSERT_EQ(::chmod((dir / "VIGILOR.CFG").c_str(), 0604), 0);
    SiteConfig c;
    ASSERT_TRUE(save_site_config(dir / "VIGILOR.CFG", c));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "VIGILOR.CFG").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

class SiteConfigSaveFailure : public ::testing::TestWithParam<testing::SaveFailure> {};

// Covers failures at each stage from creating the new file to renaming it. In every case the save
// must report the failure and the old record must still be there byte for byte.
TEST_P(SiteConfigSaveFailure, LeavesTheOldFileAsItWas) {
    TempDir dir;
    const auto old = sample_record();
    write_bytes(dir / "VIGILOR.CFG", old);
    SiteConfig c;
    c.set_company_name("Replacement");
    platform::Status st;
    {
        auto armed = testing::arm_save_failure(GetParam(), dir / "VIGILOR.CFG");
        // Saves to armed.target and not to the usual path, because the missing-directory case
        // works by changing the path.
        st = save_site_config(armed.target, c);
    }
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(read_bytes(dir / "VIGILOR.CFG"), old);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"VIGILOR.CFG"}) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Failures, SiteConfigSaveFailure,
                         ::testing::ValuesIn(testing::all_save_failures()),
                         testing::save_failure_name);

}  // namespace
}  // namespace vigilor::siteconfig
