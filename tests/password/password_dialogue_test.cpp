/*
 * Runs the password change dialogue from the first question to the closing message and checks its
 * return value, the bytes left in the file and the help stack. Keystrokes and screen checks are
 * queued in a scripted backend and played back while the dialogue runs, so a test must lay out its
 * script before it makes the call. In these tests a changed password returns 0 and every other
 * ending returns -1. The scramble addend comes from an environment variable, which is shared by
 * the whole process, so both fixtures unset it before each test.
 */
#include "password/password_dialogue.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <string>
#include <vector>

#include "password/password_file.h"
#include "platform/file_io.h"
#include "tests/siteconfig/file_fixture.h"
#include "tests/siteconfig/screen_fixture.h"

namespace vigilor::password {
namespace {

using testing::expect_shown;
using testing::read_bytes;
using testing::ScreenRig;
using testing::shows;
using testing::TempDir;
using testing::write_bytes;
using ui::key_enter;
using ui::key_escape;

// The three questions in the order in which they are asked. None is contained in another, so
// finding one on the screen tells which step the dialogue has reached.
constexpr const char* old_question = "Enter Old Password To Unload Vigilor";
constexpr const char* new_question = "Enter New Password To Unload Vigilor";
constexpr const char* verify_question = "Re-enter Password For Verification";

// Gives the bytes a file should hold under the default addend. It does not look at the
// environment, so a test that sets another addend has to work out its bytes itself.
std::vector<std::uint8_t> scrambled(const std::string& text) {
    auto s = scramble(text, default_scramble_addend);
    return {s.begin(), s.end()};
}

// Keeps VIGILOR_SCRAMBLE_ADDEND as a test sets it, and unsets it again afterwards.
class AddendVariable {
  public:
    // The last argument of 1 replaces a value that is already set.
    explicit AddendVariable(const char* value) { ::setenv("VIGILOR_SCRAMBLE_ADDEND", value, 1); }
    ~AddendVariable() { ::unsetenv("VIGILOR_SCRAMBLE_ADDEND"); }
    // A copy would unset the variable when it is destroyed, while the first object still counts on
    // it.
    AddendVariable(const AddendVariable&) = delete;
    AddendVariable& operator=(const AddendVariable&) = delete;
};

class PasswordDialogue : public ::testing::Test {
  protected:
    // Declared ahead of bin, whose initializer uses it; members are built in the order of their
    // declaration.
    TempDir dir;
    ScreenRig rig;
    std::filesystem::path bin = dir / "VIGILOR.BIN";

    // A value set in the shell that starts the tests would change the stored bytes and make the
    // comparisons with scrambled() fail.
    void SetUp() override { ::unsetenv("VIGILOR_SCRAMBLE_ADDEND"); }
    int run() { return run_password_dialogue(rig.kit, bin); }
    ui::ScriptedBackend& script() { return rig.backend; }
    // Answers one question: waits for it to show, types the text and Enter; nothing typed may be
    // drawn, in any case of its letters (looked for when it is long enough not to be found in
    // the question itself).
    void answer(const char* question, const std::string& text) {
        script().check(expect_shown(question)).type(text);
        // The text is captured by value because the check runs later, inside run(), when the
        // argument of this call may be gone. It is queued before Enter, so it sees the screen
        // while the question is still open.
        script().check([text](const ui::Screen& s) {
            if (text.size() < 6) return;
            for (int r = 0; r < ui::screen_rows; ++r) {
                std::string row = s.row_text(r);
                for (auto& c : row)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                std::string upper = text;
                for (auto& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                EXPECT_EQ(row.find(upper), std::string::npos) << "row " << r << " shows it";
            }
        });
        script().key(key_enter);
    }
    void acknowledge(const char* message) { script().check(expect_shown(message)).key(key_escape); }
};

// With no file there is no password yet, so Enter alone answers the first question. The file that
// is then created must be read-only, and the help topics pushed on the way must all be gone.
TEST_F(PasswordDialogue, NoFileTakesTheEmptyOldPasswordAndWritesTheNewOne) {
    answer(old_question, "");
    answer(new_question, "open sesame");
    answer(verify_question, "open sesame");
    acknowledge("Password Has Been Changed");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(read_bytes(bin), scrambled("OPEN_SESAME")) << "upper case, blank as underscore";
    EXPECT_TRUE(platform::is_read_only(bin));
    EXPECT_TRUE(rig.kit.help_stack().empty());
}

// Typed letters are stored in upper case, as "x" becoming "X" shows, while this file holds lower
// case. Only a comparison that ignores case lets such a password through.
TEST_F(PasswordDialogue, StoredLowerCasePasswordMatchesTheTypedLetters) {
    write_bytes(bin, scrambled("letmein"));
    answer(old_question, "LetMeIn");
    answer(new_question, "x");
    answer(verify_question, "x");
    acknowledge("Password Has Been Changed");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(read_bytes(bin), scrambled("X"));
}

// The read-only file must be replaced and be read-only again afterwards. An empty password leaves
// a file of no bytes, so the file still exists.
TEST_F(PasswordDialogue, EmptyNewPasswordGivesAnEmptyFile) {
    write_bytes(bin, scrambled("OLD"));
    ASSERT_TRUE(platform::set_read_only(bin, true));
    answer(old_question, "old");
    answer(new_question, "");
    answer(verify_question, "");
    acknowledge("Password Has Been Changed");
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(read_bytes(bin).empty());
    EXPECT_TRUE(platform::is_read_only(bin));
}

TEST_F(PasswordDialogue, LongestPasswordIsStoredWhole) {
    const std::string longest(127, 'K');
    answer(old_question, "");
    // 131 characters are typed and the last four are dropped. The verification gives just the 127,
    // so one character more taken here would end in a mismatch.
    answer(new_question, longest + "MORE");  // the line takes no more than 127
    answer(verify_question, longest);
    acknowledge("Password Has Been Changed");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(read_bytes(bin), scrambled(longest));
}

TEST_F(PasswordDialogue, EndingsThatLeaveTheFileAlone) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> answers;
        // An index into the questions array. With 2, the first two questions are answered from the
        // list and the third gets Escape.
        int escape_at;        // the question answered with Escape (-1: none)
        const char* message;  // nullptr: none
    };
    const Case cases[] = {
        {"escape at the old password", {}, 0, nullptr},
        {"wrong old password", {{old_question, "WRONG"}}, -1, "Password Is Incorrect."},
        {"escape at the new password", {{old_question, "SECRET"}}, 1, "Password Not Changed"},
        {"escape at the verification",
         {{old_question, "SECRET"}, {new_question, "NEW"}},
         2,
         "Password Not Changed"},
        {"mismatch",
         {{old_question, "SECRET"}, {new_question, "NEW"}, {verify_question, "NEX"}},
         -1,
         "Password Mismatch, Password Not Changed."},
    };
    const char* questions[] = {old_question, new_question, verify_question};
    for (const auto& tc : cases) {
        // Every case has its own directory and screen, so neither a changed file nor leftover keys
        // can influence the next one.
        TempDir d;
        ScreenRig r;
        const auto old = scrambled("SECRET");
        write_bytes(d / "VIGILOR.BIN", old);
        for (const auto& [question, text] : tc.answers) {
            r.backend.check(expect_shown(question)).type(text).key(key_enter);
        }
        if (tc.escape_at >= 0)
            r.backend.check(expect_shown(questions[tc.escape_at])).key(key_escape);
        if (tc.message) r.backend.check(expect_shown(tc.message)).key(key_escape);
        EXPECT_EQ(run_password_dialogue(r.kit, d / "VIGILOR.BIN"), -1) << tc.name;
        EXPECT_EQ(read_bytes(d / "VIGILOR.BIN"), old) << tc.name;
        // No keys left means that the dialogue went through the whole script; one that ended a
        // step early would leave some behind even if its return value were right.
        EXPECT_EQ(r.backend.keys_left(), 0u) << tc.name;
        EXPECT_TRUE(r.kit.help_stack().empty()) << tc.name;
    }
}

// A password file that cannot be read must not stand for the empty password: the old password
// cannot be checked, so no answer (the empty one and the right one included) gets past it.
TEST_F(PasswordDialogue, FileThatCannotBeReadLetsNoOldPasswordPass) {
    const auto old = scrambled("SECRET");
    write_bytes(bin, old);
    for (const char* typed : {"", "SECRET"}) {
        platform::inject_failure(platform::FileOp::open_read, EACCES);
        answer(old_question, typed);
        acknowledge("Password Is Incorrect.");
        EXPECT_EQ(run(), -1) << typed;
        EXPECT_EQ(read_bytes(bin), old) << typed;
    }
    // The fixture does not clear failures itself, so it is done here, or the opens of later tests
    // could fail. The checks above are EXPECTs, which carry on after a failure, so this line is
    // still reached.
    platform::clear_injected_failures();
}

TEST_F(PasswordDialogue, EachQuestionPushesOneHelpTopicAndPopsIt) {
    // Topics the help file does not hold are pushed as -1, so the stack is read without one:
    // what matters is that each question pushes one topic and pops it.
    script().check([&](const ui::Screen&) { EXPECT_EQ(rig.kit.help_stack().size(), 1u); });
    // Enter alone passes the old password because there is no file. The check after it expects one
    // topic again and not two, so the first question has popped its own before the second pushes.
    script().key(key_enter);
    script().check([&](const ui::Screen&) { EXPECT_EQ(rig.kit.help_stack().size(), 1u); });
    script().key(key_escape);
    acknowledge("Password Not Changed");
    EXPECT_EQ(run(), -1);
    EXPECT_TRUE(rig.kit.help_stack().empty());
}

TEST_F(PasswordDialogue, BadAddendSettingWritesNothing) {
    struct Case {
        const char* value;
        const char* shown;
    };
    // The first value is no number at all. The second is one, but it moves typed characters onto
    // bytes that end a text: 0xF0 + 0x10 wraps to 0x00.
    const Case cases[] = {{"banana", "Is Not A Number"}, {"0x10", "Would Store Characters"}};
    for (const auto& tc : cases) {
        TempDir d;
        ScreenRig r;
        AddendVariable setting(tc.value);
        // The complaint must be on the screen while the first question is not, so the setting is
        // judged before anything is asked.
        r.backend
            .check([&](const ui::Screen& s) {
                EXPECT_TRUE(shows(s, tc.shown)) << tc.value;
                EXPECT_FALSE(shows(s, old_question)) << tc.value;
            })
            .key(key_escape);
        EXPECT_EQ(run_password_dialogue(r.kit, d / "VIGILOR.BIN"), -1);
        EXPECT_FALSE(platform::file_exists(d / "VIGILOR.BIN")) << tc.value;
    }
}

// The file holds 0x41 + 0x9B = 0xDC, which reads as "A" only with the addend that is set. The new
// password must end up as 0x42 + 0x9B = 0xDD, so the same setting has to reach both the reading
// and the writing.
TEST_F(PasswordDialogue, AddendSettingIsUsedForReadingAndWriting) {
    AddendVariable setting("0x9B");
    write_bytes(bin, {static_cast<std::uint8_t>('A' + 0x9B)});
    answer(old_question, "a");
    answer(new_question, "b");
    answer(verify_question, "b");
    acknowledge("Password Has Been Changed");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(read_bytes(bin), std::vector<std::uint8_t>{static_cast<std::uint8_t>('B' + 0x9B)});
}

// Without a path there is no stored password, so the empty one passes and all three questions are
// asked. That nothing can be saved shows only in the closing message.
TEST_F(PasswordDialogue, UnmappedVolumeCannotBeWritten) {
    answer(old_question, "");
    answer(new_question, "N");
    answer(verify_question, "N");
    acknowledge("Password Not Changed");
    EXPECT_EQ(run_password_dialogue(rig.kit, std::nullopt), -1);
}

class PasswordDialogueWriteFailure : public ::testing::TestWithParam<testing::SaveFailure> {
  protected:
    // The stored password below is scrambled with the default addend, whatever a site sets.
    void SetUp() override { ::unsetenv("VIGILOR_SCRAMBLE_ADDEND"); }
};

TEST_P(PasswordDialogueWriteFailure, ShowsPasswordNotChangedAndKeepsTheOldFile) {
    TempDir dir;
    ScreenRig rig;
    const auto old = scrambled("OLD");
    write_bytes(dir / "VIGILOR.BIN", old);
    // Set before the failing save, so that the check at the end shows the attribute is still in
    // place, even if saving has to lift it for a while.
    ASSERT_TRUE(platform::set_read_only(dir / "VIGILOR.BIN", true));
    const bool missing_dir = GetParam() == testing::SaveFailure::missing_directory;
    // In a missing directory there is no stored password: the empty one passes.
    rig.backend.type(missing_dir ? "" : "OLD").key(key_enter);
    rig.backend.type("NEWPASSWORD").key(key_enter).type("NEWPASSWORD").key(key_enter);
    rig.backend.check([](const ui::Screen& s) { EXPECT_TRUE(shows(s, "Password Not Changed")); });
    rig.backend.key(key_escape);
    int result;
    {
        // The failure lasts only as long as this block, so the checks below look at the file under
        // normal conditions. The dialogue is given the target of the armed object, which need not
        // be the path prepared above.
        auto armed = testing::arm_save_failure(GetParam(), dir / "VIGILOR.BIN");
        result = run_password_dialogue(rig.kit, armed.target);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(read_bytes(dir / "VIGILOR.BIN"), old);
    EXPECT_TRUE(platform::is_read_only(dir / "VIGILOR.BIN"));
    EXPECT_EQ(rig.backend.keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Failures, PasswordDialogueWriteFailure,
                         ::testing::ValuesIn(testing::all_save_failures()),
                         testing::save_failure_name);

}  // namespace
}  // namespace vigilor::password
