/*
 * Runs the category editor from load to store: the file's records become rows of a fresh list, the
 * pick list edits them through the form functions, and the list is turned back into records and
 * written. The list holds the working state in between, each row's key leading to its record. A
 * failed load or store shows a message with the errno and returns -1.
 */
#include "costs/cost_manager.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "costs/cost_form.h"
#include "costs/help_topics.h"
#include "ui/list_ops.h"
#include "ui/messages.h"
#include "ui/pick_list.h"
#include "ui/screen_scope.h"

namespace vigilor::costs {
namespace {

std::string with_errno(const char* format, int error) {
    char text[96];
    std::snprintf(text, sizeof text, format, error);
    return text;
}

int handle_cost_list(ui::Kit& kit, int result) {
    return ui::edit_list(
        kit,
        {.add = [&](ui::List& list, std::string& text,
                    std::int32_t& key) { return add_cost_row(kit, list, text, key); },
         .delete_question = "Delete Cost Category ?",
         .modify = [&](ui::List& list, std::string& text,
                       std::int32_t& key) { return modify_cost_row(kit, list, text, key); }},
        result);
}

// Entries without a record behind their key are skipped, and the result keeps the order of the
// list.
std::vector<CostCategory> records_of(const ui::List& list) {
    std::vector<CostCategory> records;
    records.reserve(static_cast<std::size_t>(list.count()));
    for (const auto& entry : list.entries()) {
        if (const auto* r = ui::list_record<CostCategory>(list, entry)) records.push_back(*r);
    }
    return records;
}

}  // namespace

std::string cost_row_text(const CostCategory& category) {
    // Wide enough for the largest single-precision amount: the format widens, never cuts.
    char row[128];
    // The longest row fits: 25 for the description column, 5 spaces, the dollar sign and 43
    // characters for the largest negative float make 74 of the 128 bytes.
    std::snprintf(row, sizeof row, "%-25s     $%10.2f", category.description().c_str(),
                  static_cast<double>(category.peak_hour_cost()));
    return row;
}

int run_cost_manager(ui::Kit& kit) {
    return run_cost_manager(kit, std::filesystem::path(cost_file_name));
}

int run_cost_manager(ui::Kit& kit, const std::filesystem::path& file) {
    // Declared outside the block because the records are copied out of the list before list_scope
    // ends and stored after it.
    std::vector<CostCategory> records;
    {
        ui::ScreenScope list_scope(kit, {.fresh_list = true});
        auto loaded = load_cost_file_for_editing(file);
        // Returning here also skips the store below, so a file that could not be loaded is not
        // replaced by an empty list.
        if (!loaded) {
            ui::show_message(kit, with_errno("Cannot Open Cost Database (%d)", loaded.error));
            return -1;
        }
        ui::List& list = kit.list();
        for (const auto& record : loaded.value)
            list.append(cost_row_text(record), ui::keep_record(list, record));
        // The order set here reaches the file too, as records_of walks the entries as they stand.
        list.sort();
        // An empty list has no row 0 to stand on, so its current row is -1.
        list.current = list.empty() ? -1 : 0;
        {
            ui::ScreenScope scope(
                kit, {.help = help_topic::category_list, .key_help = ui::KeyHelp::list_edit});
            ui::PickListSpec spec;
            spec.title = "Available Cost Categories";
            spec.rows = 10;
            spec.min_width = 50;
            spec.text_width = 27;
            spec.accept =
                ui::result_escape | ui::result_insert | ui::result_delete | ui::result_enter;
            ui::run_pick_list(kit, spec, [&](int result, ui::ListEntry*) {
                return handle_cost_list(kit, result);
            });
        }
        // Every normal way out rewrites the file from the list; an Alt+F10 exit unwinds past
        // this and leaves the file as it was.
        records = records_of(kit.list());
    }
    if (auto st = store_cost_file(file, records); !st) {
        ui::show_message(kit, with_errno("Could Not Create Cost Database (%d)", st.error));
        return -1;
    }
    return 0;
}

}  // namespace vigilor::costs
