/*
 * Builds the three-field cost form and runs it for adding and modifying a category. Both ways
 * create a new form, and modifying fills it from the row's record before it runs. They share the
 * last step, which replaces the row's text and data together, and only after the user chose to
 * save; otherwise both stay as they were and -1 comes back.
 */
#include "costs/cost_form.h"

#include <memory>

#include "costs/cost_file.h"
#include "costs/cost_manager.h"
#include "costs/help_topics.h"
#include "ui/form.h"
#include "ui/messages.h"
#include "ui/screen_scope.h"

namespace vigilor::costs {
namespace {

// These numbers must match the order of the define calls in build_cost_form; moving a call without
// its number would read a value from the wrong field.
constexpr int field_description = 0;
constexpr int field_peak = 1;
constexpr int field_nonpeak = 2;

std::unique_ptr<ui::Form> build_cost_form(ui::Kit& kit) {
    auto form = ui::Form::create(kit, "Cost Category", ui::place_absolute(8), ui::place_absolute(8),
                                 4, 60, -1);
    if (!form) return nullptr;
    ui::FieldSpec description;
    description.type = ui::FieldType::text;
    description.prompt = "Description";
    description.prompt_row = 0, description.prompt_col = 1;
    description.data_row = 0, description.data_col = 14, description.width = 25;
    description.max_length = static_cast<int>(max_description_length);
    description.text_case = ui::TextCase::capitalize;
    description.help_topic = help_topic::description;
    form->define(description);

    ui::FieldSpec cost;
    cost.type = ui::FieldType::floating;
    cost.prompt = "Cost Per Peak Business Hour";
    cost.prompt_row = 1, cost.prompt_col = 1;
    cost.data_row = 1, cost.data_col = 33, cost.width = 15;
    cost.help_topic = help_topic::peak_cost;
    form->define(cost);
    // The same spec serves the second cost field: type, columns and width carry over, and only the
    // prompt, the rows and the help topic change.
    cost.prompt = "Cost Per Non Peak Business Hour";
    cost.prompt_row = 2, cost.data_row = 2;
    cost.help_topic = help_topic::nonpeak_cost;
    form->define(cost);
    return form;
}

// Runs the form; on Yes to "Save Changes ?" the new record and its row text go to the kit.
int run_cost_form(ui::Form& form, std::string& text, std::any& data) {
    const int answer = form.run(ui::save_changes_check);
    // Zero and negative answers are turned away before the bit test, because a negative number
    // such as -1 has the save bit set too.
    if (answer <= 0 || (answer & ui::save_yes) == 0) return -1;
    CostCategory record(form.text(field_description), form.floating(field_peak),
                        form.floating(field_nonpeak));
    text = cost_row_text(record);
    data = record;
    return 0;
}

}  // namespace

int add_cost_row(ui::Kit& kit, std::string& text, std::any& data) {
    // The form's own lists must not disturb the category list under it.
    ui::ScreenScope scope(kit, {.fresh_list = true});
    auto form = build_cost_form(kit);
    if (!form) {
        ui::show_message(kit, "Could Not Create Form");
        return -1;
    }
    return run_cost_form(*form, text, data);
}

int modify_cost_row(ui::Kit& kit, std::string& text, std::any& data) {
    auto form = build_cost_form(kit);
    if (!form) {
        ui::show_message(kit, "Could Not Create Form");
        return -1;
    }
    // The pointer form of any_cast gives null when the row holds no CostCategory, and the form
    // then opens without old values instead of throwing.
    if (const auto* old = std::any_cast<CostCategory>(&data)) {
        form->set_text(field_description, old->description());
        form->set_float(field_peak, old->peak_hour_cost());
        form->set_float(field_nonpeak, old->nonpeak_hour_cost());
    }
    return run_cost_form(*form, text, data);
}

}  // namespace vigilor::costs
