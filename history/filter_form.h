// The "Filter ABEND Entries" form of the history list: which server, which text, from and to
// which day. Its values stay for the list's lifetime, so the form offers the filter in force.
#pragma once

#include <string>

#include "history/browser_entries.h"
#include "ui/kit.h"

namespace vigilor::history {

// What the form holds: texts as typed, dates as YYYY-MM-DD or empty.
struct FilterFields {
    std::string server, text, from, to;
    bool operator==(const FilterFields&) const = default;
};

// Shows the form over `fields`; true when the user answered Yes at "Save Changes ?", which
// puts the new values into `fields`. "Could Not Create Form" when the form cannot be had.
bool run_filter_form(ui::Kit& kit, FilterFields& fields);

// The filter the fields ask for: the dates as the first and the last second of their local day.
EntryFilter entry_filter(const FilterFields& fields);

}  // namespace vigilor::history
