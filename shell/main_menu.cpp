/*
 * Shows the five topics in a pick list and turns a choice into a call of one of the caller's
 * actions. run_main_menu fills the kit's list and gives the pick list a callback, which passes the
 * current entry's text to handle_main_menu. The value that returns keeps the menu open or ends it.
 */
#include "shell/main_menu.h"

#include <array>
#include <string_view>

#include "shell/help_topics.h"
#include "ui/messages.h"
#include "ui/pick_list.h"
#include "ui/screen_scope.h"
#include "ui/yes_no.h"

namespace vigilor::shell {
namespace {

// The wording is also the dispatch key: an entry that lost its keyword in handle_main_menu, such
// as "Cost Rep", would do nothing on Enter.
constexpr std::array<std::string_view, 5> menu_entries = {
    "View ABEND History Database", "Manage Cost Reporting Catagories",
    "Define Business Hours",       "Set Vigilor Unload Password",
    "Setup Pager Options",
};

}  // namespace

int handle_main_menu(ui::Kit& kit, const MenuActions& actions, int result,
                     const std::string* entry_text) {
    if (result == ui::result_enter) {
        if (!entry_text) return ui::keep_open;
        // The action is found from the entry's text alone; each test is independent.
        const std::string text = *entry_text;
        // The text searched is a copy, because the loop reads it again after an action has run,
        // when the kit's list may have changed.
        const std::pair<std::string_view, const std::function<void()>*> dispatch[] = {
            {"View", &actions.view_history},        {"Password", &actions.password},
            {"Business", &actions.business_hours},  {"Cost Rep", &actions.cost_categories},
            {"Setup Pager", &actions.paging_setup},
        };
        for (const auto& [keyword, action] : dispatch) {
            if (text.find(keyword) != std::string::npos && *action) (*action)();
        }
        return ui::keep_open;
    }
    kit.show_key_help(ui::KeyHelp::plain);
    return ui::ask_yes_no(kit, "Exit ABEND History Viewer ?", true) == 1 ? 0 : ui::keep_open;
}

void run_main_menu(ui::Kit& kit, const MenuActions& actions) {
    kit.show_busy();
    ui::ScreenScope list_scope(kit, {.fresh_list = true});
    kit.list().set_order(ui::List::Order::insertion);
    for (auto text : menu_entries) kit.list().append(std::string(text));
    kit.list().current = 0;
    kit.show_key_help(ui::KeyHelp::plain);
    ui::ScreenScope scope(kit, {.help = help_topic::main_menu});
    ui::PickListSpec spec;
    spec.title = "Available Topics";
    spec.centre_row = 9;
    spec.centre_col = 25;
    spec.rows = static_cast<int>(menu_entries.size());
    spec.min_width = 35;
    spec.text_width = 36;
    spec.accept = ui::result_escape | ui::result_enter;
    ui::run_pick_list(kit, spec, [&](int result, ui::ListEntry* entry) {
        // The entry serves only as a null test; the text itself is read from the kit's list at
        // each event.
        return handle_main_menu(kit, actions, result, entry ? &kit.list().current_text() : nullptr);
    });
}

}  // namespace vigilor::shell
