/*
 * Checks how INI-style text with sections, key=value lines and semicolon comments is read and
 * rewritten, first on strings and then on files in a temporary directory. The parameterized suites
 * run a table of cases through one short body: a read case parses its text and looks up one key, a
 * rewrite case compares the whole resulting text. The file tests use the calls that take a path
 * and provoke trouble with injected errors, a directory, a FIFO and a file longer than the read
 * limit. A failed read must give the caller's default, and a failed write must leave the old file.
 */
#include "paging/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/file_io.h"
#include "tests/paging/files.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::paging {
namespace {

using testing::files_in;
using testing::put;
using testing::slurp;

using namespace std::string_literals;

// ---- reading -------------------------------------------------------------------------------

struct ReadCase {
    const char* what;
    // A std::string and not a const char*, because one case holds a NUL inside its text; its
    // literal carries the s suffix so that the bytes after the NUL are kept.
    std::string file;
    const char* section;
    const char* key;
    std::string expected;  // "<default>" when the default must come back
};

// GoogleTest prints a parameter through this operator, so a failing case is listed by its
// description and not as raw bytes. It has to stay in the namespace of ReadCase to be found.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) {
    return os << c.what;
}

class ReadText : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadText, FollowsTheProfileRules) {
    const ReadCase& c = GetParam();
    Profile p = Profile::parse(c.file);
    // The default is a text that no case holds as a value, so a missing key can be told from a key
    // with an empty value, which reads as "". The size of 256 is larger than any value in the
    // table, so nothing is cut here.
    EXPECT_EQ(p.read_text(c.section, c.key, "<default>", 256), c.expected) << c.what;
    // Read together with another key in one pass over the section, it comes back the same.
    const std::array<std::string_view, 2> keys = {"NoSuchKey", c.key};
    // Results line up with keys by index: slot 0 belongs to the key that is absent and must be
    // nullopt, slot 1 must agree with the single lookup, including when that finds nothing.
    std::array<std::optional<std::string_view>, 2> got;
    p.section(c.section).values(keys, got);
    EXPECT_EQ(got[0], std::nullopt) << c.what;
    EXPECT_EQ(got[1], p.value(c.section, c.key)) << c.what;
}

// Several keys in one pass: each its first line in the section, in any order of the lines, and
// nothing from the next section.
TEST(ReadText, SeveralKeysInOnePass) {
    // The lines stand in another order than the keys asked for, "name" comes twice with different
    // case, and "days" exists only in [Q], so a scan that runs past the end of [P] would find it.
    Profile p =
        Profile::parse("[P]\r\nOff=2\r\nname=first\r\nName=second\r\nOn=1\r\n[Q]\r\ndays=x\r\n");
    const std::array<std::string_view, 4> keys = {"Name", "On", "Off", "days"};
    std::array<std::optional<std::string_view>, 4> got;
    // Filled beforehand so that the nullopt expected for "days" proves that values() resets a slot
    // it finds no line for, and does not just leave it untouched.
    got.fill("stale");
    p.section("p").values(keys, got);
    EXPECT_EQ(got[0], "first");
    EXPECT_EQ(got[1], "1");
    EXPECT_EQ(got[2], "2");
    EXPECT_EQ(got[3], std::nullopt);
}

// A key matches when the line starts with it and '=' follows at once: "a=b=c" answers key "a=b"
// with "c", while "k =x" and "  k=x" do not answer "k". A line that starts with '[' ends the
// section even when it has no ']'. An unquoted value stops at the first semicolon and then loses
// its trailing blanks, so "hello  ; note" gives "hello"; leading blanks stay.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadText,
    ::testing::Values(
        ReadCase{"plain CR LF", "[Modem]\r\nCom=2\r\n", "Modem", "Com", "2"},
        ReadCase{"LF line ends", "[Modem]\nCom=2\nbaud=1200\n", "Modem", "baud", "1200"},
        ReadCase{"names ignore case", "[MODEM]\r\nCOM=3\r\n", "modem", "com", "3"},
        ReadCase{"semicolon ends an unquoted value", "[v]\r\nalpha=hello;world\r\n", "v", "alpha",
                 "hello"},
        ReadCase{"blanks before the semicolon go", "[v]\r\nalpha=hello  ; note\r\n", "v", "alpha",
                 "hello"},
        ReadCase{"quoted value keeps its quotes and semicolons", "[v]\r\nalpha=\"a;b\" ; c\r\n",
                 "v", "alpha", "\"a;b\""},
        ReadCase{"unclosed quote runs to the end", "[v]\r\nalpha=\"abc;d  \r\n", "v", "alpha",
                 "\"abc;d"},
        ReadCase{"trailing blanks, tabs, backspaces, CR go", "[v]\r\nk=v \t\b \r\r\n", "v", "k",
                 "v"},
        ReadCase{"only junk reads as empty", "[v]\r\nk= \t \r\n", "v", "k", ""},
        ReadCase{"empty value is empty, not the default", "[v]\r\nk=\r\n", "v", "k", ""},
        ReadCase{"leading blanks of a value stay", "[v]\r\nk=  x\r\n", "v", "k", "  x"},
        ReadCase{"blank before = is no key line", "[v]\r\nk =x\r\n", "v", "k", "<default>"},
        ReadCase{"indented key is no key line", "[v]\r\n  k=x\r\n", "v", "k", "<default>"},
        ReadCase{"a longer key is another key", "[v]\r\nkey2=x\r\nkey=y\r\n", "v", "key", "y"},
        ReadCase{"first key line wins", "[v]\r\nk=1\r\nk=2\r\n", "v", "k", "1"},
        ReadCase{"Pager #10 is not Pager #1", "[Pager #10]\r\nName=Ten\r\n", "Pager #1", "Name",
                 "<default>"},
        ReadCase{"Pager #1 after Pager #10", "[Pager #10]\r\nName=Ten\r\n[Pager #1]\r\nName=One",
                 "Pager #1", "Name", "One"},
        ReadCase{"only the first of two sections", "[Modem]\r\nCom=1\r\n[Modem]\r\nbaud=1200\r\n",
                 "Modem", "baud", "<default>"},
        ReadCase{"the first of two sections answers", "[Modem]\r\nCom=1\r\n[modem]\r\nCom=2\r\n",
                 "Modem", "Com", "1"},
        ReadCase{"key of the next section is not taken", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n", "a", "y",
                 "<default>"},
        ReadCase{"a [ line without ] ends the section", "[a]\r\nx=1\r\n[junk\r\ny=2\r\n", "a", "y",
                 "<default>"},
        ReadCase{"keys before any section count nowhere", "Com=5\r\n[Modem]\r\n", "Modem", "Com",
                 "<default>"},
        ReadCase{"text after ] in the header", "[Modem] ; the modem\r\nCom=4\r\n", "Modem", "Com",
                 "4"},
        ReadCase{"comment lines are skipped", "[v]\r\n; k=1\r\nk=2\r\n", "v", "k", "2"},
        ReadCase{"a NUL ends the line", "[v]\r\nk=ab\0cd\r\n"s, "v", "k", "ab"},
        ReadCase{"last line without line end", "[v]\r\nk=last", "v", "k", "last"},
        ReadCase{"empty file", "", "v", "k", "<default>"},
        ReadCase{"section name holding ]", "[a]b]\r\nk=1\r\n", "a]b", "k", "1"},
        ReadCase{"key name holding =", "[s]\r\na=b=c\r\n", "s", "a=b", "c"}));

// The size counts a terminator as a C buffer would: size 4 leaves room for "abc" out of "abcdef",
// and size 3 cuts the default "uvwxyz" to "uv". Sizes 1 and 0 both give an empty text, so size
// less one must not wrap around at 0.
TEST(ReadTextRoom, CutsValueAndDefaultToSizeLessOne) {
    Profile p = Profile::parse("[v]\r\nk=abcdef\r\n");
    EXPECT_EQ(p.read_text("v", "k", "", 4), "abc");
    EXPECT_EQ(p.read_text("v", "missing", "uvwxyz", 3), "uv");
    EXPECT_EQ(p.read_text("v", "k", "", 1), "");
    EXPECT_EQ(p.read_text("v", "k", "", 0), "");
}

TEST(ReadTextRoom, OverlongLineIsOneLine) {
    // Text past 255 characters must not start a line of its own and be taken for a section.
    std::string file = "[v]\r\nk=" + std::string(300, 'x') + "[w]\r\nj=1\r\n";
    Profile p = Profile::parse(file);
    // Size 255 leaves 254 characters of the 300. The "[w]" behind them belongs to the same line,
    // so no section w exists and the next lookup gets its default.
    EXPECT_EQ(p.read_text("v", "k", "", 255), std::string(254, 'x'));
    EXPECT_EQ(p.read_text("w", "j", "<default>", 255), "<default>");
}

TEST(ProfileLimits, SectionsPastTheLimitReadAsMissing) {
    // As many headers as are taken, the last of them a real section, then more.
    std::string text;
    // Writes one header less than the limit, so that [last] is exactly the last one taken and
    // [over] the first one past it. Nameless headers count towards the limit too.
    for (std::size_t i = 1; i < profile_section_limit; ++i) text += "[]\r\n";
    text += "[last]\r\nk=1\r\n[over]\r\nj=2\r\n[Modem]\r\nCom=3\r\n";
    Profile p = Profile::parse(text);
    EXPECT_EQ(p.read_int("last", "k", 0), 1);
    EXPECT_EQ(p.read_int("last", "j", 0), 0) << "the first header not taken ends the last section";
    EXPECT_EQ(p.read_int("over", "j", 0), 0);
    // The file says 3; the default 1 coming back shows that the section was not taken.
    EXPECT_EQ(p.read_int("Modem", "Com", 1), 1);
}

struct IntCase {
    const char* value_line;  // "" for a missing key
    std::int16_t expected;
};

// Shown in the test's name instead of the case's bytes, which hold a pointer and change from
// build to build: the line, with a '_' for every character a test name should not hold.
void PrintTo(const IntCase& c, std::ostream* os) {
    if (!*c.value_line) *os << "no_line";
    // The cast matters because isalnum is undefined for a negative char value. '-' and '+' are
    // kept so that signed cases remain readable.
    for (const char* p = c.value_line; *p; ++p)
        *os << (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+' ? *p : '_');
}

class ReadInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ReadInt, TakesTheNumberAtTheStart) {
    const IntCase& c = GetParam();
    // An empty value_line leaves just a blank line under the header, which is how the missing key
    // case comes about.
    Profile p = Profile::parse(std::string("[Modem]\r\n") + c.value_line + "\r\n");
    EXPECT_EQ(p.read_int("Modem", "Com", 1), c.expected) << "line: " << c.value_line;
}

// The default 1 is for a missing key alone; a key without a leading number reads as 0, as "x5", an
// empty value and a quoted "5" show. Numbers too large keep their low 16 bits as a signed value:
// 32768 becomes -32768, 65536 becomes 0, and 99999 becomes 99999 - 131072 = -31073.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadInt,
    ::testing::Values(IntCase{"Com=5", 5}, IntCase{"", 1}, IntCase{"Com=x5", 0}, IntCase{"Com=", 0},
                      IntCase{"Com=  -12abc", -12}, IntCase{"Com=+7", 7}, IntCase{"Com=\"5\"", 0},
                      IntCase{"Com=3;4", 3}, IntCase{"Com=32767", 32767},
                      IntCase{"Com=32768", -32768}, IntCase{"Com=65536", 0},
                      IntCase{"Com=99999", -31073}, IntCase{"Com=-32768", -32768},
                      IntCase{"Com=123456789012345678901234567890", 2770}));

// ---- reading a file ------------------------------------------------------------------------

class ProfileFile : public ::testing::Test {
  protected:
    // Some tests end with a failure still set up, so it is cleared here lest it hit a file
    // operation of the next test.
    void TearDown() override { platform::clear_injected_failures(); }
    vigilor::testing::TempDir dir;
};

TEST_F(ProfileFile, ReadsEachCallAnew) {
    const fs::path ini = dir / "VGPAGE.INI";
    put(ini, "[Modem]\r\nCom=2\r\nparity=Odd\r\n");
    std::string buffer;
    EXPECT_EQ(profile_read_int("Modem", "Com", 1, ini), 2);
    // The return value is the length of the text put in the buffer, 3 for "Odd"; the section is
    // found although its case differs.
    EXPECT_EQ(profile_read_text("modem", "parity", "even", buffer, 50, ini), 3);
    EXPECT_EQ(buffer, "Odd");
    put(ini, "[Modem]\r\nCom=4\r\n");
    // The file was replaced between the calls, so a copy kept from the first read would still give
    // 2.
    EXPECT_EQ(profile_read_int("Modem", "Com", 1, ini), 4);
}

TEST_F(ProfileFile, UnreadableFileGivesDefaults) {
    std::string buffer;
    EXPECT_EQ(profile_read_int("Modem", "Com", 1, dir / "MISSING.INI"), 1);
    // The default goes through the buffer as a found value does, and its length 4 is returned, so
    // the return value does not tell whether the file was there.
    EXPECT_EQ(profile_read_text("Modem", "parity", "even", buffer, 50, dir / "MISSING.INI"), 4);
    EXPECT_EQ(buffer, "even");
    EXPECT_EQ(profile_read_int("Modem", "Com", 1, dir.path()), 1);  // a directory

    put(dir / "A.INI", "[Modem]\r\nCom=3\r\n");
    platform::inject_failure(platform::FileOp::open_read, EACCES);
    EXPECT_EQ(profile_read_int("Modem", "Com", 1, dir / "A.INI"), 1);
}

TEST_F(ProfileFile, HugeFileIsReadUpToTheLimit) {
    const fs::path ini = dir / "HUGE.INI";
    put(ini, "[Modem]\r\nCom=3\r\n");
    fs::resize_file(ini, profile_read_limit + 4096);  // sparse: NUL bytes after the text
    {
        // Opening with in as well as out keeps the contents; out alone would truncate the file and
        // lose the [Modem] section and the length set above.
        std::ofstream tail(ini, std::ios::binary | std::ios::in | std::ios::out);
        tail.seekp(static_cast<std::streamoff>(profile_read_limit + 10));
        // The leading line feed ends the long run of NUL bytes, so [vgpage] starts a line of its
        // own. It is therefore the read limit, and not the line rules, that hides it.
        tail << "\n[vgpage]\r\npagers=5\r\n";
    }
    Profile p = Profile::read(ini);
    EXPECT_EQ(p.read_int("Modem", "Com", 1), 3);
    EXPECT_EQ(p.read_int("vgpage", "pagers", 0), 0);  // beyond the limit: not read
}

TEST_F(ProfileFile, FifoIsNotWaitedFor) {
    // Nobody opens the other end of this FIFO, so an ordinary blocking open for reading would hang
    // the test here.
    ASSERT_EQ(::mkfifo((dir / "PIPE.INI").c_str(), 0600), 0);
    EXPECT_EQ(profile_read_int("Modem", "Com", 1, dir / "PIPE.INI"), 1);
}

// ---- writing -------------------------------------------------------------------------------

struct WriteCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) {
    return os << c.what;
}

class Rewrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Rewrite, ChangesOnlyTheKey) {
    const WriteCase& c = GetParam();
    // The whole text is compared, so a change to other lines shows as well. What does change
    // beside the key is the line ends: LF comes out as CR LF.
    EXPECT_EQ(profile_rewrite(c.before, c.section, c.key, c.value), c.after) << c.what;
}

// A replaced value gives way just up to the blanks before its comment: "k=old  ; note" becomes
// "k=new  ; note". A missing key is added at the end of the first section with that name, before
// the next header, and a missing section at the end of the text. Keys and sections match as in
// reading, so " k=1" is no key line and "k=2" is added below it.
INSTANTIATE_TEST_SUITE_P(
    Rules, Rewrite,
    ::testing::Values(
        WriteCase{"empty file gets section and key", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        WriteCase{"key line replaced", "[s]\r\nk=old\r\nz=1\r\n", "s", "k", "new",
                  "[s]\r\nk=new\r\nz=1\r\n"},
        WriteCase{"comment and its blanks kept", "[s]\nk=old  ; note\n", "s", "k", "new",
                  "[s]\r\nk=new  ; note\r\n"},
        WriteCase{"comment right after =", "[s]\r\nk=;note\r\n", "s", "k", "v",
                  "[s]\r\nk=v;note\r\n"},
        WriteCase{"key added before the next section", "[s]\na=1\n[t]\nb=2\n", "s", "k", "v",
                  "[s]\r\na=1\r\nk=v\r\n[t]\r\nb=2\r\n"},
        WriteCase{"key added at the end of the file", "[s]\r\na=1\r\n", "s", "k", "v",
                  "[s]\r\na=1\r\nk=v\r\n"},
        WriteCase{"last line without line end is ended first", "[s]\r\na=1", "s", "k", "v",
                  "[s]\r\na=1\r\nk=v\r\n"},
        WriteCase{"new section at the end", "[t]\r\nb=2", "s", "k", "v",
                  "[t]\r\nb=2\r\n[s]\r\nk=v\r\n"},
        WriteCase{"header keeps its case, key takes the caller's", "[MODEM]\r\nCOM=1\r\n", "modem",
                  "Com", "2", "[MODEM]\r\nCom=2\r\n"},
        WriteCase{"only the first section of a name", "[s]\r\na=1\r\n[s]\r\nk=1\r\n", "s", "k", "2",
                  "[s]\r\na=1\r\nk=2\r\n[s]\r\nk=1\r\n"},
        WriteCase{"other lines copied, LF becomes CR LF", "; top\n\n[s]\n; c\nk=1\n", "s", "k", "2",
                  "; top\r\n\r\n[s]\r\n; c\r\nk=2\r\n"},
        WriteCase{"Pager #10 is not Pager #1", "[Pager #10]\r\nName=Ten\r\n", "Pager #1", "Name",
                  "One", "[Pager #10]\r\nName=Ten\r\n[Pager #1]\r\nName=One\r\n"},
        WriteCase{"indented key line is not the key", "[s]\r\n k=1\r\n", "s", "k", "2",
                  "[s]\r\n k=1\r\nk=2\r\n"},
        WriteCase{"empty value", "[s]\r\nk=1\r\n", "s", "k", "", "[s]\r\nk=\r\n"},
        WriteCase{"second key line left alone", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "3",
                  "[s]\r\nk=3\r\nk=2\r\n"}));

TEST(RewriteThenRead, ValueComesBackByTheReadingRules) {
    struct Case {
        const char* value;
        const char* read_back;
    } cases[] = {{"plain", "plain"},   {"a;b", "a"}, {"\"q;x\"", "\"q;x\""},
                 {"trail  ", "trail"}, {"", ""},     {"  lead", "  lead"}};
    for (const Case& c : cases) {
        // The old comment stays behind the new value, so "a;b" is written as "k=a;b ; keep" and
        // reads back as "a", cut at its own semicolon. The quoted value keeps its semicolon, and
        // the blanks of "trail  " merge with those before the comment and are dropped.
        std::string text = profile_rewrite("[s]\r\nk=old ; keep\r\n", "s", "k", c.value);
        EXPECT_EQ(Profile::parse(text).read_text("s", "k", "<default>", 256), c.read_back)
            << "value: " << c.value;
    }
}

TEST_F(ProfileFile, WriteCreatesThenReplaces) {
    const fs::path ini = dir / "VGPAGE.INI";
    // Creating the file returns 0, the same as the failed writes further down, whereas changing an
    // existing file returns 1. The contents are therefore checked as well.
    EXPECT_EQ(profile_write_text("Modem", "Com", "2", ini), 0);
    EXPECT_EQ(slurp(ini), "[Modem]\r\nCom=2\r\n");
    ::chmod(ini.c_str(), 0640);
    EXPECT_EQ(profile_write_text("modem", "baud", "1200", ini), 1);
    EXPECT_EQ(slurp(ini), "[Modem]\r\nCom=2\r\nbaud=1200\r\n");
    struct stat st {};
    ::stat(ini.c_str(), &st);
    // The mask drops the file type bits. The mode set above has to survive the write, although the
    // write goes through creating and renaming a file.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileFile, FailedWriteLeavesTheFileAsItWas) {
    const fs::path ini = dir / "VGPAGE.INI";
    put(ini, "[Modem]\r\nCom=2\r\n");
    // One round for each step of a write, from creating the new file to renaming it over the old
    // one; the old contents must survive a failure at any of these.
    for (auto op : {platform::FileOp::create, platform::FileOp::write, platform::FileOp::flush,
                    platform::FileOp::rename}) {
        platform::inject_failure(op, ENOSPC);
        EXPECT_EQ(profile_write_text("Modem", "Com", "3", ini), 0);
        // Cleared within the round, so that a failure not used up cannot mix with the next one.
        platform::clear_injected_failures();
        EXPECT_EQ(slurp(ini), "[Modem]\r\nCom=2\r\n");
    }
    // Just the profile itself remains: a failed write must remove the file it had begun.
    EXPECT_EQ(files_in(dir.path()), 1);
}

TEST_F(ProfileFile, UnreadableExistingFileIsNotOverwritten) {
    const fs::path ini = dir / "VGPAGE.INI";
    put(ini, "[Modem]\r\nCom=2\r\n");
    // A file that exists but cannot be read must not be treated like a missing one. Starting from
    // empty text would replace it with a lone [vgpage] section and lose [Modem].
    platform::inject_failure(platform::FileOp::open_read, EACCES);
    EXPECT_EQ(profile_write_text("vgpage", "pagers", "0", ini), 0);
    EXPECT_EQ(slurp(ini), "[Modem]\r\nCom=2\r\n");
}

TEST_F(ProfileFile, MissingDirectoryWritesNothing) {
    EXPECT_EQ(profile_write_text("Modem", "Com", "2", dir / "NODIR" / "VGPAGE.INI"), 0);
    // A write creates the file but not the directory it belongs in.
    EXPECT_FALSE(fs::exists(dir / "NODIR"));
}

}  // namespace
}  // namespace vigilor::paging
