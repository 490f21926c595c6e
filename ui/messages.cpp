/*
 * Puts the kit's message box and yes/no question behind helpers that each hand the calling screen
 * a plain result code.
 */
#include "ui/messages.h"

#include "ui/message_box.h"
#include "ui/yes_no.h"

namespace vigilor::ui {
namespace {

// A message text is at most 2047 characters, as the kit's box takes it.
constexpr std::size_t max_message_length = 2047;

}  // namespace

int show_message(ui::Kit& kit, std::string_view text, bool wait) {
    if (text.size() > max_message_length) text = text.substr(0, max_message_length);
    // A box left open by an earlier call without wait goes first, so two never stack.
    close_message(kit);
    return message_box(kit, kit.identity().message_title, std::string(text) + "\n",
                       ColourSet::message, wait);
}

int run_new_form(ui::Kit& kit, const std::function<std::unique_ptr<Form>()>& build,
                 const std::function<int(Form&)>& run, int could_not) {
    // The form lives only for this call, so `run` must not keep a reference to it.
    const std::unique_ptr<Form> form = build();
    if (!form) {
        show_message(kit, "Could Not Create Form");
        return could_not;
    }
    return run(*form);
}

int save_changes_check(ui::Form& form) {
    if (form.changed_count() == 0) return save_unchanged;
    switch (ask_yes_no(form.kit(), "Save Changes ?", true)) {
        case 1:
            return save_yes;
        case 0:
            return save_no;
        // An answer other than 1 or 0 keeps the form open.
        default:
            return ui::keep_open;
    }
}

}  // namespace vigilor::ui
