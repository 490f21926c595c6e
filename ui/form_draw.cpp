#include <algorithm>

#include "ui/field_number.h"
#include "ui/form_impl.h"
#include "ui/frame.h"

namespace vigilor::ui {
namespace {

// Writes a text at a data-area position, clipped to the data area so that no field definition
// can draw over the frame or outside the window.
void put_clipped(FormState& form, int row, int col, std::string_view text, std::uint8_t attr) {
    const Rect& area = form.data;
    if (row < 0 || row >= area.rows) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int c = col + static_cast<int>(i);
        // Columns left of the area are skipped one by one, so the rest of the text keeps its
        // place: "Name" at column -2 shows "me" from column 0.
        if (c < 0) continue;
        if (c >= area.cols) break;
        form.kit.screen().put(area.row + row, area.col + c, static_cast<std::uint8_t>(text[i]),
                              attr);
    }
}

// Cuts or pads the text to exactly `width` columns. A negative width counts as 0, since the cast
// to an unsigned size would make it huge.
std::string fitted(std::string text, int width) {
    text.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return text;
}

// A number too wide for its field shows as stars (ui/field_number.h), and whole (scrolling) when
// edited.
std::string shown_value(const Field& field, const ClockFormat& clock) {
    std::string text = field_value_text(field, clock);
    const int width = std::max(field.spec.width, 0);
    const bool number =
        field.spec.type == FieldType::integer || field.spec.type == FieldType::floating;
    if (number) text = number_in_width(std::move(text), static_cast<std::size_t>(width));
    return fitted(std::move(text), width);
}

void draw_list_box(FormState& form, Field& field, bool current) {
    List& list = field.list;
    const int rows = std::max(field.spec.list_rows, 1);
    scroll_list_to_current(list, rows);
    for (int r = 0; r < rows; ++r) {
        const int index = list.top + r;
        std::string text = list.entry_text(index);
        const bool highlighted = current && index == list.current && index < list.count();
        const Role role = highlighted ? Role::highlight : Role::input;
        put_clipped(form, field.spec.data_row + r, field.spec.data_col,
                    fitted(std::move(text), field.spec.width),
                    form.kit.attr(form_colour_set, role));
    }
}

}  // namespace

void draw_form(FormState& form) {
    Kit& kit = form.kit;
    const std::uint8_t normal = kit.attr(form_colour_set, Role::normal);
    kit.screen().fill(form.data, ' ', normal);
    kit.screen().cursor_row = -1;
    for (int i = 0; i < static_cast<int>(form.fields.size()); ++i) {
        Field& field = form.field(i);
        const FieldSpec& spec = field.spec;
        put_clipped(form, spec.prompt_row, spec.prompt_col, spec.prompt, normal);
        const bool current = i == form.current;
        const std::uint8_t data_attr =
            kit.attr(form_colour_set, current ? Role::highlight : Role::input);
        switch (spec.type) {
            case FieldType::caption:
                break;
            case FieldType::list_box:
                draw_list_box(form, field, current);
                break;
            case FieldType::toggle: {
                // The mark stands in the middle, or left of it for an even width: width 5 gives
                // index 2, width 4 gives index 1. A width below 1 is raised to 1 so that index 0
                // exists.
                std::string shown = fitted("", std::max(spec.width, 1));
                shown[static_cast<std::size_t>((std::max(spec.width, 1) - 1) / 2)] =
                    static_cast<char>(field.toggle ? glyph::check_mark : ' ');
                put_clipped(form, spec.data_row, spec.data_col, shown, data_attr);
                break;
            }
            default: {
                if (current && form.editing && is_line_field(spec.type)) {
                    put_clipped(form, spec.data_row, spec.data_col, form.line.visible(spec.width),
                                data_attr);
                    const int cursor_col = spec.data_col + form.line.cursor_column();
                    // The cursor does not pass through put_clipped, so it needs its own bounds
                    // check; outside the data area it stays at row -1.
                    if (spec.data_row >= 0 && spec.data_row < form.data.rows && cursor_col >= 0 &&
                        cursor_col < form.data.cols) {
                        kit.screen().cursor_row = form.data.row + spec.data_row;
                        kit.screen().cursor_col = form.data.col + cursor_col;
                    }
                } else {
                    put_clipped(form, spec.data_row, spec.data_col, shown_value(field, form.clock),
                                data_attr);
                }
                break;
            }
        }
    }
}

}  // namespace vigilor::ui
