/*
 * Lets the user edit the pagers of a paging form and the on-call days of one pager. The two
 * handlers pass a list's result code to ui::edit_list together with the functions that make a row.
 * For a pager, such a function builds a new form, fills it with the old entry when one is being
 * changed, runs it, and keeps the outcome as a PagerEntry record beside the row's text. For a day,
 * it offers the weekdays the list does not hold yet. Form and entry are converted by
 * fill_pager_form and pager_entry_of, which must cover the same fields.
 */
#include "paging/pager_list.h"

#include <algorithm>
#include <array>

#include "paging/help_topics.h"
#include "paging/profile.h"
#include "ui/list_ops.h"
#include "ui/messages.h"
#include "ui/pick_list.h"
#include "ui/screen_scope.h"

namespace vigilor::paging {
namespace {

using ui::FieldRow;
using ui::FieldSpec;
using ui::FieldType;
using ui::TextCase;

constexpr int pager_text_length = 25;

// clang-format off
constexpr std::array<FieldRow, pager_field_count> field_table = {{
    {FieldType::text, "Name", 0, 1, 0, 6, 25,
     help_topic::pager_name, pager_text_length, TextCase::capitalize},
    {FieldType::text, "Number For Alpha Pager Switch", 1, 1, 1, 32, 15,
     help_topic::switch_number, pager_text_length,
     TextCase::upper},
    {FieldType::text, "Pager Number or PIN", 2, 1, 2, 32, 15,
     help_topic::pager_number, pager_text_length,
     TextCase::upper},
    {FieldType::time, "On-Call From", 3, 1, 3, 14, 10,
     help_topic::on_call_from, 0, TextCase::as_typed},
    {FieldType::time, "To", 3, 26, 3, 30, 10, help_topic::on_call_to, 0, TextCase::as_typed},
    {FieldType::choice, "Days", 4, 1, 4, 6, 10, help_topic::days, 0, TextCase::as_typed},
}};
// clang-format on

constexpr platform::TimeOfDay initial_from{8, 0, 0};
constexpr platform::TimeOfDay initial_to{17, 30, 0};

// The sign is tested as well as the bit: a negative answer such as -1 has every bit set and would
// otherwise pass for Yes.
bool saved(int answer) {
    return answer > 0 && (answer & ui::save_yes) != 0;
}

// Runs a pager form to its end; the new entry and its row on Yes to "Save Changes ?".
int run_pager_form(ui::Form& form, ui::List& pagers, std::string& row_text, std::int32_t& key) {
    if (!saved(form.run(ui::save_changes_check))) return -1;
    PagerEntry made = pager_entry_of(form);
    // The row text has to be made first, since the next line moves the entry's strings into the
    // record.
    row_text = pager_row(made);
    key = ui::keep_record(pagers, std::move(made));
    return 0;
}

void set_days(ui::Form& form, const std::vector<std::string>& names) {
    ui::List& days = form.field_list(field_days);
    days.clear();
    for (const std::string& name : names) days.append(name);
    // -1 stands for no current row. The top goes back to 0 as well, because an earlier scroll
    // position could lie past the end of a shorter list.
    days.current = days.empty() ? -1 : 0;
    days.top = 0;
}

}  // namespace

int handle_pager_list(ui::Kit& kit, int result) {
    return ui::edit_list(
        kit,
        {.add = [&](ui::List& l, std::string& t,
                    std::int32_t& key) { return add_pager(kit, l, t, key); },
         .delete_question = "Delete Pager ?",
         .modify = [&](ui::List& l, std::string& t,
                       std::int32_t& key) { return change_pager(kit, l, t, key); }},
        result);
}

int handle_day_list(ui::Kit& kit, int result) {
    // Enter on a day is no edit: it closes the list.
    return ui::edit_list(kit,
                         {.add = [&](ui::List&, std::string& t,
                                     std::int32_t&) { return pick_available_day(kit, t); },
                          .delete_question = "Delete Day ?"},
                         result);
}

int add_pager(ui::Kit& kit, ui::List& pagers, std::string& row_text, std::int32_t& key) {
    return ui::run_new_form(
        kit, [&] { return build_pager_form(kit); },
        [&](ui::Form& form) { return run_pager_form(form, pagers, row_text, key); });
}

int change_pager(ui::Kit& kit, ui::List& pagers, std::string& row_text, std::int32_t& key) {
    return ui::run_new_form(
        kit, [&] { return build_pager_form(kit); },
        [&](ui::Form& form) {
            // The old record is looked up before run_pager_form overwrites `key` with the new
            // record's key. A row without a record fills the form from an empty entry, which also
            // replaces the times and days of a new pager.
            const auto* old = ui::list_record<PagerEntry>(pagers, key);
            fill_pager_form(form, old ? *old : PagerEntry{});
            return run_pager_form(form, pagers, row_text, key);
        });
}

int pick_available_day(ui::Kit& kit, std::string& row_text) {
    std::vector<std::string> available;
    // Gathered before the fresh list is opened, because from then on kit.list() is the pick's own
    // list and not the day list. With Monday to Friday taken, Sunday and Saturday are offered.
    for (std::string_view day : weekday_names) {
        if (day_in_list(kit.list(), day) == 0) available.emplace_back(day);
    }
    ui::ScreenScope list_scope(kit, {.fresh_list = true});
    ui::List& list = kit.list();
    // Keeps the days in week order, as they were gathered.
    list.set_order(ui::List::Order::insertion);
    for (const std::string& day : available) list.append(day);
    list.current = list.empty() ? -1 : 0;

    ui::ScreenScope scope(kit, {.help = help_topic::available_days});
    ui::PickListSpec spec;
    spec.title = "Available Days";
    // When all seven days are taken the list is empty, and the pick still gets one row.
    spec.rows = std::max(list.count(), 1);
    spec.min_width = 25;
    spec.accept = ui::result_escape | ui::result_enter;
    std::string chosen;
    const int result = ui::run_pick_list(kit, spec, [&](int code, ui::ListEntry* current) {
        // Enter on an empty list has no current entry; `chosen` then stays empty and the function
        // returns -1, as it does after Escape.
        if (code == ui::result_enter && current != nullptr) chosen = list.current_text();
        return code;
    });

    if (result != ui::result_enter || chosen.empty()) return -1;
    row_text = chosen;
    return 0;
}

int day_in_list(const ui::List& day_list, std::string_view day_name) {
    for (int i = 0; i < day_list.count(); ++i)
        if (equal_ignoring_case(day_list.entry_text(i), day_name)) return 1;
    return 0;
}

std::unique_ptr<ui::Form> build_pager_form(ui::Kit& kit) {
    auto form = ui::Form::create(kit, "Pager Information", ui::place_absolute(6),
                                 ui::place_absolute(10), 6, 55, help_topic::pager_form);
    if (!form) return nullptr;
    for (const FieldRow& row : field_table) {
        FieldSpec spec = row.spec();
        if (row.type == FieldType::choice) {
            spec.list_title = "Day Of The Week";
            spec.list_rows = 5;
            spec.list_min_width = 20;
            spec.editable = true;
            // Indexes 1 to 5 of the names, which start with Sunday: Monday to Friday. The end at
            // index 6, Saturday, is not included.
            spec.choices.assign(weekday_names.begin() + 1, weekday_names.begin() + 6);
            // The action holds the kit by reference, so the kit must outlive the form.
            spec.action = [&kit](int result, ui::ListEntry*) {
                return handle_day_list(kit, result);
            };
        }
        form->define(spec);
    }
    form->set_time(field_on_call_from, initial_from);
    form->set_time(field_on_call_to, initial_to);
    return form;
}

void fill_pager_form(ui::Form& form, const PagerEntry& entry) {
    form.set_text(field_pager_name, entry.pager_name);
    form.set_text(field_switch_number, entry.switch_number);
    form.set_text(field_pager_number, entry.pager_number);
    form.set_time(field_on_call_from, on_call_time(entry.on_call_from));
    form.set_time(field_on_call_to, on_call_time(entry.on_call_to));
    // Replaces the days build_pager_form put in: "1000001" leaves just Sunday and Saturday in the
    // list.
    set_days(form, day_names(entry.on_call_days));
}

PagerEntry pager_entry_of(ui::Form& form) {
    PagerEntry e;
    e.pager_name = form.text(field_pager_name);
    e.switch_number = form.text(field_switch_number);
    e.pager_number = form.text(field_pager_number);
    e.on_call_from = on_call_text(form.time(field_on_call_from));
    e.on_call_to = on_call_text(form.time(field_on_call_to));
    std::vector<std::string> names;
    const ui::List& days = form.field_list(field_days);
    names.reserve(static_cast<std::size_t>(days.count()));
    for (int i = 0; i < days.count(); ++i) names.push_back(days.entry_text(i));
    // Each name sets its own position, so the order of the list does not matter and a repeated day
    // changes nothing: "Friday", "Monday" gives "0100010".
    e.on_call_days = day_string_from_names(names);
    return e;
}

}  // namespace vigilor::paging
