/*
 * Groups the shown entries by signature and lets the user pick one group from a list. The groups
 * are made and priced once; each row's key is its group's place in that vector, which is how a key
 * press finds its group again. F6 sorts the same vector and rebuilds the rows, while Enter and F3
 * fill the returned choice and close the list. The status text reads the same locals by reference,
 * so it follows each new order.
 */
#include "history/group_list.h"

#include <array>
#include <string>

#include "history/browser_groups.h"
#include "history/help_topics.h"
#include "ui/pick_list.h"
#include "ui/screen_scope.h"

namespace vigilor::history {

namespace {

constexpr int result_next_order = 256;
// Not the pick list's own F3 result: that would mark the highlighted group row.
constexpr int result_report = 512;
constexpr std::size_t group_row_width = 72;

// Their words on the list's key-help line, beside the kit's F1-Help and ESC-Exit; F3-Report
// stands where the history list's line has it.
constexpr unsigned on_groups_line = ui::on_line(ui::KeyHelp::groups);
inline constexpr std::array<ui::PickKey, 4> group_keys = {{
    {ui::key_enter,
     ui::PickAction::give_result,
     ui::result_enter,
     "Enter",
     {"ENTER-Show", 15, on_groups_line}},
    {ui::key_escape, ui::PickAction::give_result, ui::result_escape, "Esc"},
    {ui::key_f6,
     ui::PickAction::give_result,
     result_next_order,
     "F6",
     {"F6-Order", 40, on_groups_line}},
    {ui::key_f3,
     ui::PickAction::give_result,
     result_report,
     "F3",
     {"F3-Report", 28, on_groups_line}},
}};

void fill_rows(ui::List& list, const std::vector<EntryGroup>& groups, const EntryTexts& texts,
               const EntryPricing* pricing) {
    list.clear();
    for (std::size_t g = 0; g < groups.size(); ++g)
        list.append(format_group_row(groups[g], texts, group_row_width,
                                     pricing ? pricing->money_text(groups[g].cost) : std::string()),
                    static_cast<std::int32_t>(g));
}

// F6: most entries, the latest, the costliest (when priced), and round again.
GroupOrder next_order(GroupOrder order, bool priced) {
    switch (order) {
        case GroupOrder::most_entries:
            return GroupOrder::latest_first;
        case GroupOrder::latest_first:
            // Without pricing the round has two orders, so a second F6 is back at most entries.
            return priced ? GroupOrder::costliest_first : GroupOrder::most_entries;
        case GroupOrder::costliest_first:
            break;
    }
    return GroupOrder::most_entries;
}

}  // namespace

// The span views a constant of static lifetime, so a caller may keep it.
std::span<const ui::PickKey> group_list_keys() {
    return group_keys;
}

GroupChoice run_group_list(ui::Kit& kit, const EntryTexts& texts,
                           const std::vector<SignatureId>& signatures, std::span<const int> shown,
                           std::optional<SignatureId> current, const EntryPricing* pricing) {
    // Each call starts in this order, so one picked with F6 is lost when the list closes, for a
    // report too.
    GroupOrder order = GroupOrder::most_entries;
    std::vector<EntryGroup> groups = group_entries(texts, signatures, shown, order);
    std::string total;
    // Pricing comes before fill_rows, which prints each group's cost.
    if (pricing)
        total = pricing->money_text(price_groups(groups, texts, signatures, shown, *pricing));
    ui::ScreenScope scope(kit, {.help = help_topic::groups,
                                .fresh_list = true,
                                .key_help = ui::KeyHelp::groups,
                                .key_help_keys = group_keys});
    // Taken once the scope has opened its fresh list, so that the rows do not go into the history
    // list's.
    ui::List& list = kit.list();
    // Rows must stay in the order of `groups`: the highlight below is set by a group's place
    // there.
    list.set_order(ui::List::Order::insertion);
    fill_rows(list, groups, texts, pricing);
    for (std::size_t g = 0; current && g < groups.size(); ++g)
        if (groups[g].id == *current) list.current = static_cast<int>(g);

    ui::PickListSpec spec;
    spec.title = "ABEND Groups";
    spec.rows = 10;
    spec.min_width = 75;
    spec.accept = 0;  // the list's keys are its own table's
    spec.screen_keys = group_keys;
    spec.status = [&groups, &shown, &total, &order](std::size_t) {
        return format_groups_status(groups.size(), shown.size(), total, order);
    };
    list.title = spec.title;
    GroupChoice choice;
    // A row's key is its group's place in `groups`.
    auto group_of = [&groups](const ui::ListEntry* row) -> const EntryGroup* {
        // No row, as in an empty list, gives no group, and Enter and F3 then leave the list open.
        if (!row || row->key < 0 || static_cast<std::size_t>(row->key) >= groups.size())
            return nullptr;
        return &groups[static_cast<std::size_t>(row->key)];
    };
    ui::run_pick_list(kit, spec, [&](int result, ui::ListEntry* row) {
        switch (result) {
            case ui::result_enter:
                if (const EntryGroup* g = group_of(row)) {
                    choice = {true, g->id};
                    return 0;
                }
                return ui::keep_open;
            case result_report:
                if (const EntryGroup* g = group_of(row)) {
                    // `chosen` stays false here, so a caller has to test `report` first or it
                    // would take this for Esc.
                    choice = {false, g->id, true};
                    return 0;
                }
                return ui::keep_open;
            case result_next_order:
                order = next_order(order, pricing != nullptr);
                // The rows are rebuilt after the sort because their keys are places: if the group
                // at 3 moves to 0, an old row with key 3 would open another group.
                sort_groups(groups, order);
                fill_rows(kit.list(), groups, texts, pricing);
                kit.list().current = groups.empty() ? -1 : 0;
                kit.list().top = 0;
                return ui::keep_open;
            // Esc ends here with `choice` untouched, which means no group.
            default:
                return 0;
        }
    });
    return choice;
}

}  // namespace vigilor::history
