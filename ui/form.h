// Forms of the interface kit: fields of the types the console's forms use, each owning its
// value; six navigation links per field; the changed flag set whenever an edit of a field ends;
// a run loop that calls an exit handler on Escape (-1 keeps the form open).
//
// Keys. Not in edit: Tab / Shift+Tab follow the next / previous links, the arrows the up, down,
// left and right links; Enter, Insert, F3 start an edit with the value as it stands, Delete
// starts it on an empty value, a typed character starts it on that character alone (a toggle
// switches on it, a choice opens its pop-up); Escape calls the exit handler. In edit: Enter ends
// the edit and moves to the next field; Tab, Shift+Tab, Up and Down end it and move; Left,
// Right, Home, End, Backspace and Delete edit the line; Escape ends the edit and then leaves as
// Escape does. A refused value keeps the field in edit and shows the kit's range message.
// A choice's edit is its pop-up: Enter there picks the highlighted entry, Escape keeps the
// choice; either way the edit ends and the field stays current. A list_box is entered by any
// key that starts an edit, and Insert, Delete or Enter also act at once; in the list the
// arrows, PgUp, PgDn, Home and End move its highlight, Insert, Delete and Enter go to its
// action, Tab and Shift+Tab leave it for the next or previous field, and Escape leaves the
// list, not the form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/time_of_day.h"
#include "ui/field_time.h"
#include "ui/kit.h"
#include "ui/pick_list.h"

namespace vigilor::ui {

using platform::TimeOfDay;

// date: a CalendarDate typed as YYYY-MM-DD (ui/field_date.h), kept as its text ("" for none)
// and read and set with text() and set_text().
enum class FieldType { toggle, integer, floating, text, time, choice, list_box, caption, date };

enum class TextCase {
    as_typed,
    upper,       // every letter typed becomes a capital
    capitalize,  // a letter typed at the start or after a blank becomes a capital
};

constexpr int no_link = 255;

struct FieldLinks {
    int up = no_link, down = no_link, left = no_link, right = no_link;
    int previous = no_link, next = no_link;
};

struct FieldSpec {
    FieldType type = FieldType::text;
    std::string prompt;
    int prompt_row = 0, prompt_col = 0;
    int data_row = 0, data_col = 0, width = 0;  // list_box: width of its rows
    int help_topic = -1;                        // -1: the form's topic

    // text: at most max_length characters (0: width), scrolling when longer than width
    int max_length = 0;
    TextCase text_case = TextCase::as_typed;
    // integer: at most max_chars typed characters, range min..max
    int max_chars = 6;
    int min = -32768, max = 32767;
    // choice: a pop-up pick list; list_box: an embedded list of list_rows visible rows
    std::string list_title;
    int list_rows = 5;
    int list_min_width = 0;
    std::vector<std::string> choices;  // choice entries, in display order
    // list_box, and a choice whose list is edited (editable = true): Insert, Delete (and for a
    // list_box Enter) are given to `action` while the field's list is the kit's current list;
    // -1 keeps the list active, any other value leaves it. Delete and Enter come only with a row
    // highlighted. `accept` is the set of results the list reacts to; 0 means Escape and Enter,
    // and for list_box and editable choice also Insert and Delete.
    bool editable = false;
    int accept = 0;
    PickHandler action;
    // text and date: a further rule, asked when an edit ends with a value the type takes (the
    // text as the field will keep it): a message refuses the value as a range message does.
    std::function<std::optional<std::string>(const std::string& value)> check;
};

// A row of a form's table of fields: what every field of the console's forms gives; anything
// further is set on the FieldSpec that spec() makes of it.
struct FieldRow {
    FieldType type;
    const char* prompt;
    int prompt_row, prompt_col, data_row, data_col, width, help;
    int max_length = 0;
    TextCase text_case = TextCase::as_typed;

    FieldSpec spec() const {
        FieldSpec s;
        s.type = type;
        s.prompt = prompt;
        s.prompt_row = prompt_row;
        s.prompt_col = prompt_col;
        s.data_row = data_row;
        s.data_col = data_col;
        s.width = width;
        s.help_topic = help;
        s.max_length = max_length;
        s.text_case = text_case;
        return s;
    }
};

struct FormState;  // the inside of a form, kept by the form engine's own files

class Form {
  public:
    // nullptr when the form cannot be had (the kit's allocation seam): the caller shows
    // "Could Not Create Form".
    static std::unique_ptr<Form> create(Kit& kit, std::string title, int row, int col, int rows,
                                        int cols, int help_topic);
    ~Form();

    // Adds a field; returns its number. Default links follow definition order without wrapping;
    // up and down go to the nearest field above or below.
    int define(const FieldSpec& spec);
    int field_count() const;
    void set_links(int field, const FieldLinks& links);
    FieldLinks links(int field) const;

    // Values; setting one never sets the changed flag.
    void set_toggle(int field, std::uint8_t value);
    std::uint8_t toggle(int field) const;
    void set_integer(int field, std::int16_t value);
    std::int16_t integer(int field) const;
    void set_float(int field, float value);
    float floating(int field) const;
    void set_text(int field, const std::string& value);  // cut to max_length
    const std::string& text(int field) const;
    void set_time(int field, TimeOfDay value);
    TimeOfDay time(int field) const;
    // choice: the index of the chosen entry in the field's list (-1 none) and its text; the
    // chosen entry is the list's current row, so setting `field_list(f).current` chooses too
    void set_choice(int field, int index);
    int choice(int field) const;
    std::string choice_text(int field) const;
    // The list of a choice or list_box field (its rows, order and current row).
    List& field_list(int field);

    bool changed(int field) const;
    int changed_count() const;
    int current_field() const;
    bool editing() const;

    // The clock of the time fields; the host's LC_TIME settings unless set.
    void set_clock_format(const ClockFormat& clock);
    const ClockFormat& clock_format() const;

    // Runs the form until the exit handler returns something other than -1; returns that.
    int run(const std::function<int(Form&)>& exit_handler);

    Kit& kit();

  private:
    explicit Form(std::unique_ptr<FormState> impl);
    std::unique_ptr<FormState> impl_;
};

}  // namespace vigilor::ui
