// The plausibility rule of a record and of a whole file, over a table of small files: histories
// as the server module writes them (growing ones too) read as histories, and damage or files of
// another kind do not.
#include "history/history_shape.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/fd.h"
#include "tests/history/history_fixture.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::history {
namespace {

using testing::HistoryBytes;
using testing::make_record;

// Starts from one good record, lets the caller change its fields before encoding, and returns a
// plain vector that the helpers below can patch or shorten. The parameter is a function pointer,
// so only lambdas without captures fit; a value known at run time, such as a count, is put into
// the encoded bytes instead.
std::vector<std::uint8_t> record_with(void (*change)(AbendRecord&)) {
    AbendRecord r = make_record("Page Fault");
    change(r);
    auto bytes = encode_record(r);
    return {bytes.bytes().begin(), bytes.bytes().end()};
}

TEST(HistoryShape, TheRuleOfOneRecord) {
    struct Case {
        std::string label;
        std::vector<std::uint8_t> bytes;
        bool plausible;
    };
    // Patches the encoded bytes, so the count under test is exactly the given one, whatever
    // encode_record would make of it.
    auto with_count = [](std::int32_t count) {
        auto b = record_with([](AbendRecord&) {});
        platform::put_i32(b, field::screen_count, count);
        return b;
    };
    auto named = [](std::string name) {
        auto b = record_with([](AbendRecord&) {});
        // Fills the whole field, with zeros after the name, so nothing of the old name is left
        // behind. A name as long as the field leaves no zero in it.
        for (std::size_t i = 0; i < field::server_name_width; ++i)
            b[i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0;
        return b;
    };
    // Keeps the first n bytes, as in a record only partly written. Keep n within the size, since
    // resize would pad with zeros beyond it.
    auto first = [](std::vector<std::uint8_t> b, std::size_t n) {
        b.resize(n);
        return b;
    };
    // A fragment is judged only by the bytes it has. "FILESERVER" cut to 4 bytes has no NUL yet
    // but may still get one, so it passes. The count takes 4 bytes: with 3 of them present, -5 is
    // not judged, and with all 4 it is rejected.
    const std::vector<Case> cases = {
        {"a record as the server writes it", record_with([](AbendRecord&) {}), true},
        {"times at both ends of 32 bits", record_with([](AbendRecord& r) {
             r.abend_time = INT32_MIN;
             r.restore_time = INT32_MAX;
         }),
         true},
        {"no saved screens", with_count(0), true},
        {"the most saved screens", with_count(plausible_screen_limit), true},
        {"one screen too many", with_count(plausible_screen_limit + 1), false},
        {"a negative count", with_count(-1), false},
        {"a name of 47 characters", named(std::string(47, 'S')), true},
        {"CP437 letters in the name", named("F\x8E\x99S"), true},
        {"a name of 48 characters and no NUL", named(std::string(48, 'S')), false},
        {"an empty name", named(""), false},
        {"a control character in the name", named("FS\x01"), false},
        {"DEL in the name", named("FS\x7F"), false},
        {"a fragment inside the name", first(named("FILESERVER"), 4), true},
        {"a fragment with a control character", first(named("F\tS"), 3), false},
        {"a fragment before the count", first(with_count(-5), field::screen_count + 3), true},
        {"a fragment holding a bad count", first(with_count(-5), field::screen_count + 4), false},
        {"no bytes", {}, false},
        {"text", first(std::vector<std::uint8_t>(800, 'x'), 740), false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_plausible_record(c.bytes), c.plausible) << c.label;
}

TEST(HistoryShape, TheRuleOfAWholeFile) {
    struct Case {
        std::string label;
        std::vector<std::uint8_t> bytes;
        bool history;
    };
    // Entry i gets i screens. Three entries are thus a record, a record with one screen, and a
    // record with two, which the offsets below rely on.
    auto history = [](int entries) {
        HistoryBytes h;
        for (int i = 0; i < entries; ++i) h.entry_with_screens("Entry " + std::to_string(i), i);
        return h;
    };
    auto bad_second_count = [&] {
        HistoryBytes h = history(2);
        // Entry 0 has no screens, so the second record starts at record_size. The first one stays
        // good, and the check must walk on to find the damage.
        platform::put_i32(h.bytes, record_size + field::screen_count, 5000);
        return h.bytes;
    };
    auto stray_bytes_after = [&] {
        HistoryBytes h = history(3);
        // These bytes stand where a fourth record would begin.
        h.bytes.insert(h.bytes.end(), 800, 'x');
        return h.bytes;
    };
    auto overwritten_in_place = [&] {
        HistoryBytes h = history(3);
        // The third record follows two records and one screen. Zeros at its start leave an empty
        // name, while the length of the file stays right.
        for (std::size_t i = 0; i < 40; ++i) h.bytes[record_size * 2 + saved_screen_size + i] = 0;
        return h.bytes;
    };
    // An unfinished tail is accepted only behind a complete first record. With 4080 bytes to a
    // screen, the first cut leaves 100 bytes of the third record, and the second leaves 2000 bytes
    // of that entry's first screen.
    const std::vector<Case> cases = {
        {"three entries", history(3).bytes, true},
        {"one entry without screens", history(1).bytes, true},
        {"a last record still being written", history(3).cut_to(record_size * 2 + 4080 + 100).bytes,
         true},
        {"a last entry's screens still being written",
         history(3).cut_to(record_size * 3 + 4080 + 2000).bytes, true},
        {"a record the rule rejects after the first", bad_second_count(), false},
        {"bytes after the last entry", stray_bytes_after(), false},
        {"a record cleared in place", overwritten_in_place(), false},
        {"an empty file", {}, false},
        {"a first record still being written", history(1).cut_to(300).bytes, false},
        {"a line of text", std::vector<std::uint8_t>(20, 't'), false},
        {"a report", std::vector<std::uint8_t>(5000, 'r'), false},
        {"zero bytes", std::vector<std::uint8_t>(record_size * 4, 0), false},
    };
    vigilor::testing::TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir / "file";
        HistoryBytes{c.bytes}.write(path);
        platform::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        // Stops here because a descriptor that failed to open could let the rows expecting false
        // pass for the wrong reason.
        ASSERT_TRUE(fd) << c.label;
        EXPECT_EQ(reads_as_history(fd.get()), c.history) << c.label;
    }
}

// Only a regular file can read as a history: a directory or a device is never walked.
TEST(HistoryShape, NoHistoryButAFile) {
    vigilor::testing::TempDir dir;
    // Both open for reading without error, so the refusal has to come from reads_as_history
    // itself. Reading /dev/zero would never reach an end.
    for (const char* path : {"/dev/zero", dir.path().c_str()}) {
        platform::Fd fd(::open(path, O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd) << path;
        EXPECT_FALSE(reads_as_history(fd.get())) << path;
    }
}

}  // namespace
}  // namespace vigilor::history
