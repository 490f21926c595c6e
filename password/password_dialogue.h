// The password dialogue: checks the current unload password and writes a new one into the
// unload password file on the server, where the server module reads it.
#pragma once

#include <filesystem>
#include <optional>

#include "ui/kit.h"

namespace vigilor::password {

// Over "SYS:\SYSTEM\VIGILOR.BIN" (through the mapping of the SYS volume). Returns 0 when the
// password was changed, -1 otherwise.
int run_password_dialogue(ui::Kit& kit);
// The same over a given file; nothing when the path could not be resolved (the stored password
// is then empty and nothing can be written).
int run_password_dialogue(ui::Kit& kit, const std::optional<std::filesystem::path>& file);

}  // namespace vigilor::password
