// The pager list of the paging form and the "Pager Information" form behind it: add, change and
// delete a pager, and the day list of a pager with its available-days pick.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "paging/help_topics.h"
#include "paging/pager_entry.h"
#include "ui/form.h"
#include "ui/kit.h"

namespace vigilor::paging {

enum PagerField {
    field_pager_name = 0,
    field_switch_number = 1,
    field_pager_number = 2,
    field_on_call_from = 3,
    field_on_call_to = 4,
    field_days = 5,
};
constexpr int pager_field_count = 6;

// The action handlers of the pager list and of a pager's day list (run while that list is the
// kit's current list): Insert, Delete and Enter (the day list: Insert and Delete) are handled
// and keep the list active; any other result is left to the kit.
int handle_pager_list(ui::Kit& kit, int result);
int handle_day_list(ui::Kit& kit, int result);

// Row functions of the kit's add and modify operations over the pager list `pagers`: 0 when a
// row was made (its text in `row_text`, its PagerEntry kept with the list under `key`), -1 when
// nothing is to change.
int add_pager(ui::Kit& kit, ui::List& pagers, std::string& row_text, std::int32_t& key);
int change_pager(ui::Kit& kit, ui::List& pagers, std::string& row_text, std::int32_t& key);
// The kit's current list is the day list; the chosen day name goes into `row_text`.
int pick_available_day(ui::Kit& kit, std::string& row_text);

// 1 when some row of the day list is the day, ignoring case, else 0.
int day_in_list(const ui::List& day_list, std::string_view day_name);

// The pager form with the values of a new pager (8:00 to 17:30, Monday to Friday).
std::unique_ptr<ui::Form> build_pager_form(ui::Kit& kit);
void fill_pager_form(ui::Form& form, const PagerEntry& entry);
PagerEntry pager_entry_of(ui::Form& form);

}  // namespace vigilor::paging
