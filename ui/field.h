// One field of a form as the form engine keeps it: its definition, links, changed flag and value
// storage, and what each typed field type does with the line of text being edited.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/typed_character.h"
#include "ui/field_line.h"
#include "ui/field_time.h"
#include "ui/form.h"

namespace vigilor::ui {

struct Field {
    FieldSpec spec;
    FieldLinks links;
    bool explicit_links = false;
    bool changed = false;
    std::uint8_t toggle = 0;
    std::int16_t integer = 0;
    float floating = 0;
    std::string text;
    TimeOfDay time;
    List list;  // choice and list_box

    bool takes_input() const { return spec.type != FieldType::caption; }
};

using platform::is_typed_character;

// The results a field's list reacts to when the definition leaves `accept` at 0.
int default_accept(const FieldSpec& spec);

// Text, integer, float and time of day are typed into a line editor.
bool is_line_field(FieldType type);
int line_max_chars(const Field& field);
// What the data area shows for a field not in edit (toggle, choice and the line types).
std::string field_value_text(const Field& field, const ClockFormat& clock);
// The character a typed key enters into the line, after the field's case rule, or nothing when
// the field refuses it there.
std::optional<std::uint8_t> line_accept(const Field& field, const LineEdit& line, int key,
                                        const ClockFormat& clock);
// Stores the edited text as the field's value; when the field refuses it, the value stays and
// the kit's range message for the field comes back.
std::optional<std::string> line_commit(Field& field, const std::string& text,
                                       const ClockFormat& clock);
// Whether `text` names no value of a date or time field at all (a day or an hour that does not
// exist, or lies outside what the field takes): Escape then ends the edit with the value the
// field had, so that a form can always be left.
bool names_no_date_or_time(const Field& field, const std::string& text, const ClockFormat& clock);

}  // namespace vigilor::ui
