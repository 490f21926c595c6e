#include <algorithm>
#include <utility>

#include "ui/form_impl.h"
#include "ui/pick_list.h"
#include "ui/screen_scope.h"

namespace vigilor::ui {
namespace {

// Gives -1 for an empty list, which also keeps std::clamp from being called with an upper bound
// below its lower one.
int clamped_current(const List& list, int index) {
    if (list.empty()) return -1;
    return std::clamp(index, 0, list.count() - 1);
}

ListEntry* highlighted(List& list) {
    return list.current >= 0 && list.current < list.count() ? &list.at(list.current) : nullptr;
}

}  // namespace

void scroll_list_to_current(List& list, int rows) {
    rows = std::max(rows, 1);
    if (list.empty()) {
        list.top = 0;
        return;
    }
    list.current = clamped_current(list, list.current);
    // First no blank rows below the last entry where that can be avoided, then the highlight into
    // view. With 10 entries, 4 rows, top 3 and current 9, top stays 3 here and the last line makes
    // it 6.
    list.top = std::clamp(list.top, 0, std::max(list.count() - rows, 0));
    if (list.current < list.top) list.top = list.current;
    if (list.current >= list.top + rows) list.top = list.current - rows + 1;
}

void run_choice_popup(FormState& form, Field& field) {
    const FieldSpec& spec = field.spec;
    const int accept = default_accept(spec);
    const int before = field.list.current;
    int result = result_escape;
    {
        // The field's list is the kit's current one while its action runs, so that the kit's
        // list operations find it.
        ScreenScope in_kit(form.kit, {.own_list = &field.list});
        List& list = form.kit.list();
        list.current = clamped_current(list, list.current);
        PickListSpec pick;
        pick.title = spec.list_title;
        pick.rows = std::max(spec.list_rows, 1);
        pick.min_width = std::max(spec.list_min_width, list.widest_row());
        pick.accept = accept;
        const PickHandler handler = [&](int code, ListEntry* current) {
            if (code == result_insert || code == result_delete) {
                if (!spec.editable || !spec.action) return keep_open;
                return spec.action(code, current);
            }
            return code;
        };
        result = run_pick_list(form.kit, pick, handler);
    }
    if (result != result_enter) field.list.current = clamped_current(field.list, before);
    field.list.current = clamped_current(field.list, field.list.current);
}

int run_list_action(FormState& form, Field& field, int result) {
    field.changed = true;
    int value = keep_open;
    // The accepted results are bits of a mask. A result outside it, or a field without an action,
    // leaves `value` at keep_open and the list active.
    if ((default_accept(field.spec) & result) != 0 && field.spec.action) {
        // The field's list is the kit's current one while its action runs, so that the kit's
        // list operations find it.
        ScreenScope in_kit(form.kit, {.own_list = &field.list});
        ListEntry* current = highlighted(form.kit.list());
        // As in a pick list, Delete and Enter need a highlighted row.
        if (current != nullptr || result == result_insert)
            value = field.spec.action(result, current);
    }
    scroll_list_to_current(field.list, field.spec.list_rows);
    return value;
}

}  // namespace vigilor::ui
