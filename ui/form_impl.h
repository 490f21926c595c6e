// The inside of a Form, shared by the files of the form engine (definition, links, drawing,
// the run loop and the list fields).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/field.h"
#include "ui/form.h"

namespace vigilor::ui {

// Forms draw in the kit's colour set for forms.
constexpr ColourSet form_colour_set = ColourSet::form;

struct FormState {
    explicit FormState(Kit& k) : kit(k) {}
    Kit& kit;
    std::string title;
    int row = 0, col = 0, rows = 0, cols = 0;
    int help_topic = -1;
    std::vector<Field> fields;
    ClockFormat clock;
    int current = -1;
    bool editing = false;
    LineEdit line;
    // The text an edit started from, when it started from the field's value: left as it was,
    // the value is kept exactly (a float shown with two decimals is not rounded by passing).
    std::optional<std::string> line_start;
    Rect data;  // the data area on the screen while the form runs

    Field& field(int i) { return fields.at(static_cast<std::size_t>(i)); }
    const Field& field(int i) const { return fields.at(static_cast<std::size_t>(i)); }
    bool is_input(int i) const {
        return i >= 0 && i < static_cast<int>(fields.size()) && field(i).takes_input();
    }
    int help_of(int i) const;
};

// Default links of every field whose links were not set explicitly.
void compute_default_links(std::vector<Field>& fields);

// Draws the whole data area: prompts, values, the current field, the cursor.
void draw_form(FormState& form);

// Opens a choice field's pop-up pick list; the edit ends when it closes.
void run_choice_popup(FormState& form, Field& field);
// Gives an Insert, Delete or Enter of a list_box to its action with the field's list as the
// kit's current list; returns the action's value (-1 keeps the list active).
int run_list_action(FormState& form, Field& field, int result);
// Keeps a list's highlighted row within its visible rows.
void scroll_list_to_current(List& list, int rows);

}  // namespace vigilor::ui
