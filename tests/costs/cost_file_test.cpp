/*
 * Checks the 38-byte cost record and the loading and storing of files made of them. Raw bytes are
 * built by hand in a temporary directory, read with load_cost_file, in places written back with
 * store_cost_file, and compared either byte by byte or through the record's accessors. Building
 * input without the code under test means that a reader and a writer sharing the same mistake
 * would still be caught. Failures are provoked with real file kinds, with an injected errno or
 * with the save failures of the shared fixture.
 */
#include "costs/cost_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "tests/siteconfig/file_fixture.h"

namespace vigilor::costs {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// One record written by hand at the layout's offsets, with junk after the NUL.
std::vector<std::uint8_t> record_bytes(const std::string& description, float peak, float nonpeak) {
    // The filler is not zero, so bytes 30 to 37 and the text with its NUL are the known part, and
    // the rest shows whether stray bytes are kept or leak into the description. The text must stay
    // under 30 characters, or the peak amount at offset 30 overwrites its end.
    std::vector<std::uint8_t> b(cost_record_size, 0xCC);
    std::memcpy(b.data(), description.data(), description.size());
    b[description.size()] = 0;
    platform::put_f32(b, 30, peak);
    platform::put_f32(b, 34, nonpeak);
    return b;
}

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(CostRecord, FieldsAtTheirOffsets) {
    CostCategory c("Lost Sales", 1234.5f, -7.25f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.bytes.data())), "Lost Sales");
    // "Lost Sales" takes bytes 0 to 9, so the NUL and the rest of the 30-byte field, 10 to 29,
    // must be zeroed by the constructor.
    for (std::size_t i = 10; i < 30; ++i) EXPECT_EQ(c.bytes[i], 0) << "byte " << i;
    EXPECT_EQ(platform::get_f32(c.bytes, 30), 1234.5f);
    EXPECT_EQ(platform::get_f32(c.bytes, 34), -7.25f);
    EXPECT_EQ(c.description(), "Lost Sales");
    EXPECT_EQ(c.peak_hour_cost(), 1234.5f);
    EXPECT_EQ(c.nonpeak_hour_cost(), -7.25f);
}

// The field has 30 bytes, yet setting and reading both stop at 24 characters, so a 30-character
// text comes back as 24.
TEST(CostRecord, DescriptionIsAtMost24Characters) {
    struct Case {
        std::string stored;
        std::string read;
    };
    const Case cases[] = {
        {"", ""},
        {std::string(24, 'D'), std::string(24, 'D')},
        {std::string(30, 'E'), std::string(24, 'E')},
    };
    for (const auto& tc : cases) {
        CostCategory c;
        c.set_description(tc.stored);
        EXPECT_EQ(c.description(), tc.read) << "stored " << tc.stored.size();
        // The NUL directly follows the kept text: at byte 0 for the empty text, and at byte 24 for
        // both 24 and 30 characters.
        EXPECT_EQ(c.bytes[std::min<std::size_t>(tc.stored.size(), 24)], 0);
    }
    // A foreign record with no NUL in its field reads no further than 24 characters.
    CostCategory foreign;
    foreign.bytes.fill('Z');
    EXPECT_EQ(foreign.description(), std::string(24, 'Z'));
}

TEST(CostFileLoad, WholeRecordsOnly) {
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t records;
    };
    // Size divided by 38, rounded down: 37 gives 0, 77 gives 2 with one byte over, and 57005 gives
    // 1500 with five over. A partial record at the end is dropped without an error.
    const Case cases[] = {{"empty", 0, 0},
                          {"short", 37, 0},
                          {"one", 38, 1},
                          {"77 bytes", 77, 2},
                          {"many", 38 * 1500 + 5, 1500}};
    for (const auto& tc : cases) {
        TempDir dir;
        std::vector<std::uint8_t> bytes;
        // Adds whole records until the size is reached or passed; the resize then cuts the last
        // one. For 77 bytes it builds three records, 114 bytes, and cuts them back. The index in
        // each description and amount lets the checks below prove order as well as count.
        for (std::size_t i = 0; bytes.size() < tc.size; ++i) {
            auto r = record_bytes("Cat " + std::to_string(i), static_cast<float>(i), 1.0f);
            bytes.insert(bytes.end(), r.begin(), r.end());
        }
        bytes.resize(tc.size);
        write_bytes(dir / "VIGILOR.CST", bytes);
        auto loaded = load_cost_file(dir / "VIGILOR.CST");
        ASSERT_TRUE(loaded.ok()) << tc.name;
        ASSERT_EQ(loaded.value.size(), tc.records) << tc.name;
        for (std::size_t i = 0; i < tc.records; ++i) {
            ASSERT_EQ(loaded.value[i].description(), "Cat " + std::to_string(i)) << tc.name;
            ASSERT_EQ(loaded.value[i].peak_hour_cost(), static_cast<float>(i)) << tc.name;
        }
    }
}

TEST(CostFileLoad, SeventySevenBytesStoreBackAsSeventySix) {
    TempDir dir;
    // Two records and a single stray byte: 38 + 38 + 1 = 77.
    auto bytes = concat({record_bytes("Alpha", 1, 2), record_bytes("Beta", 3, 4), {0x42}});
    write_bytes(dir / "VIGILOR.CST", bytes);
    auto loaded = load_cost_file(dir / "VIGILOR.CST");
    ASSERT_TRUE(loaded.ok());
    ASSERT_TRUE(store_cost_file(dir / "VIGILOR.CST", loaded.value));
    auto stored = read_bytes(dir / "VIGILOR.CST");
    // The expected bytes still hold the 0xCC filler, so a load that rebuilt records from their
    // description and amounts would fail here.
    EXPECT_EQ(stored, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 76))
        << "records are kept whole, bytes after the NUL included";
}

TEST(CostFileLoad, FailuresCarryTheirErrno) {
    TempDir dir;
    // Must run before the file is written further down, as ENOENT depends on its absence.
    EXPECT_EQ(load_cost_file(dir / "VIGILOR.CST").error, ENOENT);
    std::filesystem::create_directory(dir / "dir");
    EXPECT_EQ(load_cost_file(dir / "dir").error, EISDIR);
    // Opening a FIFO for reading normally waits for a writer, and none exists here; a load that
    // did so would hang instead of returning EINVAL.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    EXPECT_EQ(load_cost_file(dir / "fifo").error, EINVAL);
    write_bytes(dir / "VIGILOR.CST", record_bytes("A", 1, 1));
    // The file now exists and is readable, so the EACCES can come from nothing but the injected
    // failure.
    platform::inject_failure(platform::FileOp::open_read, EACCES);
    EXPECT_EQ(load_cost_file(dir / "VIGILOR.CST").error, EACCES);
}

TEST(CostFileLoad, MoreRecordsThanAnyListHoldsAreRefusedUnread) {
    TempDir dir;
    const auto path = dir / "VIGILOR.CST";
    struct Case {
        std::size_t records;
        bool refused;
    };
    // Sparse files of zero records, each with a damaged tail.
    for (const Case& tc : {Case{max_cost_records, false}, Case{max_cost_records + 1, true}}) {
        write_bytes(path, record_bytes("A", 1, 1));
        // One byte short of a further record. At the limit the file is larger than
        // max_cost_records * 38 bytes and must still load, so the limit applies to whole records
        // and not to the plain file size.
        std::filesystem::resize_file(path, tc.records * cost_record_size + cost_record_size - 1);
        auto loaded = load_cost_file(path);
        if (tc.refused) {
            EXPECT_EQ(loaded.error, EFBIG) << tc.records << " records";
        } else {
            ASSERT_TRUE(loaded.ok()) << tc.records << " records";
            EXPECT_EQ(loaded.value.size(), tc.records);
        }
    }
}

TEST(CostFileStore, ByteOfTenIsStoredAsItIs) {
    // 8.65f is 0x410A6666: one of its bytes is a line feed, which no translation may touch.
    CostCategory c("Overtime", 8.65f, 8.65f);
    // Stored little-endian from offset 30, the peak amount is 66 66 0A 41, which puts the line
    // feed at byte 32. The assertion stops the test if the record no longer holds the byte it is
    // about.
    ASSERT_EQ(c.bytes[32], 0x0A);
    TempDir dir;
    ASSERT_TRUE(store_cost_file(dir / "VIGILOR.CST", std::vector<CostCategory>{c}));
    auto stored = read_bytes(dir / "VIGILOR.CST");
    // Both amounts contain a line feed, so a text-mode write turning each into CR LF would give 40
    // bytes instead of 38.
    ASSERT_EQ(stored.size(), cost_record_size);
    auto loaded = load_cost_file(dir / "VIGILOR.CST");
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded.value.size(), 1u);
    EXPECT_EQ(loaded.value[0].peak_hour_cost(), 8.65f);
    EXPECT_EQ(loaded.value[0], c);
}

TEST(CostFileStore, EmptyListWritesAnEmptyFile) {
    TempDir dir;
    // An old record is in place first, so the empty result shows that storing nothing replaces the
    // former content.
    write_bytes(dir / "VIGILOR.CST", record_bytes("Old", 1, 1));
    ASSERT_TRUE(store_cost_file(dir / "VIGILOR.CST", std::vector<CostCategory>{}));
    EXPECT_TRUE(read_bytes(dir / "VIGILOR.CST").empty());
}

// Runs the test below once for each way of failing a save.
class CostFileStoreFailure : public ::testing::TestWithParam<testing::SaveFailure> {};

TEST_P(CostFileStoreFailure, LeavesTheOldFileAsItWas) {
    TempDir dir;
    const auto old = concat({record_bytes("Alpha", 1, 2), record_bytes("Beta", 3, 4)});
    write_bytes(dir / "VIGILOR.CST", old);
    // Three records, 114 bytes, against the 76 already there, so even a partly written file would
    // differ from the old one.
    std::vector<CostCategory> records(3, CostCategory("New", 5, 6));
    platform::Status st;
    {
        // The armed object must live through the store call, and it is gone before the checks read
        // the directory. The store goes to armed.target, which the fixture picks to suit the
        // failure.
        auto armed = testing::arm_save_failure(GetParam(), dir / "VIGILOR.CST");
        st = store_cost_file(armed.target, records);
    }
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.error, 0);
    EXPECT_EQ(read_bytes(dir / "VIGILOR.CST"), old);
    // The old file is the sole entry left: a failed save must clean up any temporary file it made
    // beside the target.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"VIGILOR.CST"});
}

INSTANTIATE_TEST_SUITE_P(Failures, CostFileStoreFailure,
                         ::testing::ValuesIn(testing::all_save_failures()),
                         testing::save_failure_name);

}  // namespace
}  // namespace vigilor::costs
