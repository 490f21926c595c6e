// What the console keeps for its whole run, and the wiring of the main menu's actions to the
// subsystems.
#pragma once

#include "shell/main_menu.h"
#include "ui/kit.h"

namespace vigilor::shell {

// The identity texts and banner lines the kit is started with.
ui::Identity console_identity();

// Runs the console on a started kit until the user leaves (or Alt+F10 unwinds).
void run_console(ui::Kit& kit);

}  // namespace vigilor::shell
