// The list add, modify and delete operations, run from a pick list's handler over the kit's
// current list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/kit.h"

namespace vigilor::ui {

// The function that the list add and modify operations call to produce a row: it gets the list,
// the row text buffer (for modify holding the old text) and the key (for modify the old key, -1
// for add) and returns 0 when a new row was produced, -1 when nothing is to change. A row with a
// record keeps a new one with the list (keep_record) and sets the key to it; the old record of a
// modified row is left where it is, so that a refused change keeps it whole.
using RowFunction = std::function<int(List& list, std::string& text, std::int32_t& key)>;

// List operations with their form functions: add appends the produced row, sorts and
// highlights it (with Alloc::row injected it shows the kit's no-memory message instead);
// modify hands the highlighted row's text and its key over and replaces them,
// sorts and highlights the row; delete asks `question` (cursor on Yes) and removes the
// highlighted row on Yes, the row after it (or before it, for the last) highlighted. Each
// returns 0 when the list changed, -1 otherwise.
int list_add(Kit& kit, const RowFunction& make_row);
int list_modify(Kit& kit, const RowFunction& make_row);
int list_delete(Kit& kit, std::string_view question);

// The Ins, Del and Enter of a list of records (the cost categories, the pagers, a pager's days):
// the function Ins adds a row with, the question Del asks, and the function Enter changes the
// highlighted row with (none: Enter is no edit of this list).
struct ListEditing {
    RowFunction add;
    std::string_view delete_question;
    RowFunction modify = {};
};

// The pick-list handler of such a list: Ins, Del and Enter edit it and keep it open; any other
// result closes it with 0.
int edit_list(Kit& kit, const ListEditing& editing, int result);

}  // namespace vigilor::ui
