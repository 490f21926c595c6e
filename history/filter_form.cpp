/*
 * Shows a form over a FilterFields value and turns such a value into an EntryFilter.
 * run_filter_form gives ui::run_new_form a builder, which defines the fields and their checks, and
 * a runner, which copies the values in, runs the form and copies them back only on Yes.
 * entry_filter parses the stored date texts afresh, so it needs nothing of the form.
 */
#include "history/filter_form.h"

#include <optional>

#include "history/help_topics.h"
#include "history/history_record.h"
#include "ui/field_date.h"
#include "ui/form.h"
#include "ui/messages.h"

namespace vigilor::history {
namespace {

// The form's field numbers, in the order build_filter_form defines the fields; moving a define
// call without its name here would mix up the texts. The caption is defined last and so shifts
// none of them.
enum : int { field_server, field_text, field_from, field_to };

constexpr int server_max_length = static_cast<int>(field::server_name_width) - 1;
constexpr int text_max_length = static_cast<int>(field::abend_reason_width) - 1;

ui::FieldSpec line_field(ui::FieldType type, const char* prompt, int row, int col, int width) {
    ui::FieldSpec spec;
    spec.type = type;
    spec.prompt = prompt;
    spec.prompt_row = spec.data_row = row;
    spec.prompt_col = col;
    spec.data_col = col + 9;
    spec.width = width;
    return spec;
}

std::unique_ptr<ui::Form> build_filter_form(ui::Kit& kit) {
    auto form = ui::Form::create(kit, "Filter ABEND Entries", ui::place_centre, ui::place_centre, 6,
                                 62, help_topic::filter_form);
    if (!form) return nullptr;
    ui::FieldSpec server = line_field(ui::FieldType::text, "Server", 0, 2, 47);
    server.max_length = server_max_length;
    form->define(server);
    ui::FieldSpec text = line_field(ui::FieldType::text, "Text", 1, 2, 47);
    text.max_length = text_max_length;
    form->define(text);

    // From and To refuse a range that ends before it starts, in the words of the kit's own
    // range message, whichever of the two was edited last.
    ui::Form* f = form.get();
    ui::FieldSpec from = line_field(ui::FieldType::date, "From", 3, 2, 10);
    // The comparison is skipped when either date does not parse, and equal days pass: From
    // 2024-03-05 is refused with To 2024-03-04 but not with To 2024-03-05.
    from.check = [f](const std::string& value) -> std::optional<std::string> {
        const auto to = ui::parse_date(f->text(field_to));
        const auto date = ui::parse_date(value);
        if (date && to && *date > *to) return ui::date_range_message(ui::first_field_date, *to);
        return std::nullopt;
    };
    form->define(from);
    ui::FieldSpec to = line_field(ui::FieldType::date, "To", 3, 26, 10);
    // The usual 9 columns would start the date at 35 and run it through 44, where the hint begins;
    // from 31 it ends at 40.
    to.data_col = 31;
    to.check = [f](const std::string& value) -> std::optional<std::string> {
        const auto start = ui::parse_date(f->text(field_from));
        const auto date = ui::parse_date(value);
        if (date && start && *date < *start)
            return ui::date_range_message(*start, ui::last_field_date);
        return std::nullopt;
    };
    form->define(to);
    ui::FieldSpec hint;
    hint.type = ui::FieldType::caption;
    hint.prompt = "(YYYY-MM-DD)";
    hint.prompt_row = 3;
    hint.prompt_col = 44;
    form->define(hint);
    return form;
}

}  // namespace

bool run_filter_form(ui::Kit& kit, FilterFields& fields) {
    const auto run = [&fields](ui::Form& form) {
        form.set_text(field_server, fields.server);
        form.set_text(field_text, fields.text);
        form.set_text(field_from, fields.from);
        form.set_text(field_to, fields.to);
        const int answer = form.run(ui::save_changes_check);
        // The sign is tested first because a negative answer such as -1 has all its bits set and
        // would pass the yes test alone.
        if (answer <= 0 || (answer & ui::save_yes) == 0) return 0;
        fields = FilterFields{form.text(field_server), form.text(field_text), form.text(field_from),
                              form.text(field_to)};
        return 1;
    };
    return ui::run_new_form(
               kit, [&kit] { return build_filter_form(kit); }, run, 0) == 1;
}

EntryFilter entry_filter(const FilterFields& fields) {
    EntryFilter filter;
    filter.server = fields.server;
    filter.text = fields.text;
    // A date that does not parse leaves its end of the filter at the default.
    if (const auto from = ui::parse_date(fields.from)) filter.from = ui::local_day_start(*from);
    if (const auto to = ui::parse_date(fields.to)) filter.until = ui::local_day_end(*to);
    return filter;
}

}  // namespace vigilor::history
