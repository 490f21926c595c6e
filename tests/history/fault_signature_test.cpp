#include "history/fault_signature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "history/signature_cache.h"
#include "platform/bytes.h"
#include "tests/history/history_fixture.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::history {
namespace {

struct NormalizeCase {
    const char* name;
    std::string text;
    std::string normalized;
};

TEST(FaultSignature, NormalizesTheVariablePartsAway) {
    const NormalizeCase cases[] = {
        {"decimal digits", "Server 03", "server #"},
        {"two-digit runs alike", "Server 11", "server #"},
        {"0x and its hex digits", "Page Fault at 0x0012AB40", "page fault at #"},
        {"capital 0X", "at 0X00409c10", "at #"},
        {"0x with no hex digit after it", "0x 0xg", "#x #xg"},
        {"hex word of 4 or more with a digit", "Address 0012AB40 bad", "address # bad"},
        {"hex word without a digit stays", "dead beef", "dead beef"},
        {"hex word shorter than 4", "a12 bc3", "a# bc#"},
        {"not all hex: digits alone go", "Server_03 v4.10 NLM12x", "server_# v#.# nlm#x"},
        {"case of a-z", "PAGE Fault", "page fault"},
        {"CP437 pairs fold", "Proze\xE1 \x8E\x99\x9A \x90", "proze\xE1 \x84\x94\x81 \x82"},
        {"CP437 letters are word bytes",
         "\x8E"
         "1234",
         "\x84#"},
        {"spaces collapse and ends trim", "  General   Protection  ", "general protection"},
        {"only spaces", "    ", ""},
        {"empty", "", ""},
        {"control bytes stay", "a\tb\x01", "a\tb\x01"},
        {"hex run ends a 0x at a non-hex letter", "0x12zz", "#zz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize_fault_text(c.text), c.normalized) << c.name;
        // Normalizing again changes nothing: the output holds no digit.
        EXPECT_EQ(normalize_fault_text(c.normalized), c.normalized) << c.name;
    }
}

struct SameCase {
    const char* name;
    std::int32_t exception_a;
    std::string reason_a, process_a;
    std::int32_t exception_b;
    std::string reason_b, process_b;
    bool same;
};

TEST(FaultSignature, GroupsWhatDiffersOnlyInTheVariableParts) {
    const SameCase cases[] = {
        {"other worker process", 14, "Page Fault", "Server 03", 14, "Page Fault", "Server 11",
         true},
        {"other address", 14, "Page Fault at 0x0012AB40", "Server 01", 14,
         "Page Fault at 0x00409C10", "Server 01", true},
        {"other fault", 14, "Page Fault", "Server 01", 13, "General Protection", "Server 01",
         false},
        {"other processor exception", 14, "Fault", "P", 13, "Fault", "P", false},
        {"software abends alike", 40, "Lost interrupt", "P", 1000, "Lost interrupt", "P", true},
        {"processor against software", 31, "Fault", "P", 32, "Fault", "P", false},
        // The separator keeps a text from sliding from one part into the next.
        {"part boundary", 40, "ab", "c", 40, "a", "bc", false},
        {"case", 14, "PAGE FAULT", "SERVER 1", 14, "page fault", "server 2", true},
    };
    for (const auto& c : cases) {
        const bool same = signature_id(c.exception_a, c.reason_a, c.process_a) ==
                          signature_id(c.exception_b, c.reason_b, c.process_b);
        EXPECT_EQ(same, c.same) << c.name;
    }
}

TEST(FaultSignature, ClassesAndParts) {
    EXPECT_EQ(exception_class(14), "14");
    EXPECT_EQ(exception_class(-1), "-1");
    EXPECT_EQ(exception_class(31), "31");
    EXPECT_EQ(exception_class(32), "software");
    const auto s = fault_signature(14, "Page Fault at 0x1234", "Server 07");
    EXPECT_EQ(s.exception_class, "14");
    EXPECT_EQ(s.reason, "page fault at #");
    EXPECT_EQ(s.process, "server #");
}

// The ids are kept by users: these values are the rule's, fixed for good (FNV-1a over the
// parts, worked out by hand).
TEST(FaultSignature, IdsAreFixed) {
    EXPECT_EQ(format_signature_id(signature_id(14, "Page Fault at 0x0012AB40", "Server 03")),
              "a9bc20f39be4");
    EXPECT_EQ(format_signature_id(signature_id(40, "", "")), "949c592ed9e5");
    EXPECT_EQ(format_signature_id(0), "000000000000");
    EXPECT_EQ(format_signature_id(0xFFFFFFFFFFFFull), "ffffffffffff");
}

TEST(FaultSignature, RecordsAsReadAndDecodedAgree) {
    // A damaged record: reason and process fill their fields with no NUL, the process up to
    // the stack bytes, which must not be read into the process name.
    std::array<std::uint8_t, record_size> b{};
    for (std::size_t i = 0; i < field::abend_reason_width; ++i) b[field::abend_reason + i] = 'R';
    for (std::size_t i = 0; i < field::running_process_width; ++i)
        b[field::running_process + i] = static_cast<std::uint8_t>('0' + i % 10);
    for (std::size_t i = 0; i < stack_size; ++i) b[field::stack_bytes + i] = 'S';
    platform::put_i32(b, field::exception_number, 14);
    const RecordBytes bytes(b);
    const SignatureId id = signature_id(bytes);
    EXPECT_EQ(id, signature_id(decode_record(bytes)));
    EXPECT_EQ(id, signature_id(14, std::string(80, 'R'), "0"));

    // A reason of 79 characters ends at the field's last byte, its NUL.
    AbendRecord r;
    r.abend_reason = std::string(79, 'x');
    r.running_process = "Server 01";
    r.exception_number = 99;
    EXPECT_EQ(signature_id(encode_record(r)), signature_id(99, std::string(79, 'x'), "Server 9"));
}

TEST(FaultSignature, PrefixesOfSixToTwelveDigits) {
    const SignatureId id = 0xA9BC20F39BE4ull;
    struct Case {
        const char* text;
        bool parses;
        bool matches;
    };
    const Case cases[] = {
        {"a9bc20", true, true},   {"A9BC20F39BE4", true, true}, {"a9bc20f39be4", true, true},
        {"a9bc21", true, false},  {"a9bc2", false, false},      {"a9bc20f39be40", false, false},
        {"a9bc2g", false, false}, {"", false, false},           {"a9bc20f39be5", true, false},
    };
    for (const auto& c : cases) {
        const auto prefix = parse_signature_prefix(c.text);
        EXPECT_EQ(prefix.has_value(), c.parses) << c.text;
        if (prefix) {
            EXPECT_EQ(prefix->matches(id), c.matches) << c.text;
        }
    }
}

// A record's bytes with its texts laid in their fields as given (no NUL added: a text as long
// as its field fills it), and bytes after each text's NUL.
RecordBytes raw_record(std::int32_t exception, std::string_view reason, std::string_view process,
                       std::uint8_t after_nul = 0) {
    std::array<std::uint8_t, record_size> b{};
    std::fill(b.begin(), b.end(), after_nul);
    auto lay = [&](std::size_t offset, std::size_t width, std::string_view text) {
        for (std::size_t i = 0; i < width; ++i)
            b[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
        // What follows the NUL is left to the record; the field's bytes after it do not count.
        for (std::size_t i = text.size() + 1; i < width; ++i) b[offset + i] = after_nul;
    };
    lay(field::abend_reason, field::abend_reason_width, reason);
    lay(field::running_process, field::running_process_width, process);
    platform::put_i32(b, field::exception_number, exception);
    return RecordBytes(b);
}

// The cache of raw texts gives every text the rule's id whether it finds the texts or computes
// them, and keeps them as the record holds them, through the table's growth and when full.
TEST(FaultSignature, TheCacheGivesTheRulesIdsAndKeepsTheTexts) {
    struct Case {
        const char* name;
        std::int32_t exception;
        std::string reason, process;
        std::uint8_t after_nul;
    };
    const Case cases[] = {
        {"plain", 14, "Page Fault at 0x0012AB40", "Server 03", 0},
        {"another address: another key, one id", 14, "Page Fault at 0x00409C10", "Server 03", 0},
        {"bytes after the NUL", 14, "Page Fault at 0x0012AB40", "Server 03", 0xAA},
        {"software numbers share a key", 40, "Lost interrupt", "Disk", 0},
        {"", 1000, "Lost interrupt", "Disk", 0},
        {"processor exceptions do not", 13, "Lost interrupt", "Disk", 0},
        {"empty texts", 14, "", "", 0x55},
        {"a word long exactly", 14, "12345678", "abcdefgh", 0},
        {"short texts", 14, "a", "bc", 0xFF},
        {"a reason filling its field", 14, std::string(field::abend_reason_width, 'R'), "P", 0},
        {"a process filling its span", 14, "R", std::string(field::running_process_width, '7'), 0},
        {"a 79-character reason", 99, std::string(79, 'x'), "Server 01", 0},
    };
    SignatureCache cache;
    std::vector<std::uint32_t> keys;
    for (const auto& c : cases) {
        const RecordBytes r = raw_record(c.exception, c.reason, c.process, c.after_nul);
        const SignatureId id = signature_id(r);
        const auto found = cache.find(r);
        EXPECT_EQ(found.id, id) << c.name;
        EXPECT_EQ(found.abend_reason, r.abend_reason()) << c.name;
        EXPECT_EQ(found.running_process, r.running_process()) << c.name;
        ASSERT_NE(found.key, SignatureCache::no_key) << c.name;
        // The same texts as views find the same key.
        const auto again = cache.find(c.exception, r.abend_reason(), r.running_process());
        EXPECT_EQ(again.key, found.key) << c.name;
        EXPECT_EQ(again.id, id) << c.name;
        keys.push_back(found.key);
    }
    // Bytes after the NUL and a software number do not make a new key.
    EXPECT_EQ(keys[2], keys[0]);
    EXPECT_EQ(keys[4], keys[3]);
    EXPECT_NE(keys[5], keys[3]);
    EXPECT_NE(keys[1], keys[0]);
    EXPECT_EQ(cache.find(raw_record(14, cases[0].reason, cases[0].process)).id,
              cache.find(raw_record(14, cases[1].reason, cases[1].process)).id);

    // Enough keys to grow the table several times; the first ones are still found, with the
    // number kept with them.
    for (int i = 0; i < 5000; ++i) {
        const std::string reason = "Fault " + std::to_string(i) + " in module " + std::to_string(i);
        const auto f = cache.find(14, reason, "Server 01");
        EXPECT_EQ(f.id, signature_id(14, reason, "Server 01"));
        if (f.value == 0) cache.set_value(f, static_cast<std::uint32_t>(i + 1));
    }
    for (int i : {0, 1, 2500, 4999}) {
        const std::string reason = "Fault " + std::to_string(i) + " in module " + std::to_string(i);
        const auto f = cache.find(14, reason, "Server 01");
        EXPECT_EQ(f.value, static_cast<std::uint32_t>(i + 1)) << i;
        EXPECT_EQ(cache.abend_reason(f.key), reason) << i;
        EXPECT_EQ(cache.running_process(f.key), "Server 01") << i;
    }
    cache.clear_values();
    EXPECT_EQ(cache.find(14, "Fault 1 in module 1", "Server 01").value, 0u);
    EXPECT_EQ(cache.abend_reason(keys[9]), cases[9].reason);
}

// A history of more records than one read-ahead block holds: texts of every length up to
// their fields (no NUL at all in some), some with a saved screen, three exception classes.
testing::HistoryBytes mixed_history(int entries) {
    testing::HistoryBytes file;
    for (int i = 0; i < entries; ++i) {
        AbendRecord r = testing::make_record(
            std::string(static_cast<std::size_t>(i % 11), 'x') + "Fault " + std::to_string(i % 37),
            i % 97 == 5 ? 1 : 0, 762638703 + i);
        r.running_process = "Server " + std::to_string(i % 5) +
                            std::string(static_cast<std::size_t>(i % 3 * 9), '_');
        r.exception_number = i % 3 == 0 ? 14 : i % 3 == 1 ? 13 : 40;
        if (i == 300) r.abend_reason = std::string(field::abend_reason_width, 'R');
        if (i == 301) r.running_process = std::string(field::running_process_width, 'P');
        std::vector<SavedScreen> screens;
        if (r.screen_count == 1) screens.push_back(testing::make_screen("CONSOLE"));
        file.entry(r, screens);
    }
    return file;
}

// Through the reader the cache hashes the record after the one it is given while the block
// holds it; each record still gets the key, id and texts that its own bytes give.
TEST(FaultSignature, TheCacheThroughTheReaderFindsWhatTheRecordsBytesFind) {
    vigilor::testing::TempDir dir;
    const auto path = dir / "ABEND.HST";
    const int entries = 1600;  // over two blocks of 512 KiB
    auto file = mixed_history(entries);
    // A final fragment, which no block holds whole.
    file.entry(testing::make_record("Cut short"));
    file.cut_to(file.bytes.size() - 100);
    file.write(path);
    auto reader = HistoryReader::open_file(path);
    ASSERT_TRUE(reader.ok());
    SignatureCache through_reader, through_bytes;
    int with_block = 0, count = 0;
    std::vector<std::uint64_t> generations;
    for (; reader.value.read_record() > 0; reader.value.skip_screens(), ++count) {
        const RecordBytes& r = reader.value.record_bytes();
        if (const auto block = reader.value.block_from_record()) {
            ++with_block;
            if (generations.empty() || generations.back() != block->generation)
                generations.push_back(block->generation);
        }
        const auto a = through_reader.find(reader.value);
        const auto b = through_bytes.find(r);
        ASSERT_EQ(a.id, signature_id(r)) << count;
        ASSERT_EQ(a.id, b.id) << count;
        ASSERT_EQ(a.key, b.key) << count;
        ASSERT_EQ(a.abend_reason, r.abend_reason()) << count;
        ASSERT_EQ(a.running_process, r.running_process()) << count;
    }
    EXPECT_EQ(count, entries + 1);
    EXPECT_GT(with_block, entries - 10);
    EXPECT_GE(generations.size(), 3u);
    EXPECT_TRUE(std::is_sorted(generations.begin(), generations.end()));
}

// The hash of the record after the last one is kept with the block's generation: when the file
// is read again from the start, a record at the same offset whose bytes have changed meanwhile
// comes from a new block and is hashed again, its own texts and not the old ones.
TEST(FaultSignature, ARecordReadAgainFromAnotherBlockIsHashedAgain) {
    vigilor::testing::TempDir dir;
    const auto path = dir / "ABEND.HST";
    auto file = mixed_history(20);  // the first screen follows entry 5
    file.write(path);
    auto reader = HistoryReader::open_file(path);
    ASSERT_TRUE(reader.ok());
    SignatureCache cache;
    for (int i = 0; i <= 3; ++i) {
        ASSERT_GT(reader.value.read_record(), 0);
        ASSERT_EQ(i >= 1, reader.value.block_from_record().has_value()) << i;
        cache.find(reader.value);
        reader.value.skip_screens();
    }
    // Entry 4 gets a reason of another length, and another process.
    AbendRecord changed = testing::make_record("Lost interrupt on the bus", 0, 762638707);
    changed.running_process = "Disk driver";
    const auto bytes = encode_record(changed);
    std::copy(bytes.bytes().begin(), bytes.bytes().end(),
              file.bytes.begin() + 4 * static_cast<long>(record_size));
    file.write(path);
    reader.value.rewind();
    ASSERT_TRUE(reader.value.walk_to(4));
    ASSERT_TRUE(reader.value.block_from_record().has_value());
    const auto found = cache.find(reader.value);
    EXPECT_EQ(found.abend_reason, "Lost interrupt on the bus");
    EXPECT_EQ(found.running_process, "Disk driver");
    EXPECT_EQ(found.id, signature_id(changed));
}

// Texts made to share one place in the table (as a hostile file can) cost a bounded walk: the
// cache keeps no more of them than its probe limit, and every one still gets the rule's id.
TEST(FaultSignature, TextsThatShareOnePlaceAreKeptOnlyUpToTheProbeLimit) {
    constexpr std::size_t first_table = 1024;  // the table's size until it first grows
    std::vector<std::string> reasons;
    const std::uint64_t place = SignatureCache::place_of(14, "Fault 0", "P") % first_table;
    for (int i = 0; reasons.size() < SignatureCache::probe_limit + 40; ++i) {
        std::string reason = "Fault " + std::to_string(i);
        if (SignatureCache::place_of(14, reason, "P") % first_table == place)
            reasons.push_back(std::move(reason));
    }
    ASSERT_LT(10 * reasons.size(), 7 * first_table);  // no growth that would spread them
    SignatureCache cache;
    std::size_t kept = 0;
    for (int round = 0; round < 2; ++round)
        for (const auto& reason : reasons) {
            const auto found = cache.find(14, reason, "P");
            ASSERT_EQ(found.id, signature_id(14, reason, "P")) << reason;
            if (round == 0) kept += found.key != SignatureCache::no_key;
            if (found.key != SignatureCache::no_key)
                EXPECT_EQ(cache.abend_reason(found.key), reason);
        }
    EXPECT_GT(kept, 0u);
    EXPECT_LE(kept, SignatureCache::probe_limit);
    // Texts of other places are kept as ever.
    EXPECT_NE(cache.find(14, "General Protection", "Q").key, SignatureCache::no_key);
}

TEST(FaultSignature, AFullCacheComputesTheRestAndStopsLookingWhenItMissesMostly) {
    SignatureCache cache(2);
    const auto a = cache.find(14, "Page Fault at 0x1", "Server 1");
    const auto b = cache.find(13, "General Protection", "Server 2");
    EXPECT_NE(a.key, SignatureCache::no_key);
    EXPECT_NE(b.key, SignatureCache::no_key);
    // A third text is not kept; every text, kept or not, has the rule's id.
    for (int round = 0; round < 3000; ++round) {
        const std::string reason = "Page Fault at 0x" + std::to_string(100000 + round);
        const auto f = cache.find(14, reason, "Server 1");
        EXPECT_EQ(f.key, SignatureCache::no_key);
        ASSERT_EQ(f.id, signature_id(14, reason, "Server 1")) << round;
        ASSERT_EQ(f.abend_reason, reason);
    }
    // Past the window of misses it has stopped looking: a kept text is computed too.
    const auto late = cache.find(14, "Page Fault at 0x1", "Server 1");
    EXPECT_EQ(late.key, SignatureCache::no_key);
    EXPECT_EQ(late.id, a.id);
    // No room for the texts at all: nothing is kept.
    SignatureCache tiny(10, 8);
    EXPECT_EQ(tiny.find(14, "Page Fault", "Server 1").key, SignatureCache::no_key);
}

}  // namespace
}  // namespace vigilor::history
