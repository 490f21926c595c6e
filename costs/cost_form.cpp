/*
 * Lets the user enter or change one cost category in a form built from a static field table. Both
 * row functions give run_new_form a builder and a runner; modifying first fills the form from the
 * record behind the key. Both then end in run_cost_form, which reads the fields back and hands the
 * new record's key and row text to the caller.
 */
#include "costs/cost_form.h"

#include <array>
#include <memory>

#include "costs/cost_file.h"
#include "costs/cost_manager.h"
#include "costs/help_topics.h"
#include "ui/form.h"
#include "ui/messages.h"
#include "ui/screen_scope.h"

namespace vigilor::costs {
namespace {

// These indexes must follow the row order of field_table, since the fields are defined in that
// order and read back by index.
constexpr int field_description = 0;
constexpr int field_peak = 1;
constexpr int field_nonpeak = 2;

// clang-format off
constexpr std::array<ui::FieldRow, 3> field_table = {{
    {ui::FieldType::text, "Description", 0, 1, 0, 14, 25, help_topic::description,
     static_cast<int>(max_description_length), ui::TextCase::capitalize},
    {ui::FieldType::floating, "Cost Per Peak Business Hour", 1, 1, 1, 33, 15,
     help_topic::peak_cost},
    {ui::FieldType::floating, "Cost Per Non Peak Business Hour", 2, 1, 2, 33, 15,
     help_topic::nonpeak_cost},
}};
// clang-format on

std::unique_ptr<ui::Form> build_cost_form(ui::Kit& kit) {
    auto form = ui::Form::create(kit, "Cost Category", ui::place_absolute(8), ui::place_absolute(8),
                                 4, 60, -1);
    if (!form) return nullptr;
    for (const ui::FieldRow& row : field_table) form->define(row.spec());
    return form;
}

// Runs the form; on Yes to "Save Changes ?" the new record and its row text go to the kit.
int run_cost_form(ui::Form& form, ui::List& list, std::string& text, std::int32_t& key) {
    const int answer = form.run(ui::save_changes_check);
    // The sign is tested before the bit because a negative answer such as -1 has every bit set and
    // would pass the save_yes mask.
    if (answer <= 0 || (answer & ui::save_yes) == 0) return -1;
    CostCategory record(form.text(field_description), form.floating(field_peak),
                        form.floating(field_nonpeak));
    text = cost_row_text(record);
    key = ui::keep_record(list, record);
    return 0;
}

}  // namespace

int add_cost_row(ui::Kit& kit, ui::List& list, std::string& text, std::int32_t& key) {
    // The form's own lists must not disturb the category list under it.
    ui::ScreenScope scope(kit, {.fresh_list = true});
    return ui::run_new_form(
        kit, [&] { return build_cost_form(kit); },
        [&](ui::Form& form) { return run_cost_form(form, list, text, key); });
}

int modify_cost_row(ui::Kit& kit, ui::List& list, std::string& text, std::int32_t& key) {
    return ui::run_new_form(
        kit, [&] { return build_cost_form(kit); },
        [&](ui::Form& form) {
            // The key still names the old record here; run_cost_form overwrites it only after a
            // save. With no record behind it the form is left unfilled.
            if (const auto* old = ui::list_record<CostCategory>(list, key)) {
                form.set_text(field_description, old->description());
                form.set_float(field_peak, old->peak_hour_cost());
                form.set_float(field_nonpeak, old->nonpeak_hour_cost());
            }
            return run_cost_form(form, list, text, key);
        });
}

}  // namespace vigilor::costs
