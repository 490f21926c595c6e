// The ABEND Groups pick list that F9 opens over the history list: one row per fault signature
// among the entries the list shows, Enter to show one group's entries, F6 to put the latest
// last seen first, Esc to show every entry again.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "history/browser_entries.h"
#include "history/fault_signature.h"
#include "ui/kit.h"

namespace vigilor::history {

// The group list's keys beside the pick list's moving, as the pick list takes them.
std::span<const ui::PickKey> group_list_keys();

// The group chosen with Enter, or nothing for Esc.
struct GroupChoice {
    bool chosen = false;
    SignatureId id = 0;
};

// `shown` are the stored positions of the entries the groups are made of; `current`, the group
// the history list shows now, is highlighted when the list opens.
GroupChoice run_group_list(ui::Kit& kit, const EntryTexts& texts,
                           const std::vector<SignatureId>& signatures, std::span<const int> shown,
                           std::optional<SignatureId> current);

}  // namespace vigilor::history
