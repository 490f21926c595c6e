#include "password/password_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/siteconfig/file_fixture.h"

namespace vigilor::password {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

TEST(ScrambleAddend, DefaultKeepsEveryTypedCharacterOffLineBreakingBytes) {
    EXPECT_TRUE(addend_is_safe(default_scramble_addend));
    // The counter is wider than a byte, since an eight-bit one would never get past 0xFF and the
    // loop would not end.
    for (unsigned c = 0x20; c <= 0xFF; ++c) {
        // The cast wraps the sum to one byte. With an addend of 0xFB, for example, the blank 0x20
        // becomes 0x1B, just above the forbidden 0x1A.
        auto s = static_cast<std::uint8_t>(c + default_scramble_addend);
        EXPECT_TRUE(s != 0x00 && s != 0x0A && s != 0x0D && s != 0x1A) << "character " << c;
    }
}

TEST(ScrambleAddend, SafeValuesAreExactlyThoseTheRuleAllows) {
    // Worked out by hand from the producible set (0x21-0x60, 0x7B-0x7E, 0x80-0xFF): a blank is
    // typed as an underscore, so 0xFA, which would store a blank as 0x1A, is safe.
    const std::vector<unsigned> safe = {0x00, 0x9B, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
    std::vector<unsigned> found;
    for (unsigned a = 0; a < 256; ++a)
        if (addend_is_safe(static_cast<std::uint8_t>(a))) found.push_back(a);
    // Values are collected in rising order like the list, so this fails for an addend too many as
    // well as for one too few.
    EXPECT_EQ(found, safe);
}

TEST(ScrambleAddend, SettingIsParsedAndChecked) {
    struct Case {
        const char* value;
        int addend;  // -1: refused
    };
    // The whole text has to be a decimal number or hexadecimal digits after 0x or 0X; blanks,
    // signs and trailing letters are refused, and "25l" ends in a letter. The eleven-digit value
    // must not wrap into the range of a byte. "10" is a proper number but would store 0xF6 as NUL.
    const Case cases[] = {
        {nullptr, default_scramble_addend},
        {"251", 0xFB},
        {"0xfb", 0xFB},
        {"0XFF", 0xFF},
        {"155", 0x9B},
        {"250", 0xFA},
        {"0", 0},
        {"0x0", 0},
        {"", -1},
        {"0x", -1},
        {"256", -1},
        {"-5", -1},
        {" 251", -1},
        {"251 ", -1},
        {"25l", -1},
        {"0xG1", -1},
        {"99999999999", -1},
        {"1", -1},     // 0xFF + 1 would be stored as NUL
        {"0x0D", -1},  // 0xF3 + 0x0D as NUL
        {"10", -1},
    };
    for (const auto& tc : cases) {
        auto s = parse_addend_setting(tc.value);
        // A null pointer must not be streamed as text, so the unset case gets a label.
        const char* shown = tc.value ? tc.value : "(unset)";
        if (tc.addend < 0) {
            EXPECT_FALSE(s.addend.has_value()) << shown;
            // The message has to name the variable, so that the user can tell which setting to
            // correct.
            EXPECT_NE(s.problem.find("VIGILOR_SCRAMBLE_ADDEND"), std::string::npos) << shown;
        } else {
            // An ASSERT, because the next line reads the value, which is not allowed on an empty
            // optional.
            ASSERT_TRUE(s.addend.has_value()) << shown << ": " << s.problem;
            EXPECT_EQ(*s.addend, tc.addend) << shown;
            EXPECT_TRUE(s.problem.empty()) << shown;
        }
    }
}

TEST(Scramble, RoundTripsEveryByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    for (unsigned a : {0u, 0x9Bu, 0xFBu}) {
        auto addend = static_cast<std::uint8_t>(a);
        auto s = scramble(all, addend);
        // Shows that the bytes really are shifted; the round trip alone would also hold if both
        // functions did nothing. With 0xFB, 0x41 becomes 0x3C.
        EXPECT_EQ(static_cast<std::uint8_t>(s['A']), static_cast<std::uint8_t>('A' + addend));
        EXPECT_EQ(unscramble(s, addend), all);
    }
}

TEST(PasswordCompare, FoldsOnlyAsciiLetters) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // '[' and '{' differ by 0x20, just like a letter and its other case, so a comparison that
    // merely ignores that bit would take them as equal. A blank and an underscore differ here too:
    // turning one into the other belongs to typing, not to comparing.
    const Case cases[] = {
        {"", "", true},
        {"SECRET", "secret", true},
        {"Se_Cr3t", "SE_CR3T", true},
        {"SECRET", "SECRE", false},
        {"A B", "A_B", false},
        {"\x84", "\x8E", false},  // ä, Ä
        {"[", "{", false},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(passwords_match(tc.a, tc.b), tc.equal) << tc.a << " vs " << tc.b;
}

TEST(StoredPassword, LineRules) {
    const std::uint8_t a = default_scramble_addend;
    struct Case {
        const char* name;
        std::string file;
        std::string password;
    };
    // The line ends, the NUL and the 0x1A are added after scrambling, as raw bytes, so the end of
    // the text must be looked for before the addend is taken off. The cases with 127 and 200
    // characters give the same password, since anything past 127 is dropped.
    const Case cases[] = {
        {"empty", "", ""},
        {"plain", scramble("OPEN_SESAME", a), "OPEN_SESAME"},
        {"lower case from another tool", scramble("letmein", a), "letmein"},
        {"127 characters", scramble(std::string(127, 'P'), a), std::string(127, 'P')},
        {"longer is cut", scramble(std::string(200, 'P'), a), std::string(127, 'P')},
        {"LF ends the line", scramble("AB", a) + "\n" + scramble("CD", a), "AB"},
        {"CR LF ends the line", scramble("AB", a) + "\r\n", "AB"},
        {"NUL ends the text", scramble("AB", a) + std::string(1, '\0') + "x", "AB"},
        {"0x1A ends a text file", scramble("AB", a) + "\x1A" + "x", "AB"},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(decode_stored_password(tc.file, a), tc.password) << tc.name;
}

// Only a missing file is the empty password; one that is there but cannot be read is no
// password at all.
TEST(StoredPassword, MissingFileIsEmptyUnreadableOneIsNone) {
    TempDir dir;
    EXPECT_EQ(read_stored_password(dir / "VIGILOR.BIN", default_scramble_addend), "");
    std::filesystem::create_directory(dir / "dir");
    EXPECT_EQ(read_stored_password(dir / "dir", default_scramble_addend), std::nullopt);
    // No writer ever opens this pipe, so a blocking open would hang here instead of giving no
    // password.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    EXPECT_EQ(read_stored_password(dir / "fifo", default_scramble_addend), std::nullopt);
    const std::string old = scramble("OLD", default_scramble_addend);
    write_bytes(dir / "VIGILOR.BIN", std::vector<std::uint8_t>(old.begin(), old.end()));
    platform::inject_failure(platform::FileOp::open_read, EACCES);
    EXPECT_EQ(read_stored_password(dir / "VIGILOR.BIN", default_scramble_addend), std::nullopt);
    platform::clear_injected_failures();
    // The same file reads well once the failure is cleared, so the empty result before it came
    // from the refused open and not from the content.
    EXPECT_EQ(read_stored_password(dir / "VIGILOR.BIN", default_scramble_addend), "OLD");
}

// Gives the permission bits without the file type. If stat fails, the zeroed struct makes the
// result 0.
mode_t mode_of(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(PasswordFileWrite, NewFileIsScrambledReadOnlyAnd0640) {
    TempDir dir;
    const auto path = dir / "VIGILOR.BIN";
    ASSERT_TRUE(write_password_file(path, "NEW_ONE", default_scramble_addend));
    auto bytes = read_bytes(path);
    ASSERT_EQ(bytes.size(), 7u) << "no terminator, no line end";
    EXPECT_EQ(bytes[0], static_cast<std::uint8_t>('N' + default_scramble_addend));
    EXPECT_EQ(read_stored_password(path, default_scramble_addend), "NEW_ONE");
    EXPECT_TRUE(platform::is_read_only(path));
    EXPECT_EQ(mode_of(path) & 0222u, 0u) << "read-only";
    EXPECT_EQ(mode_of(path) & 0007u, 0u) << "others get nothing";
    // A mode of 0, which is also what mode_of gives for a file it cannot stat, would pass both
    // checks above; this one catches it.
    EXPECT_NE(mode_of(path) & 0400u, 0u);
}

TEST(PasswordFileWrite, RewritesAReadOnlyFileKeepingItsOtherModeBits) {
    TempDir dir;
    const auto path = dir / "VIGILOR.BIN";
    write_bytes(path, {'x', 'y', 'z'});
    // 0444 is not what a new file gets, as others may read it, so finding it again shows that the
    // mode was taken over from the old file.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_TRUE(write_password_file(path, "", default_scramble_addend));
    EXPECT_TRUE(read_bytes(path).empty()) << "an empty password is a 0-byte file";
    EXPECT_EQ(mode_of(path), 0444u);
    ASSERT_TRUE(write_password_file(path, std::string(127, 'Q'), default_scramble_addend));
    EXPECT_EQ(read_bytes(path).size(), 127u);
    // Writing cuts at 127 by itself and does not rely on the caller to have limited the length.
    ASSERT_TRUE(write_password_file(path, std::string(150, 'Q'), default_scramble_addend));
    EXPECT_EQ(read_bytes(path).size(), 127u) << "the file never holds more than 127 bytes";
}

class PasswordWriteFailure : public ::testing::TestWithParam<testing::SaveFailure> {};

TEST_P(PasswordWriteFailure, LeavesTheOldFileAndItsAttributeAsTheyWere) {
    TempDir dir;
    const auto path = dir / "VIGILOR.BIN";
    const std::vector<std::uint8_t> old = {'O', 'L', 'D', 'P', 'W'};
    write_bytes(path, old);
    // Read-only from the start, so a save that lifts the attribute and then fails without
    // restoring it is noticed.
    ASSERT_EQ(::chmod(path.c_str(), 0440), 0);
    platform::Status st;
    {
        auto armed = testing::arm_save_failure(GetParam(), path);
        st = write_password_file(armed.target, "NEWPASSWORD", default_scramble_addend);
    }
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(read_bytes(path), old);
    EXPECT_EQ(mode_of(path), 0440u);
    // The old file must be the only name in the directory, so a temporary file left by the failed
    // save fails the test.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"VIGILOR.BIN"});
}

INSTANTIATE_TEST_SUITE_P(Failures, PasswordWriteFailure,
                         ::testing::ValuesIn(testing::all_save_failures()),
                         testing::save_failure_name);

}  // namespace
}  // namespace vigilor::password
