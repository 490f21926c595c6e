/*
 * Lays each table's key words at their fixed columns in one string, which the kit then centres on
 * the bottom row.
 */
#include "ui/key_help.h"

#include "ui/key_tables.h"
#include "ui/kit.h"

namespace vigilor::ui {
namespace {

template <typename Table>
void place_words(std::string& line, const Table& table, KeyHelp variant) {
    for (const auto& row : table) {
        if ((row.help.variants & on_line(variant)) == 0) continue;
        const auto column = static_cast<std::size_t>(row.help.column);
        // The line only grows, because rows are not in column order: on the report line F3-Report
        // (28) comes after ESC-Exit (66).
        if (line.size() < column + row.help.text.size())
            line.resize(column + row.help.text.size(), ' ');
        line.replace(column, row.help.text.size(), row.help.text);
    }
}

}  // namespace

std::string key_help_text(KeyHelp variant, std::span<const PickKey> screen_keys) {
    std::string line;
    place_words(line, kit_keys, variant);
    place_words(line, pick_list_keys, variant);
    place_words(line, screen_keys, variant);
    return line;
}

void Kit::show_key_help(KeyHelp variant, std::span<const PickKey> screen_keys) {
    key_help_ = variant;
    key_help_keys_ = screen_keys;
    const int row = screen_rows - 1;
    screen_.fill(Rect{row, 0, 1, screen_cols}, ' ', attr(ColourSet::key_help, Role::key_help));
    const std::string text = key_help_text(variant, screen_keys);
    // With ESC-Exit the last word, the text is 66 + 8 = 74 long and starts at column 39 - 37 = 2.
    screen_.put_text_keep_attr(row, 39 - static_cast<int>(text.size() / 2), text);
}

}  // namespace vigilor::ui
