// The ABEND Groups pick list that F9 opens over the history list: one row per fault signature
// among the entries the list shows, with its actual cost when the console can price it, Enter
// to show one group's entries, F6 to put the latest last seen first (and then the costliest),
// Esc to show every entry again.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "history/browser_entries.h"
#include "history/entry_pricing.h"
#include "history/fault_signature.h"
#include "ui/kit.h"

namespace vigilor::history {

// The group list's keys beside the pick list's moving, as the pick list takes them. F3 there
// asks for the report of the highlighted group's entries.
std::span<const ui::PickKey> group_list_keys();

// The group chosen with Enter, or nothing for Esc; with `report`, the group whose entries F3
// asked the report of (the list is closed for it and opened again after).
struct GroupChoice {
    bool chosen = false;
    SignatureId id = 0;
    bool report = false;
};

// `shown` are the stored positions of the entries the groups are made of, in file order;
// `current`, the group the history list shows now, is highlighted when the list opens. With
// `pricing`, each row shows its group's actual cost, the status the total, and F6 has a third
// order, the costliest first.
GroupChoice run_group_list(ui::Kit& kit, const EntryTexts& texts,
                           const std::vector<SignatureId>& signatures, std::span<const int> shown,
                           std::optional<SignatureId> current,
                           const EntryPricing* pricing = nullptr);

}  // namespace vigilor::history
