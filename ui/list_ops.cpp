// The kit's list add, modify and delete operations, run from a pick list's handler over the
// current list.
#include "ui/list_ops.h"

#include "ui/message_box.h"
#include "ui/yes_no.h"

namespace vigilor::ui {

int list_add(Kit& kit, const RowFunction& make_row) {
    List& l = kit.list();
    std::string text;
    std::int32_t key = -1;
    if (make_row(l, text, key) != 0) return -1;
    if (kit.take_alloc_failure(Kit::Alloc::row)) {
        message_box(kit, kit.identity().message_title, "Not Enough Memory For A New List Entry\n",
                    ColourSet::message, true);
        return -1;
    }
    l.append(std::move(text), key);
    l.current = l.sort_tracking(l.count() - 1);
    return 0;
}

int list_modify(Kit& kit, const RowFunction& make_row) {
    List& l = kit.list();
    if (l.current < 0 || l.current >= l.count()) return -1;
    std::string text = l.current_text();
    std::int32_t key = l.at(l.current).key;
    if (make_row(l, text, key) != 0) return -1;
    // The function may have changed the current list's rows while it ran (it runs its own
    // screens); the row it was given is replaced only while it still stands there.
    if (l.current < 0 || l.current >= l.count()) return -1;
    l.set_text(l.current, std::move(text));
    l.at(l.current).key = key;
    l.current = l.sort_tracking(l.current);
    return 0;
}

int list_delete(Kit& kit, std::string_view question) {
    List& l = kit.list();
    if (l.current < 0 || l.current >= l.count()) return -1;
    if (ask_yes_no(kit, question, true) != 1) return -1;
    l.remove(l.current);
    return 0;
}

int edit_list(Kit& kit, const ListEditing& editing, int result) {
    if (result == result_insert) {
        list_add(kit, editing.add);
    } else if (result == result_delete) {
        list_delete(kit, editing.delete_question);
    } else if (result == result_enter && editing.modify) {
        list_modify(kit, editing.modify);
    } else {
        return 0;
    }
    return keep_open;
}

}  // namespace vigilor::ui
