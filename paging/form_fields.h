// One row of a paging form's field table, as the tables of the two paging forms list them.
#pragma once

#include "ui/form.h"

namespace vigilor::paging {

struct FieldRow {
    ui::FieldType type;
    const char* prompt;
    int prompt_row, prompt_col, data_row, data_col, width, help;
    int max_length;
    ui::TextCase text_case;
};

inline ui::FieldSpec field_spec(const FieldRow& row) {
    ui::FieldSpec spec;
    spec.type = row.type;
    spec.prompt = row.prompt;
    spec.prompt_row = row.prompt_row;
    spec.prompt_col = row.prompt_col;
    spec.data_row = row.data_row;
    spec.data_col = row.data_col;
    spec.width = row.width;
    spec.help_topic = row.help;
    spec.max_length = row.max_length;
    spec.text_case = row.text_case;
    return spec;
}

}  // namespace vigilor::paging
