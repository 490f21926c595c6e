// The "Paging Module Parameters" form: its fourteen fields, and how the values of VGPAGE.INI
// move into its fields and back.
#pragma once

#include <memory>

#include "paging/help_topics.h"
#include "paging/paging_parameters.h"
#include "ui/form.h"
#include "ui/kit.h"

namespace vigilor::paging {

enum PagingField {
    field_com_port = 0,
    field_baud_rate = 1,
    field_word_length = 2,
    field_parity = 3,
    field_stop_bits = 4,
    field_modem_init = 5,
    field_numeric = 6,
    field_alpha = 7,
    field_history_file = 8,
    field_abends = 9,
    field_frequency = 10,
    field_errorlevel = 11,
    field_pagers = 12,
    field_minutes = 13,
};
constexpr int paging_field_count = 14;

// The form with its initial values ("COM1", "  300 bps", "7", "None", "1", 2, 5, 99) and an
// empty pager list; nullptr when the kit cannot create it.
std::unique_ptr<ui::Form> build_paging_parameters_form(ui::Kit& kit);

// Loaded values into the fields: a choice moves only to an entry that matches its value, texts
// are cut to their fields, the pager rows are appended in the file's order.
void fill_paging_form(ui::Form& form, const PagingParameters& parameters);

// What a save writes: the numbers of the chosen entries, the texts, the pagers in list order.
PagingParameters paging_parameters_of(ui::Form& form);

}  // namespace vigilor::paging
