// The main menu: five entries whose texts select the actions by keyword, and the exit question.
#pragma once

#include <functional>
#include <string>

#include "ui/kit.h"

namespace vigilor::shell {

// The actions the menu dispatches to; an empty one returns to the menu at once.
struct MenuActions {
    std::function<void()> view_history;
    std::function<void()> cost_categories;
    std::function<void()> business_hours;
    std::function<void()> password;
    std::function<void()> paging_setup;
};

// The menu's event handler: Enter runs every action whose keyword the entry's text holds (none: no
// entry), in the order "View", "Password", "Business", "Cost Rep", "Setup Pager" (-1, the menu
// stays); anything else asks the exit question (0 on Yes, which closes the menu).
int handle_main_menu(ui::Kit& kit, const MenuActions& actions, int result,
                     const std::string* entry_text);

// Builds the menu and runs it until the user confirms the exit.
void run_main_menu(ui::Kit& kit, const MenuActions& actions);

}  // namespace vigilor::shell
