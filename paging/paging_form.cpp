/*
 * Builds the paging parameters form from a table of field rows and moves PagingParameters into it
 * and back. The row's index in the table is its field number, which joins the table, the choice
 * lists and the later calls that set and read values. A loaded set of values goes through
 * fill_paging_form after the form is built, and paging_parameters_of collects the edited values
 * for a save. Pagers travel as records kept with the list box's rows, so the row text is for
 * display alone.
 */
#include "paging/paging_form.h"

#include <any>
#include <array>
#include <string>

#include "paging/choices.h"
#include "paging/help_topics.h"
#include "paging/pager_list.h"

namespace vigilor::paging {
namespace {

using ui::FieldRow;
using ui::FieldSpec;
using ui::FieldType;
using ui::TextCase;

// clang-format off
constexpr std::array<FieldRow, paging_field_count> field_table = {{
    {FieldType::choice, "COM Port ", 0, 1, 0, 11, 10, help_topic::com_port, 0, TextCase::as_typed},
    {FieldType::choice, "Baud Rate", 0, 24, 0, 34, 10,
     help_topic::baud_rate, 0, TextCase::as_typed},
    {FieldType::choice, "Wordlen", 1, 24, 1, 34, 10,
     help_topic::word_length, 0, TextCase::as_typed},
    {FieldType::choice, "Parity", 1, 1, 1, 11, 10, help_topic::parity, 0, TextCase::as_typed},
    {FieldType::choice, "Stopbits", 1, 46, 1, 55, 10, help_topic::stop_bits, 0, TextCase::as_typed},
    {FieldType::text, "Modem Init", 2, 1, 2, 12, 50, help_topic::modem_init, 50, TextCase::upper},
    {FieldType::text, "Response Number For Digital Pagers", 3, 1, 3, 36, 25,
     help_topic::numeric_response, 25,
     TextCase::as_typed},
    {FieldType::text, "Message For Alpha Pagers", 4, 1, 4, 26, 47,
     help_topic::alpha_message, long_text_room,
     TextCase::capitalize},
    {FieldType::text, "History Database File", 6, 1, 6, 23, 50,
     help_topic::history_file, long_text_room,
     TextCase::capitalize},
    {FieldType::integer, "Take Action When", 7, 1, 7, 18, 5,
     help_topic::abend_count, 0, TextCase::as_typed},
    {FieldType::integer, "ABENDS occur within", 7, 24, 7, 44, 5,
     help_topic::abend_window, 0, TextCase::as_typed},
    {FieldType::integer, "ERRORLEVEL to return when action is required", 8, 1, 8, 50, 5,
     help_topic::errorlevel, 0,
     TextCase::as_typed},
    {FieldType::list_box, "Pagers", 10, 1, 11, 1, 72, help_topic::pagers, 0, TextCase::as_typed},
    // The unit after field 10: a caption where the form defines a one-character field.
    {FieldType::caption, "minutes", 7, 50, 7, 65, 1, -1, 0, TextCase::as_typed},
}};
// clang-format on

struct ChoiceList {
    int field;
    const char* title;
    int rows, min_width;
};

// The third number is the rows shown at once, not the number of entries: the seven baud rates
// scroll in five rows, while the other lists fit whole.
constexpr std::array<ChoiceList, 5> choice_lists = {{
    {field_com_port, "Ports", 4, 20},
    {field_baud_rate, "Baud Rates", 5, 20},
    {field_word_length, "Word Length", 2, 15},
    {field_parity, "Parity", 5, 20},
    {field_stop_bits, "StopBits", 2, 10},
}};

template <std::size_t N>
std::vector<std::string> entries(const std::array<std::string_view, N>& list) {
    return std::vector<std::string>(list.begin(), list.end());
}

// The default branch serves the stop bits, and would serve them to a field not named here too. A
// new choice field therefore needs its own case as well as a row in choice_lists.
std::vector<std::string> choices_of(int field) {
    switch (field) {
        case field_com_port:
            return entries(port_choices);
        case field_baud_rate:
            return entries(baud_choices);
        case field_word_length:
            return entries(word_length_choices);
        case field_parity:
            return entries(parity_choices);
        default:
            return entries(stop_bits_choices);
    }
}

constexpr std::int16_t initial_abends = 2;
constexpr std::int16_t initial_frequency = 5;
constexpr std::int16_t initial_errorlevel = 99;
constexpr int pager_rows_shown = 5;

// A negative index means the file's value matches no entry. A baud of 28800, for instance, leaves
// the field on its present choice, and a save then writes the rate of that choice.
void choose(ui::Form& form, int field, int index) {
    if (index >= 0) form.set_choice(field, index);
}

}  // namespace

std::unique_ptr<ui::Form> build_paging_parameters_form(ui::Kit& kit) {
    auto form = ui::Form::create(kit, "Paging Module Parameters", ui::place_absolute(2),
                                 ui::place_absolute(1), 17, 75, help_topic::paging_form);
    if (!form) return nullptr;
    // Fields are defined in the order of PagingField, so a row moved in the table without its
    // enumerator would put values into the wrong field.
    for (int i = 0; i < paging_field_count; ++i) {
        const FieldRow& row = field_table[static_cast<std::size_t>(i)];
        FieldSpec spec = row.spec();
        spec.max_chars = 6;  // "-32768"
        for (const ChoiceList& c : choice_lists) {
            // Fields that are not choices match no row here and keep the list settings of their
            // spec.
            if (c.field != i) continue;
            spec.list_title = c.title;
            spec.list_rows = c.rows;
            spec.list_min_width = c.min_width;
            spec.choices = choices_of(i);
        }
        if (row.type == FieldType::list_box) {
            spec.list_rows = pager_rows_shown;
            // The kit is captured by reference and must live as long as the form.
            spec.action = [&kit](int result, ui::ListEntry*) {
                return handle_pager_list(kit, result);
            };
        }
        form->define(spec);
    }
    form->set_integer(field_abends, initial_abends);
    form->set_integer(field_frequency, initial_frequency);
    form->set_integer(field_errorlevel, initial_errorlevel);
    // The pager list starts empty, so it has no current row until pagers are filled in or added.
    form->field_list(field_pagers).current = -1;
    return form;
}

void fill_paging_form(ui::Form& form, const PagingParameters& p) {
    choose(form, field_com_port, port_choice(p.com));
    choose(form, field_baud_rate, baud_choice(p.baud));
    choose(form, field_word_length, word_length_choice(p.data));
    choose(form, field_parity, parity_choice(p.parity));
    choose(form, field_stop_bits, stop_bits_choice(p.stop));
    form.set_text(field_modem_init, p.init);
    form.set_text(field_numeric, p.numeric);
    form.set_text(field_alpha, p.alpha);
    form.set_text(field_history_file, p.history_file);
    form.set_integer(field_abends, p.abends);
    form.set_integer(field_frequency, p.frequency);
    form.set_integer(field_errorlevel, p.errorlevel);
    ui::List& pagers = form.field_list(field_pagers);
    // Cleared first, so that filling the form a second time does not append the pagers twice.
    pagers.clear();
    // The record is a copy of the entry, and the key keep_record returns ties it to the row.
    // Changing a pager and collecting the values both find the entry by that key.
    for (const PagerEntry& e : p.pagers) pagers.append(pager_row(e), ui::keep_record(pagers, e));
    pagers.current = pagers.empty() ? -1 : 0;
    pagers.top = 0;
}

PagingParameters paging_parameters_of(ui::Form& form) {
    PagingParameters p;
    // The numbers are read back out of the shown texts: "COM3" gives 3 and " 1200 bps" gives 1200.
    p.com = port_number(form.choice_text(field_com_port));
    p.baud = leading_number(form.choice_text(field_baud_rate));
    p.data = leading_number(form.choice_text(field_word_length));
    // Parity is saved as the entry's own text, so a file's "even", matched ignoring case, is
    // written back as "Even".
    p.parity = form.choice_text(field_parity);
    p.stop = leading_number(form.choice_text(field_stop_bits));
    p.init = form.text(field_modem_init);
    p.numeric = form.text(field_numeric);
    p.alpha = form.text(field_alpha);
    p.history_file = form.text(field_history_file);
    p.abends = form.integer(field_abends);
    p.frequency = form.integer(field_frequency);
    p.errorlevel = form.integer(field_errorlevel);
    const ui::List& pagers = form.field_list(field_pagers);
    for (const ui::ListEntry& row : pagers.entries()) {
        // Taken from the record because the row text lacks the switch number and shows the days as
        // letters. A row without a record still yields an empty entry, which keeps the number of
        // pagers equal to the number of rows.
        const auto* entry = ui::list_record<PagerEntry>(pagers, row);
        p.pagers.push_back(entry ? *entry : PagerEntry{});
    }
    return p;
}

}  // namespace vigilor::paging
