#include "password/password_dialogue.h"

#include <string>

#include "password/help_topics.h"
#include "password/password_file.h"
#include "platform/dos_path.h"
#include "ui/input_line.h"
#include "ui/messages.h"
#include "ui/screen_scope.h"

namespace vigilor::password {
namespace {

constexpr int input_width = 65;

// The four buffers of one run; nothing of them outlives it, on any way out.
struct Buffers {
    std::string stored, typed_old, typed_new, typed_again;
    Buffers() {
        // Room for the whole line up front, so that typing never leaves a copy behind in
        // memory given back by a growing buffer.
        for (auto* b : {&stored, &typed_old, &typed_new, &typed_again})
            b->reserve(max_password_length + 1);
    }
    ~Buffers() {
        for (auto* b : {&stored, &typed_old, &typed_new, &typed_again}) wipe(*b);
    }
    Buffers(const Buffers&) = delete;
    Buffers& operator=(const Buffers&) = delete;
};

// One hidden question; false when the user left it with Escape.
bool ask(ui::Kit& kit, int help_topic, const char* question, std::string& buffer) {
    ui::InputSpec spec;
    spec.title = question;
    spec.width = input_width;
    spec.max_length = static_cast<int>(max_password_length);
    spec.upper_case = true;
    spec.hidden = true;
    ui::ScreenScope scope(kit, {.help = help_topic});
    const int result = ui::input_line(kit, spec, buffer);
    return (result & ui::input_escape) == 0;
}

}  // namespace

int run_password_dialogue(ui::Kit& kit) {
    return run_password_dialogue(kit, platform::resolve_dos_path(password_dos_path));
}

int run_password_dialogue(ui::Kit& kit, const std::optional<std::filesystem::path>& file) {
    const AddendSetting setting = scramble_addend_setting();
    if (!setting.addend) {
        // The server module could not read a file scrambled with this value: write nothing.
        ui::show_message(kit, setting.problem + ". Password Not Changed");
        return -1;
    }
    const std::uint8_t addend = *setting.addend;
    Buffers b;
    // A password file that is there but cannot be read checks no old password: every answer is
    // refused, as a wrong one is (only a missing file stands for the empty password).
    bool stored_known = true;
    if (file) {
        std::optional<std::string> stored = read_stored_password(*file, addend);
        stored_known = stored.has_value();
        if (stored) {
            b.stored.assign(*stored);
            wipe(*stored);
        }
    }

    if (!ask(kit, help_topic::old_password, "Enter Old Password To Unload Vigilor", b.typed_old))
        return -1;
    if (!stored_known || !passwords_match(b.stored, b.typed_old)) {
        ui::show_message(kit, "Password Is Incorrect.");
        return -1;
    }
    if (!ask(kit, help_topic::new_password, "Enter New Password To Unload Vigilor", b.typed_new) ||
        !ask(kit, help_topic::verify_password, "Re-enter Password For Verification",
             b.typed_again)) {
        ui::show_message(kit, "Password Not Changed");
        return -1;
    }
    if (!passwords_match(b.typed_new, b.typed_again)) {
        ui::show_message(kit, "Password Mismatch, Password Not Changed.");
        return -1;
    }
    kit.show_busy();
    if (!file || !write_password_file(*file, b.typed_again, addend)) {
        ui::show_message(kit, "Password Not Changed");
        return -1;
    }
    ui::show_message(kit, "Password Has Been Changed");
    return 0;
}

}  // namespace vigilor::password
