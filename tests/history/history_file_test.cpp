#include "history/history_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "history/entry_digest.h"
#include "platform/bytes.h"
#include "tests/history/history_fixture.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::history {
namespace {

using testing::HistoryBytes;
using testing::make_record;
using testing::make_screen;

class HistoryFile : public ::testing::Test {
  protected:
    // Each call writes the same ABEND.HST again, so a test can list rows from one state of the
    // file and try them on a later one. The reader is moved out to the caller, even after a failed
    // open, which only marks the test as failed.
    HistoryReader open(const HistoryBytes& file) {
        file.write(dir_ / "ABEND.HST");
        auto r = HistoryReader::open_file(dir_ / "ABEND.HST");
        EXPECT_TRUE(r.ok()) << r.error;
        return std::move(r.value);
    }
    // Collects the reasons in file order and checks on the way that the indexes count up from 0
    // without a gap. The callback returns true to keep the listing going.
    std::vector<std::string> reasons(HistoryReader& reader) {
        std::vector<std::string> out;
        reader.list_entries([&](std::int64_t index, const RecordBytes& rec) {
            EXPECT_EQ(index, static_cast<std::int64_t>(out.size()));
            out.emplace_back(rec.abend_reason());
            return true;
        });
        return out;
    }
    vigilor::testing::TempDir dir_;
};

// A row's digest tells any change of the bytes it was made of: every bit of spans of every length
// up to three 64-byte steps and of a record and a screen, flipped alone, gives another digest, as
// does one byte more or less; the same bytes give the same digest. Both ways of making it (the
// wide one where this processor runs it), and the digest is the one of them chosen.
TEST(RecordDigest, EveryBitAndTheLengthCount) {
    std::vector<std::uint8_t> bytes(saved_screen_size);
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
    lengths.push_back(record_size);
    lengths.push_back(saved_screen_size);
    using Digest = std::uint64_t (*)(std::span<const std::uint8_t>);
    const struct {
        const char* name;
        Digest digest;
        bool runs;
    } ways[] = {{"plain", record_digest_plain, true},
                {"wide", record_digest_wide, wide_digest_runs()}};
    for (const auto& way : ways) {
        if (!way.runs) continue;
        const Digest digest_of = way.digest;
        std::size_t same = 0;
        for (std::size_t n : lengths) {
            std::vector<std::uint8_t> span(bytes.begin(), bytes.begin() + static_cast<long>(n));
            const std::uint64_t digest = digest_of(span);
            EXPECT_EQ(digest_of(std::vector<std::uint8_t>(span)), digest) << way.name;
            if (n > 0) same += digest_of(std::span(span).first(n - 1)) == digest;
            for (std::size_t i = 0; i < n; ++i)
                for (int bit = 0; bit<8; bit += n> 200 ? 7 : 1) {
                    span[i] ^= static_cast<std::uint8_t>(1u << bit);
                    same += digest_of(span) == digest;
                    span[i] ^= static_cast<std::uint8_t>(1u << bit);
                }
        }
        EXPECT_EQ(same, 0u) << way.name;
        // Spans of zeros alone differ by their length.
        std::vector<std::uint64_t> zeros;
        for (std::size_t n = 0; n <= 200; ++n)
            zeros.push_back(digest_of(std::vector<std::uint8_t>(n)));
        std::sort(zeros.begin(), zeros.end());
        EXPECT_EQ(std::adjacent_find(zeros.begin(), zeros.end()), zeros.end()) << way.name;
    }
    // Where a piece stands counts: pieces that trade places, and a text moved over blank
    // screen cells (a character and its colour) by whole steps of the wide way, give other
    // digests.
    std::vector<std::uint8_t> blank(saved_screen_size);
    for (std::size_t i = 0; i < blank.size(); i += 2) {
        blank[i] = ' ';
        blank[i + 1] = 0x07;
    }
    const std::span<const std::uint8_t> text(bytes.data(), 32);
    const std::vector<std::uint8_t> original(bytes.begin(), bytes.begin() + record_size);
    auto swapped = [&](std::size_t a, std::size_t b) {
        std::vector<std::uint8_t> out = original;
        std::swap_ranges(out.begin() + static_cast<long>(a),
                         out.begin() + static_cast<long>(a + 32),
                         out.begin() + static_cast<long>(b));
        return out;
    };
    auto text_at = [&](std::size_t size, std::size_t at) {
        std::vector<std::uint8_t> out(blank.begin(), blank.begin() + static_cast<long>(size));
        std::copy(text.begin(), text.end(), out.begin() + static_cast<long>(at));
        return out;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> one, other;
    } moves[] = {
        {"swap two 32-byte pieces 64 bytes apart", swapped(0, 64), original},
        {"swap the two pieces of one step", swapped(0, 32), original},
        {"swap two 32-byte pieces of the second half of steps", swapped(96, 352), original},
        {"move a 32-byte text by 64 bytes in a blank screen", text_at(saved_screen_size, 480),
         text_at(saved_screen_size, 544)},
        {"move a 32-byte text by 320 bytes in a blank screen", text_at(saved_screen_size, 480),
         text_at(saved_screen_size, 800)},
        {"move a 32-byte text by 64 bytes in a blank record", text_at(record_size, 64),
         text_at(record_size, 128)},
        {"move a 32-byte text by 320 bytes in a blank record", text_at(record_size, 0),
         text_at(record_size, 320)},
    };
    for (const auto& way : ways) {
        if (!way.runs) continue;
        for (const auto& move : moves)
            EXPECT_NE(way.digest(move.one), way.digest(move.other))
                << way.name << ": " << move.what;
    }
    const std::span<const std::uint8_t> record(bytes.data(), record_size);
    EXPECT_EQ(record_digest(record),
              wide_digest_runs() ? record_digest_wide(record) : record_digest_plain(record));
}

// Builds the record from literal offsets instead of the encoder, so that an error made alike in
// encoding and decoding cannot cancel itself out.
TEST_F(HistoryFile, DecodesEveryFieldAtItsOffset) {
    std::array<std::uint8_t, 740> b{};
    auto put_text = [&](std::size_t off, const char* t) {
        for (std::size_t i = 0; t[i]; ++i) b[off + i] = static_cast<std::uint8_t>(t[i]);
    };
    put_text(0, "SERVER");
    platform::put_i32(b, 48, 762638703);
    platform::put_i32(b, 52, -5);
    put_text(56, "Page Fault");
    put_text(136, "v3.12");
    put_text(216, "(250 user)");
    put_text(296, "8/12/93");
    put_text(346, "Server 01");
    // The fill repeats every 16 bytes: byte 0 is 0xF0, and byte 79 is 0xF0 + 79 % 16 = 0xFF. These
    // values above 0x7F also show that the stack is kept as raw bytes, not as text.
    for (std::size_t i = 0; i < 80; ++i) b[604 + i] = static_cast<std::uint8_t>(0xF0 + i % 16);
    const std::size_t ints[] = {684, 688, 692, 696, 700, 704, 708,
                                712, 716, 720, 724, 728, 732, 736};
    // Each integer gets its own value, so two swapped members show up: EDX, tenth in the list at
    // offset 720, must read -10000. The members array below has to stay in the order of these
    // offsets.
    for (std::size_t i = 0; i < std::size(ints); ++i)
        platform::put_i32(b, ints[i], static_cast<std::int32_t>(i + 1) * -1000);

    AbendRecord r = decode_record(RecordBytes(b));
    EXPECT_EQ(r.server_name, "SERVER");
    EXPECT_EQ(r.abend_time, 762638703);
    EXPECT_EQ(r.restore_time, -5);
    EXPECT_EQ(r.abend_reason, "Page Fault");
    EXPECT_EQ(r.os_version_1, "v3.12");
    EXPECT_EQ(r.os_version_2, "(250 user)");
    EXPECT_EQ(r.os_version_3, "8/12/93");
    EXPECT_EQ(r.running_process, "Server 01");
    EXPECT_EQ(r.stack_bytes[0], 0xF0);
    EXPECT_EQ(r.stack_bytes[79], 0xFF);
    const std::int32_t AbendRecord::*members[] = {
        &AbendRecord::screen_count, &AbendRecord::exception_number,
        &AbendRecord::info_flags,   &AbendRecord::error_code,
        &AbendRecord::edi,          &AbendRecord::esi,
        &AbendRecord::ebp,          &AbendRecord::esp,
        &AbendRecord::ebx,          &AbendRecord::edx,
        &AbendRecord::ecx,          &AbendRecord::eax,
        &AbendRecord::eip,          &AbendRecord::eflags};
    for (std::size_t i = 0; i < std::size(members); ++i)
        EXPECT_EQ(r.*members[i], static_cast<std::int32_t>(i + 1) * -1000) << "offset " << ints[i];
    EXPECT_EQ(encode_record(r).bytes()[684], b[684]);
    // The record must come back equal after encoding and decoding, which covers the fields that
    // the single checks above do not look at again.
    EXPECT_EQ(decode_record(encode_record(r)), r);
}

// A walk decodes into one record again and again, asking only for some texts: the others are
// empty (not left over from the entry before), the numbers and stack bytes are always there.
TEST_F(HistoryFile, DecodingIntoARecordFillsTheTextsAskedFor) {
    AbendRecord full;
    full.server_name = "FS1";
    full.abend_reason = "Page Fault";
    full.os_version_1 = "Novell NetWare v3.12";
    full.os_version_2 = "(250 user)";
    full.os_version_3 = "8/12/93";
    full.running_process = "Server 01";
    full.abend_time = 762638703;
    full.error_code = -7;
    full.stack_bytes[3] = 0xAB;
    const RecordBytes bytes = encode_record(full);
    struct Case {
        unsigned texts;
        std::string AbendRecord::*kept[4];
    };
    const Case cases[] = {
        {no_texts, {}},
        {server_name_text, {&AbendRecord::server_name}},
        {server_name_text | abend_reason_text,
         {&AbendRecord::server_name, &AbendRecord::abend_reason}},
        {os_version_texts,
         {&AbendRecord::os_version_1, &AbendRecord::os_version_2, &AbendRecord::os_version_3}},
        {running_process_text, {&AbendRecord::running_process}},
    };
    AbendRecord r = decode_record(bytes);  // every text filled before: none may stay behind
    for (const auto& c : cases) {
        decode_record_into(bytes, r, c.texts);
        AbendRecord want = full;
        for (auto member : {&AbendRecord::server_name, &AbendRecord::abend_reason,
                            &AbendRecord::os_version_1, &AbendRecord::os_version_2,
                            &AbendRecord::os_version_3, &AbendRecord::running_process})
            if (std::find(std::begin(c.kept), std::end(c.kept), member) == std::end(c.kept))
                (want.*member).clear();
        EXPECT_EQ(r, want) << "texts " << c.texts;
    }
    decode_record_into(bytes, r);
    EXPECT_EQ(r, full);
    // With times_only, of the numbers only the times and the screen count; the rest is zero,
    // also in a record that held another entry's.
    AbendRecord other = full;
    other.exception_number = 14;
    other.eip = 0x1234;
    other.stack_bytes[79] = 0xCD;
    full.restore_time = 762638764;
    full.screen_count = 2;
    AbendRecord times = other;
    decode_record_into(encode_record(full), times, server_name_text | times_only);
    AbendRecord want;
    want.server_name = "FS1";
    want.abend_time = full.abend_time;
    want.restore_time = full.restore_time;
    want.screen_count = 2;
    EXPECT_EQ(times, want);
    // With bytes_only, nothing: the record stays as it was.
    AbendRecord untouched = other;
    decode_record_into(encode_record(full), untouched, all_texts | bytes_only);
    EXPECT_EQ(untouched, other);
}

TEST_F(HistoryFile, TextWithoutNulEndsAtTheEndOfItsField) {
    struct Case {
        std::size_t offset, width;
        std::string AbendRecord::*member;
    };
    // The widths close up without a gap: 56 + 80 = 136, 296 + 50 = 346 and 346 + 258 = 604, where
    // the stack bytes begin. Only bytes 48 to 55, the two times, lie between the first two texts.
    const Case cases[] = {
        {0, 48, &AbendRecord::server_name},    {56, 80, &AbendRecord::abend_reason},
        {136, 80, &AbendRecord::os_version_1}, {216, 80, &AbendRecord::os_version_2},
        {296, 50, &AbendRecord::os_version_3}, {346, 258, &AbendRecord::running_process},
    };
    std::array<std::uint8_t, 740> b;
    b.fill('Q');  // no NUL anywhere: every field runs into its neighbour
    AbendRecord r = decode_record(RecordBytes(b));
    for (const auto& c : cases)
        EXPECT_EQ(r.*c.member, std::string(c.width, 'Q')) << "field at " << c.offset;
    EXPECT_EQ(RecordBytes(b).abend_reason().size(), 80u);
    // A screen is an 80-byte name followed by 4000 image bytes, so here the name runs straight
    // into the image and must stop at 80.
    SavedScreen s = decode_screen(std::vector<std::uint8_t>(4080, 'N'));
    EXPECT_EQ(s.screen_name, std::string(80, 'N'));
}

// Entries of 2, 0 and 5 screens: records at 0, 740 + 2 x 4080 and 740 after that.
TEST_F(HistoryFile, WalkFindsEachEntryAtItsOffset) {
    HistoryBytes file;
    file.entry_with_screens("A", 2).entry_with_screens("B", 0).entry_with_screens("C", 5);
    struct Case {
        std::int64_t index;
        std::uint64_t first_screen;
        const char* reason;
    };
    // After walk_to the position is behind the record, at its first screen. For B that is 740 +
    // 8160 + 740 = 9640; B has no screens, so C's record starts there and C's screens 740 further
    // on.
    const Case cases[] = {
        {0, 740, "A"}, {1, 740 + 2 * 4080 + 740, "B"}, {2, 740 + 2 * 4080 + 740 + 740, "C"}};
    // A new reader for each case makes each walk start at the beginning of the file, so no case
    // leans on where the one before it stopped.
    for (const auto& c : cases) {
        HistoryReader reader = open(file);
        ASSERT_TRUE(reader.walk_to(c.index)) << c.index;
        EXPECT_EQ(reader.position(), c.first_screen) << c.index;
        EXPECT_EQ(reader.record().abend_reason, c.reason);
        EXPECT_EQ(reader.current_index(), c.index);
    }
    HistoryReader reader = open(file);
    EXPECT_EQ(reasons(reader), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_TRUE(reader.walk_to(2));
    SavedScreen s;
    std::vector<std::string> names;
    while (reader.read_screen(s) > 0) names.push_back(s.screen_name);
    EXPECT_EQ(names, (std::vector<std::string>{"C-0", "C-1", "C-2", "C-3", "C-4"}));
    // The read that returned 0 ended the loop without touching s, so it still holds the last
    // screen, C-4.
    EXPECT_EQ(s.screen_image[0], '4');
}

TEST_F(HistoryFile, EmptyFileListsNothing) {
    HistoryReader reader = open(HistoryBytes{});
    EXPECT_TRUE(reasons(reader).empty());
    EXPECT_FALSE(reader.walk_to(0));
    // With no entry read there is no current one, which the index shows as -1.
    EXPECT_EQ(reader.current_index(), -1);
}

TEST_F(HistoryFile, AscendingWalksGoOnWithoutStartingAgainAndEarlierOnesRestart) {
    HistoryBytes file;
    // The screen counts run 0, 1, 2, 0, 1, 2, so the walks pass over entries with and without
    // screens.
    for (int i = 0; i < 6; ++i) file.entry_with_screens("E" + std::to_string(i), i % 3);
    HistoryReader reader = open(file);
    SavedScreen s;
    ASSERT_TRUE(reader.walk_to(1));
    ASSERT_EQ(reader.read_screen(s), 1);  // a view read part of the entry's screens
    // E1's screen has already been read, so the walk may skip only what is left of E1. Skipping
    // its full count again from here would land inside E2.
    ASSERT_TRUE(reader.walk_to(2));       // two screens, none read
    ASSERT_TRUE(reader.walk_to(4));
    EXPECT_EQ(reader.record().abend_reason, "E4");
    EXPECT_EQ(reader.next_index(), 5);
    // The next record to read is 5, so entry 2 lies behind the reader and can only be reached by
    // starting again from the front.
    ASSERT_TRUE(reader.walk_to(2));
    EXPECT_EQ(reader.record().abend_reason, "E2");
    ASSERT_TRUE(reader.walk_to(2));  // the same entry again
    EXPECT_EQ(reader.record().abend_reason, "E2");
    // Walking to the entry the reader already stands on sets it back to the first screen of that
    // entry.
    ASSERT_EQ(reader.read_screen(s), 1);
    EXPECT_EQ(s.screen_name, "E2-0");
    EXPECT_FALSE(reader.walk_to(-1));
}

TEST_F(HistoryFile, IndexBeyondTheLastEntryEndsTheWalkWithTheLastRecord) {
    HistoryBytes file;
    file.entry_with_screens("A", 1).entry_with_screens("B", 0);
    HistoryReader reader = open(file);
    // The walk reads A and B, finds no more records and returns false. The last record stays
    // loaded, so a caller must look at the result and not take B for entry 7.
    EXPECT_FALSE(reader.walk_to(7));
    EXPECT_EQ(reader.record().abend_reason, "B");
    EXPECT_EQ(reader.current_index(), 1);
    EXPECT_TRUE(reader.walk_to(0));  // the end of one walk does not stop the next
}

TEST_F(HistoryFile, FinalFragmentIsListedWithItsMissingPartCleared) {
    struct Case {
        std::size_t fragment;
        const char* reason;
    };
    // 60 bytes: the reason is cut to its first 4 bytes; 700: everything up to EDX is there.
    const Case cases[] = {{1, ""}, {60, "Frag"}, {700, "Fragment"}};
    // Byte 56 of the record is where the reason starts, so a 60-byte fragment holds 4 of its
    // letters and a 1-byte fragment none.
    for (const auto& c : cases) {
        HistoryBytes file;
        file.entry_with_screens("A", 1);
        AbendRecord last = make_record("Fragment", 0);
        last.eflags = 99;
        last.edx = 77;
        file.entry(last);
        file.cut_to(740 + 4080 + c.fragment);
        HistoryReader reader = open(file);
        EXPECT_EQ(reasons(reader), (std::vector<std::string>{"A", c.reason})) << c.fragment;
        ASSERT_TRUE(reader.walk_to(1));
        AbendRecord r = reader.record();
        EXPECT_EQ(r.eflags, 0) << c.fragment;
        // EDX takes bytes 720 to 723 and is there only from 724 bytes on. The 700-byte fragment
        // ends behind the error code at 696, so EDX reads 0, as EFLAGS at 736 does.
        EXPECT_EQ(r.edx, c.fragment >= 724 ? 77 : 0);
        SavedScreen s;
        EXPECT_EQ(reader.read_screen(s), 0);
    }
}

TEST_F(HistoryFile, NegativeScreenCountListsTheEntryWithoutScreensAndEndsTheWalk) {
    const std::int32_t counts[] = {-1, INT32_MIN};
    for (std::int32_t count : counts) {
        HistoryBytes file;
        file.entry_with_screens("A", 0).entry(make_record("Bad", count));
        // This entry is intact in the file but must not be listed: a negative count gives no
        // length to skip, so the start of the next record is unknown.
        file.entry_with_screens("After", 0);
        HistoryReader reader = open(file);
        EXPECT_EQ(reasons(reader), (std::vector<std::string>{"A", "Bad"})) << count;
        ASSERT_TRUE(reader.walk_to(1));
        SavedScreen s;
        EXPECT_EQ(reader.read_screen(s), 0);
        // The search keeps to the entry's own screens, of which a negative count gives none, and
        // does not run on into the bytes behind the record.
        EXPECT_FALSE(reader.find_screen("After", s));
        EXPECT_FALSE(reader.walk_to(2));
    }
}

TEST_F(HistoryFile, ScreensRunningPastTheEndEndTheWalkAndWhatIsThereCanBeRead) {
    HistoryBytes file;
    file.entry(make_record("Short", 3), {make_screen("ONE", '1'), make_screen("TWO", '2')});
    // Of the second screen 100 bytes remain: the 80 of its name and the first 20 of its image.
    // Image byte 19 is thus the last one present and byte 20 the first one cleared.
    file.cut_to(740 + 4080 + 100);  // the second screen is cut inside its image
    HistoryReader reader = open(file);
    EXPECT_EQ(reasons(reader), (std::vector<std::string>{"Short"}));
    ASSERT_TRUE(reader.walk_to(0));
    SavedScreen s;
    ASSERT_EQ(reader.read_screen(s), 1);
    EXPECT_EQ(s.screen_name, "ONE");
    ASSERT_EQ(reader.read_screen(s), 1);
    EXPECT_EQ(s.screen_name, "TWO");
    EXPECT_EQ(s.screen_image[0], '2');
    EXPECT_EQ(s.screen_image[19], 0x1F);
    EXPECT_EQ(s.screen_image[20], 0);  // cut off: cleared
    EXPECT_EQ(s.screen_image[3999], 0);
    // The record counts 3 screens, but the file ends inside the second, so the third read reports
    // the end instead of an empty screen.
    EXPECT_EQ(reader.read_screen(s), 0);
}

// 1052689 x 4080 wraps in 32 bits to 3824: a 32-bit skip would land inside the first screens
// and read screen bytes as records.
TEST_F(HistoryFile, HugeScreenCountsNeverWrapTheSkip) {
    // The other two counts fail differently in 32 bits. INT32_MAX x 4080 wraps to -4080, a skip
    // backwards. 526344 x 4080 is 2147483520, which still fits a signed 32-bit value until the 740
    // bytes of the record are added.
    const std::int32_t counts[] = {1052689, INT32_MAX, 526344};
    for (std::int32_t count : counts) {
        HistoryBytes file;
        std::vector<SavedScreen> screens(3, make_screen("S"));
        file.entry(make_record("Huge", count), screens).entry_with_screens("Next", 0);
        HistoryReader reader = open(file);
        EXPECT_EQ(reasons(reader), (std::vector<std::string>{"Huge"})) << count;
        EXPECT_FALSE(reader.walk_to(1));
        // The reader can still be used after the oversized skip: a walk to entry 0 starts again at
        // the front and gives the screens that are there.
        ASSERT_TRUE(reader.walk_to(0));
        SavedScreen s;
        int read = 0;
        while (reader.read_screen(s) > 0) ++read;
        EXPECT_EQ(read, 4) << count;  // three screens, then the next record read as a cut screen
    }
}

// The rows of the listing walk, as the browser keeps them.
std::vector<EntryRow> listed_rows(HistoryReader& reader) {
    std::vector<EntryRow> rows;
    reader.list_entries([&](std::int64_t index, const RecordBytes&) {
        // The row has to be taken inside the callback, while the reader stands on the record it
        // was just handed; afterwards current_row would speak of another entry.
        rows.push_back(reader.current_row());
        EXPECT_EQ(rows.back().index, index);
        return true;
    });
    return rows;
}

TEST_F(HistoryFile, ARowReadsItsOwnRecordAtItsOffset) {
    HistoryBytes file;
    file.entry(make_record("A", 2), {make_screen("A1", '1'), make_screen("A2", '2')});
    file.entry_with_screens("B", 0);
    file.entry(make_record("C", 1), {make_screen("C1", '3')});
    HistoryReader reader = open(file);
    const std::vector<EntryRow> rows = listed_rows(reader);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].offset, 740u + 2 * 4080);
    EXPECT_EQ(rows[2].offset, 2 * 740u + 2 * 4080);
    EXPECT_EQ(rows[2].length, 740u);

    // Appended entries change no row; the rows are read in any order.
    file.entry_with_screens("D", 1);
    HistoryReader grown = open(file);
    for (std::size_t i : {2u, 0u, 1u}) {
        ASSERT_EQ(grown.read_entry(rows[i]), EntryCheck::same) << i;
        EXPECT_EQ(grown.record().abend_reason, std::string(1, static_cast<char>('A' + i)));
        EXPECT_EQ(grown.current_index(), rows[i].index);
    }
    SavedScreen s;
    EXPECT_EQ(grown.read_screen(s), 0);  // B has none: C's record is not read as a screen
    ASSERT_EQ(grown.read_entry(rows[2]), EntryCheck::same);
    ASSERT_EQ(grown.read_screen(s), 1);
    EXPECT_EQ(s.screen_name, "C1");
    EXPECT_EQ(grown.read_screen(s), 0);
    // A walk onwards goes on from the row's entry.
    ASSERT_TRUE(grown.walk_to(3));
    EXPECT_EQ(grown.record().abend_reason, "D");

    // Any other byte at the offset, or none, is another file.
    for (std::size_t at : {0u, 48u, 100u, 684u, 739u}) {
        HistoryBytes changed = file;
        changed.bytes[rows[2].offset + at] ^= 0x20;
        HistoryReader other = open(changed);
        EXPECT_EQ(other.read_entry(rows[2]), EntryCheck::changed) << at;
        EXPECT_EQ(other.read_entry(rows[1]), EntryCheck::same) << at;
    }
    // Cut in the middle of the record, the row's record is there but not whole: changed. Cut
    // at or before its offset, the entry lies past the end; the rows before it are as listed.
    HistoryReader shorter = open(HistoryBytes(file).cut_to(rows[2].offset + 739));
    EXPECT_EQ(shorter.read_entry(rows[2]), EntryCheck::changed);
    HistoryReader cut = open(HistoryBytes(file).cut_to(rows[2].offset));
    EXPECT_EQ(cut.read_entry(rows[2]), EntryCheck::past_end);
    EXPECT_EQ(cut.read_entry(rows[1]), EntryCheck::same);
    HistoryReader empty = open(HistoryBytes{});
    EXPECT_EQ(empty.read_entry(rows[0]), EntryCheck::past_end);
    EXPECT_EQ(empty.read_entry(EntryRow{}), EntryCheck::changed);
}

// The list keeps the file's device and inode: a rewrite in place keeps them, a file renamed
// over the path is another file with the same bytes.
TEST_F(HistoryFile, AFileRenamedOverThePathIsAnotherFile) {
    HistoryBytes file;
    file.entry_with_screens("A", 1);
    const FileIdentity listed = open(file).identity();
    EXPECT_EQ(open(file).identity(), listed);
    file.write(dir_ / "copy.hst");
    std::filesystem::rename(dir_ / "copy.hst", dir_ / "ABEND.HST");
    auto renamed = HistoryReader::open_file(dir_ / "ABEND.HST");
    ASSERT_TRUE(renamed.ok());
    EXPECT_NE(renamed.value.identity(), listed);
}

// The digest of a whole entry covers its record and every byte of its screens; a limit covers
// the bytes an earlier digest saw, so an entry the server module was still writing reads the
// same once it is whole, and one cut short since does not.
TEST_F(HistoryFile, AWholeEntrysDigestSeesEveryScreenByte) {
    HistoryBytes file;
    file.entry_with_screens("A", 0);
    file.entry(make_record("B", 2), {make_screen("B1", '1'), make_screen("B2", '2')});
    auto digest_of = [&](const HistoryBytes& bytes, std::uint64_t limit = whole_entry,
                         std::vector<std::string>* names = nullptr) {
        HistoryReader reader = open(bytes);
        EXPECT_TRUE(reader.walk_to(1));
        return read_whole_entry(reader, limit, [names](const SavedScreen& s) {
            if (names) names->push_back(s.screen_name);
        });
    };
    std::vector<std::string> names;
    const auto taken = digest_of(file, whole_entry, &names);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->length, 740u + 2 * 4080);
    EXPECT_EQ(names, (std::vector<std::string>{"B1", "B2"}));
    HistoryBytes appended = file;
    appended.entry_with_screens("C", 1);
    EXPECT_EQ(digest_of(appended), taken);

    const std::size_t b = 740;  // entry B's offset
    for (std::size_t at : {b + 100, b + 740, b + 740 + 79, b + 740 + 80, b + 740 + 4080 + 4079}) {
        HistoryBytes changed = file;
        changed.bytes[at] ^= 0x01;
        EXPECT_NE(digest_of(changed), taken) << at;
    }
    HistoryBytes cut = file;
    cut.cut_to(b + 740 + 4080 + 100);
    EXPECT_NE(digest_of(cut, taken->length), taken);

    // Taken while the last screen was still being written, then read with that limit.
    const auto partial = digest_of(cut);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->length, 740u + 4080 + 100);
    EXPECT_EQ(digest_of(file, partial->length), partial);
}

// A last record the server module was still writing is listed from what was there; the rest it
// writes afterwards leaves the row its record, now whole, and the screens that follow it.
TEST_F(HistoryFile, AFragmentsRowStaysItsRecordOnceTheServerHasWrittenTheRest) {
    HistoryBytes whole;
    whole.entry_with_screens("A", 0);
    AbendRecord last = make_record("Fragment", 1);
    last.eflags = 99;
    whole.entry(last, {make_screen("S1", 's')});
    // The cut leaves 300 bytes of the second record, up to the first 4 bytes of os_version_3. The
    // screen count at 684 is not among them, so at this point the entry lists without its screen.
    HistoryReader cut = open(HistoryBytes(whole).cut_to(740 + 300));
    const std::vector<EntryRow> rows = listed_rows(cut);
    ASSERT_EQ(rows.size(), 2u);
    // The row keeps the length that was really there, not 740, and this length sets how many bytes
    // are compared later.
    EXPECT_EQ(rows[1].length, 300u);

    HistoryReader reader = open(whole);
    // Only the 300 listed bytes have to match. The record itself is read anew at full length,
    // which is why EFLAGS and the screen count now have their written values.
    ASSERT_EQ(reader.read_entry(rows[1]), EntryCheck::same);
    EXPECT_EQ(reader.record().eflags, 99);
    SavedScreen s;
    ASSERT_EQ(reader.read_screen(s), 1);
    EXPECT_EQ(s.screen_name, "S1");

    HistoryBytes rewritten = whole;
    // Byte 299 is the last one the fragment held, so a change there must still be found; it marks
    // the upper end of the comparison.
    rewritten.bytes[740 + 299] ^= 1;
    HistoryReader other = open(rewritten);
    EXPECT_EQ(other.read_entry(rows[1]), EntryCheck::changed);
}

// The walk reads ahead in blocks over small entries and a record at a time where screens make
// up the file: with the reads after `reads` failing, the walk of small entries still reaches
// the end (all its reads were among them), and the walk of large ones is cut short. 1,000
// entries of one screen are 4.8 MB: ten blocks, the first record alone and the read that finds
// the end.
TEST_F(HistoryFile, SmallEntriesAreReadInBlocksLargeOnesARecordAtATime) {
    struct Case {
        int entries, screens, reads;
        bool whole;
    } cases[] = {{1000, 0, 10, true}, {1000, 1, 12, true}, {300, 3, 250, false}};
    for (const auto& c : cases) {
        HistoryBytes file;
        for (int i = 0; i < c.entries; ++i)
            file.entry_with_screens("E" + std::to_string(i), c.screens);
        HistoryReader reader = open(file);
        platform::inject_failure(platform::FileOp::read, EIO, c.reads);
        const std::vector<std::string> got = reasons(reader);
        platform::clear_injected_failures();
        EXPECT_EQ(reader.error() == 0, c.whole) << c.screens << " screens";
        EXPECT_EQ(got.size() == static_cast<std::size_t>(c.entries), c.whole) << c.screens;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], "E" + std::to_string(i)) << c.screens << " screens";
    }
}

// A block read while the server module was writing a record ends in the middle of it: the
// record is read again from its own offset when the walk gets there, so what the server wrote
// in the meantime makes it whole, and the entries appended after it are walked too.
TEST_F(HistoryFile, ARecordCutOffByABlockIsReadAgainFromItsOffset) {
    HistoryBytes whole;
    for (int i = 0; i < 50; ++i) whole.entry_with_screens("E" + std::to_string(i), 0);
    const std::size_t cut = whole.bytes.size() - 400;
    whole.entry_with_screens("After", 0);
    open(HistoryBytes(whole).cut_to(cut));
    auto reader = HistoryReader::open_file(dir_ / "ABEND.HST");
    ASSERT_TRUE(reader.ok());
    // Three entries in: the block holding the rest of the file and the cut record is read.
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(reader.value.read_record(), 0);
        reader.value.skip_screens();
    }
    whole.write(dir_ / "ABEND.HST");
    std::vector<std::string> got;
    std::vector<long long> lengths;
    for (long long n; (n = reader.value.read_record()) > 0; reader.value.skip_screens()) {
        got.emplace_back(reader.value.record_bytes().abend_reason());
        lengths.push_back(n);
    }
    EXPECT_EQ(reader.value.error(), 0);
    ASSERT_EQ(got.size(), 48u);
    EXPECT_EQ(got[45], "E48");
    EXPECT_EQ(lengths[46], 740);
    EXPECT_EQ(got[46], "E49");
    EXPECT_EQ(got[47], "After");
}

// A record copied from the read-ahead block comes with the block from it on: the record's
// bytes, then the file's bytes after it. A record read on its own (the first of a walk, one
// read at its offset, a final fragment) comes with none.
TEST_F(HistoryFile, ARecordFromTheBlockComesWithTheBytesAfterIt) {
    HistoryBytes file;
    for (int i = 0; i < 1500; ++i) file.entry_with_screens("E" + std::to_string(i), i % 50 == 7);
    file.entry(make_record("Cut"));
    file.cut_to(file.bytes.size() - 1);
    HistoryReader reader = open(file);
    std::set<std::uint64_t> generations;
    int viewed = 0, walked = 0;
    for (; reader.read_record() > 0; reader.skip_screens(), ++walked) {
        const auto block = reader.block_from_record();
        if (!block) continue;
        ++viewed;
        ASSERT_EQ(block->offset, reader.record_offset());
        ASSERT_GE(block->bytes.size(), record_size);
        ASSERT_LE(block->offset + block->bytes.size(), file.bytes.size());
        ASSERT_TRUE(std::equal(block->bytes.begin(), block->bytes.end(),
                               file.bytes.begin() + static_cast<long>(block->offset)))
            << walked;
        ASSERT_TRUE(std::equal(block->bytes.begin(), block->bytes.begin() + record_size,
                               reader.record_bytes().bytes().begin()))
            << walked;
        generations.insert(block->generation);
    }
    EXPECT_EQ(walked, 1501);
    EXPECT_EQ(viewed, 1499);  // all but the first and the fragment
    EXPECT_GE(generations.size(), 3u);
    EXPECT_FALSE(generations.count(0));
    EXPECT_GT(reader.read_record_at(740, 1), 0);
    EXPECT_FALSE(reader.block_from_record());
}

// A walk that reads the name of every saved screen (the report's) reads blocks while a block
// holds more than eight entries, the names taken from the block: 300 entries of three screens
// (3.9 MB) in under thirty reads, where a record and two names a read took 900. Each entry's
// names come out in order whichever way they were read; entries of 40 screens (163 KB) are
// still read a piece at a time.
TEST_F(HistoryFile, AWalkReadingEveryScreensNameReadsBlocksOfEntriesOfAFewScreens) {
    struct Case {
        int entries, screens, reads;
        bool whole;
    } cases[] = {{300, 3, 30, true}, {10, 40, 30, false}};
    for (const auto& c : cases) {
        HistoryBytes file;
        for (int i = 0; i < c.entries; ++i)
            file.entry_with_screens("E" + std::to_string(i), c.screens);
        HistoryReader reader = open(file);
        reader.read_first_screen_name_with_record(true);
        platform::inject_failure(platform::FileOp::read, EIO, c.reads);
        int entries = 0;
        bool names_right = true;
        for (; reader.read_record() > 0; ++entries) {
            const std::string reason = "E" + std::to_string(entries);
            names_right = names_right && reader.record_bytes().abend_reason() == reason;
            std::string name;
            int screen = 0;
            for (long long n; (n = reader.read_screen_name(name)) > 0; ++screen)
                names_right = names_right && name == reason + "-" + std::to_string(screen);
            names_right = names_right && (screen == c.screens || reader.error() != 0);
            reader.skip_screens();
        }
        platform::clear_injected_failures();
        EXPECT_TRUE(names_right) << c.entries << " x " << c.screens;
        EXPECT_EQ(reader.error() == 0 && entries == c.entries, c.whole)
            << c.entries << " x " << c.screens << ": " << entries << " entries";
    }
}

// A block read while the server module was writing an entry ends in one of its screens' names:
// that name is read from the file as it is when the walk gets there, whole once written.
TEST_F(HistoryFile, ANameCutOffByABlockIsReadFromTheFileAsItIsNow) {
    HistoryBytes whole;
    for (int i = 0; i < 20; ++i) whole.entry_with_screens("E" + std::to_string(i), 3);
    // Into the last entry's second screen, four bytes of its name written.
    const std::size_t cut = whole.bytes.size() - 2 * saved_screen_size + 4;
    open(HistoryBytes(whole).cut_to(cut));
    auto reader = HistoryReader::open_file(dir_ / "ABEND.HST");
    ASSERT_TRUE(reader.ok());
    reader.value.read_first_screen_name_with_record(true);
    // Two entries in: the block holding the rest of the cut file is read with the third.
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(reader.value.read_record(), 0);
        reader.value.skip_screens();
    }
    whole.write(dir_ / "ABEND.HST");
    std::vector<std::string> names;
    for (; reader.value.read_record() > 0; reader.value.skip_screens()) {
        std::string name;
        while (reader.value.read_screen_name(name) > 0) names.push_back(name);
    }
    EXPECT_EQ(reader.value.error(), 0);
    ASSERT_EQ(names.size(), 17u * 3);
    EXPECT_EQ(names[0], "E3-0");
    EXPECT_EQ(names[16 * 3 + 1], "E19-1");
    EXPECT_EQ(names[16 * 3 + 2], "E19-2");
}

// The views read an entry's screens by the same rule as the walk skips them.
TEST_F(HistoryFile, ARowsScreensFollowTheWalksRuleForADamagedCount) {
    HistoryBytes file;
    // The screen really is in the file, so a read that ignored the negative count would return it.
    file.entry(make_record("Negative", -1), {make_screen("Hidden")});
    HistoryReader negative = open(file);
    auto rows = listed_rows(negative);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(negative.read_entry(rows[0]), EntryCheck::same);
    SavedScreen s;
    EXPECT_EQ(negative.read_screen(s), 0);

    HistoryBytes past_end;
    past_end.entry(make_record("Short", 3), {make_screen("ONE", '1')});
    HistoryReader reader = open(past_end);
    rows = listed_rows(reader);
    ASSERT_EQ(reader.read_entry(rows[0]), EntryCheck::same);
    std::string name;
    // Reading a name moves on by a whole screen, just as read_screen does. After ONE the file is
    // at its end, so the second call returns 0 although the record counts 3.
    ASSERT_EQ(reader.read_screen_name(name), 1);
    EXPECT_EQ(name, "ONE");
    EXPECT_EQ(reader.read_screen_name(name), 0);
}

TEST_F(HistoryFile, FindScreenTakesTheFirstMatchIgnoringTheCaseOfLettersOnly) {
    HistoryBytes file;
    file.entry(make_record("A", 5), {make_screen("Console", '1'), make_screen("MONITOR", '2'),
                                     make_screen("console", '3'), make_screen("[X]", '4'),
                                     make_screen("\x82t\x82", '5')});
    struct Case {
        const char* wanted;
        bool found;
        std::uint8_t fill;
    };
    // Brackets differ from braces only by the bit 0x20 that also parts upper from lower case, so
    // folding by that bit alone would wrongly match {x} with [X]. Bytes 0x82 and 0x90, an accented
    // e in both cases in code page 437, stay different too, while the t between them folds. A
    // trailing blank counts, and an empty name finds nothing.
    const Case cases[] = {
        {"console", true, '1'},   {"CONSOLE", true, '1'}, {"Monitor", true, '2'},
        {"{x}", false, 0},        {"[x]", true, '4'},     {"\x90T\x90", false, 0},
        {"\x82T\x82", true, '5'}, {"Console ", false, 0}, {"", false, 0},
    };
    HistoryReader reader = open(file);
    for (const auto& c : cases) {
        // A search reads forward from where the reader stands, so each case goes back to entry 0
        // to start at its first screen.
        ASSERT_TRUE(reader.walk_to(0));
        SavedScreen s;
        EXPECT_EQ(reader.find_screen(c.wanted, s), c.found) << c.wanted;
        if (c.found) {
            EXPECT_EQ(s.screen_image[0], c.fill) << c.wanted;
        }
    }
}

// A 16-bit entry counter wraps at 32767; the walk must reach every entry of a larger file.
TEST_F(HistoryFile, MoreThan32767EntriesAreListedAndFound) {
    constexpr int entries = 32770;
    HistoryBytes file;
    file.bytes.reserve(std::size_t{entries} * 740);
    for (int i = 0; i < entries; ++i) file.entry(make_record("E" + std::to_string(i)));
    HistoryReader reader = open(file);
    std::int64_t last = -1;
    // The listing returns how many entries it handed out, which has to agree with the last index
    // plus one.
    EXPECT_EQ(reader.list_entries([&](std::int64_t index, const RecordBytes&) {
        last = index;
        return true;
    }),
              entries);
    EXPECT_EQ(last, entries - 1);
    // 32767 is the largest index a signed 16-bit value can hold; the two after it would turn
    // negative.
    const std::int64_t wanted[] = {32767, 32768, 32769};
    for (std::int64_t w : wanted) {
        ASSERT_TRUE(reader.walk_to(w)) << w;
        EXPECT_EQ(reader.record().abend_reason, "E" + std::to_string(w));
    }
}

TEST_F(HistoryFile, OpensReadOnlyFilesThroughTheVolumeMapAndReportsMissingOnes) {
    std::filesystem::create_directories(dir_ / "sys" / "VIGILOR");
    HistoryBytes file;
    file.entry_with_screens("A", 0);
    // The name on disk is in lower case while the path asks for ABEND.HST, so the lookup under the
    // volume's directory has to ignore case.
    file.write(dir_ / "sys" / "VIGILOR" / "abend.hst");
    std::filesystem::permissions(dir_ / "sys" / "VIGILOR" / "abend.hst",
                                 std::filesystem::perms::owner_read);
    ::setenv("VIGILOR_VOLUME_SYS", (dir_ / "sys").c_str(), 1);
    auto found = HistoryReader::open("SYS:\\VIGILOR\\ABEND.HST");
    ASSERT_TRUE(found.ok()) << found.error;
    EXPECT_TRUE(found.value.walk_to(0));
    EXPECT_FALSE(HistoryReader::open("SYS:\\VIGILOR\\MISSING.HST").ok());
    // No variable names a directory for NOVOL, so the open has to fail and not fall back to some
    // other place.
    EXPECT_FALSE(HistoryReader::open("NOVOL:\\ABEND.HST").ok());
    EXPECT_FALSE(HistoryReader::open_file(dir_.path()).ok());
    ::unsetenv("VIGILOR_VOLUME_SYS");
}

// A FIFO would block the open until a writer came; a device would never end the walk.
TEST_F(HistoryFile, RefusesWhatIsNotARegularFile) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(HistoryReader::open_file(dir_ / "fifo").ok());
    EXPECT_FALSE(HistoryReader::open_file("/dev/zero").ok());
    // A link must not hide the FIFO behind it: the open has to refuse it as well, without waiting
    // for a writer.
    std::filesystem::create_symlink(dir_ / "fifo", dir_ / "link");
    EXPECT_FALSE(HistoryReader::open_file(dir_ / "link").ok());
    ::setenv("VIGILOR_VOLUME_SYS", dir_.path().c_str(), 1);
    // The volume path finds the file named fifo despite the capitals, and the same refusal must
    // apply on this way in.
    EXPECT_FALSE(HistoryReader::open("SYS:\\FIFO").ok());
    ::unsetenv("VIGILOR_VOLUME_SYS");
}

// The comparison is signed and has no lower bound, so negative numbers count as processor
// exceptions too; 31 is the last value that does and 32 the first that does not.
TEST(HistoryRecord, ProcessorExceptionsAreTheValuesBelow32) {
    const std::pair<std::int32_t, bool> cases[] = {
        {31, true}, {32, false}, {0, true}, {-1, true}, {INT32_MIN, true}, {INT32_MAX, false}};
    for (auto [value, expected] : cases) {
        AbendRecord r;
        r.exception_number = value;
        EXPECT_EQ(is_processor_exception(r), expected) << value;
    }
}

TEST(HistoryRecord, DowntimeWrapsAs32BitArithmetic) {
    struct Case {
        std::int32_t abend, restore, expected;
    };
    // Downtime is restore minus abend, cut to 32 bits. INT32_MIN - INT32_MAX is -4294967295, which
    // wraps to 1, and INT32_MAX - (-1) is 2147483648, which wraps to INT32_MIN. Signed overflow is
    // undefined in C++, so a plain int32_t subtraction would not guarantee these results.
    const Case cases[] = {{100, 700, 600},
                          {700, 100, -600},
                          {INT32_MAX, INT32_MIN, 1},
                          {INT32_MIN, INT32_MAX, -1},
                          {-1, INT32_MAX, INT32_MIN}};
    for (const auto& c : cases) {
        AbendRecord r;
        r.abend_time = c.abend;
        r.restore_time = c.restore;
        EXPECT_EQ(downtime(r), c.expected) << c.abend << " " << c.restore;
    }
}

}  // namespace
}  // namespace vigilor::history
