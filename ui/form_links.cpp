/*
 * Works out where the navigation links of each field lead when the form's definition did not set
 * them. Next and previous follow the index order of the input fields, while the four directions
 * are scored by position on the data area. Fields that take no input are never a target.
 */
#include <cstdlib>
#include <limits>

#include "ui/form_impl.h"

namespace vigilor::ui {
namespace {

// The nearest field in one direction: up and down look for the closest row above or below and
// on it the closest column; left and right stay on the field's row.
enum class Direction { up, down, left, right };

int nearest(const std::vector<Field>& fields, int from, Direction direction) {
    const FieldSpec& me = fields[static_cast<std::size_t>(from)].spec;
    int best = no_link;
    long best_score = std::numeric_limits<long>::max();
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        const Field& other = fields[static_cast<std::size_t>(i)];
        if (i == from || !other.takes_input()) continue;
        const int row_gap = other.spec.data_row - me.data_row;
        const int col_gap = other.spec.data_col - me.data_col;
        // Lowest score wins. A row counts 1000 and a column 1, so one row up and 30 columns aside
        // (1030) beats two rows up in the same column (2000).
        long score = 0;
        switch (direction) {
            case Direction::up:
                if (row_gap >= 0) continue;
                score = -row_gap * 1000L + std::abs(col_gap);
                break;
            case Direction::down:
                if (row_gap <= 0) continue;
                score = row_gap * 1000L + std::abs(col_gap);
                break;
            case Direction::left:
                if (row_gap != 0 || col_gap >= 0) continue;
                score = -col_gap;
                break;
            case Direction::right:
                if (row_gap != 0 || col_gap <= 0) continue;
                score = col_gap;
                break;
        }
        // Strictly less, so of two equally near fields the one with the lower index is taken.
        if (score < best_score) {
            best_score = score;
            best = i;
        }
    }
    return best;
}

}  // namespace

void compute_default_links(std::vector<Field>& fields) {
    const int count = static_cast<int>(fields.size());
    int previous_input = no_link;
    for (int i = 0; i < count; ++i) {
        Field& field = fields[static_cast<std::size_t>(i)];
        // Explicit links stay untouched, but the field still counts as the previous one for the
        // fields after it.
        if (field.explicit_links) {
            if (field.takes_input()) previous_input = i;
            continue;
        }
        // Starts afresh for each field: a field without input, or a direction without a neighbour,
        // keeps the default value.
        FieldLinks links;
        if (field.takes_input()) {
            links.previous = previous_input;
            for (int j = i + 1; j < count; ++j) {
                if (fields[static_cast<std::size_t>(j)].takes_input()) {
                    links.next = j;
                    break;
                }
            }
            links.up = nearest(fields, i, Direction::up);
            links.down = nearest(fields, i, Direction::down);
            links.left = nearest(fields, i, Direction::left);
            links.right = nearest(fields, i, Direction::right);
            previous_input = i;
        }
        field.links = links;
    }
}

}  // namespace vigilor::ui
