// Every key code through the yes/no question and the one-line input: a key that is in neither
// the dialog's table nor the kit's own changes nothing the dialog shows or answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/typed_character.h"
#include "tests/ui/dialog_key_codes.h"
#include "tests/ui/kit_fixture.h"
#include "ui/input_line.h"
#include "ui/key_tables.h"
#include "ui/yes_no.h"

namespace vigilor::ui {
namespace {

using testing::every_key_code;
using testing::same_screen;

// Runs `dialog` on a fresh kit with the keys `before`, then `key`, then `after`; the screen is
// taken before and after `key`.
template <typename Dialog>
bool key_shows_nothing(int key, const std::vector<int>& after, Dialog dialog) {
    ScriptedBackend backend;
    Screen shown, then;
    backend.check([&](const Screen& s) { shown = s; });
    backend.key(key);
    backend.check([&](const Screen& s) { then = s; });
    for (int k : after) backend.key(k);
    Kit kit(backend, testing::test_identity(), "NO-SUCH-HELP-FILE.HLP");
    dialog(kit);
    return same_screen(shown, then);
}

TEST(DialogKeys, YesNoTakesOnlyTheKeysOfItsTable) {
    for (int key : every_key_code()) {
        if (find_key(yes_no_keys, key) || find_key(kit_keys, key)) continue;
        int answer = 0;
        const bool same = key_shows_nothing(
            key, {key_escape}, [&](Kit& kit) { answer = ask_yes_no(kit, "Save Changes ?"); });
        EXPECT_TRUE(same) << "key " << key << " changed the question";
        EXPECT_EQ(answer, -1) << "key " << key << " answered the question";
    }
}

TEST(DialogKeys, InputLineTakesOnlyTheKeysOfItsTableAndTypedCharacters) {
    for (int key : every_key_code()) {
        if (find_key(line_edit_keys, key) || find_key(kit_keys, key) || key == key_enter ||
            key == key_escape || platform::is_typed_character(key))
            continue;
        std::string buffer = "SYS:\\VIGILOR";
        int result = 0;
        const bool same = key_shows_nothing(key, {key_left, key_enter}, [&](Kit& kit) {
            InputSpec spec;
            spec.label = "Find : ";
            spec.width = 20;
            result = input_line(kit, spec, buffer);
        });
        EXPECT_TRUE(same) << "key " << key << " changed the line";
        EXPECT_EQ(result, input_enter) << "key " << key;
        EXPECT_EQ(buffer, "SYS:\\VIGILOR") << "key " << key;
    }
}

}  // namespace
}  // namespace vigilor::ui
