// The shared screen helpers every screen of the console uses: the message box with the
// console's title and the save-changes check of the forms.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "ui/form.h"
#include "ui/kit.h"

namespace vigilor::ui {

// Shows the message box titled "<<< INFORM >>>"; with wait it returns once the user has
// acknowledged it (-1), without it leaves the box open.
int show_message(ui::Kit& kit, std::string_view text, bool wait = true);

// Runs `run` on the form `build` makes. When no form can be had (the kit's allocation seam),
// says "Could Not Create Form" and returns `could_not` without running anything.
int run_new_form(ui::Kit& kit, const std::function<std::unique_ptr<Form>()>& build,
                 const std::function<int(Form&)>& run, int could_not = -1);

// The exit handler of every form: 8 nothing changed, 1 No, 128 Yes, -1 Escape.
constexpr int save_unchanged = 8;
constexpr int save_no = 1;
constexpr int save_yes = 128;
int save_changes_check(ui::Form& form);

}  // namespace vigilor::ui
