// The kit's lists: entries with text, owned data and a mark, kept in insertion order or sorted
// by a comparison (by default the row text ignoring the case of letters).
//
// A list may show a view of its entries: some of them, in an order of their own (the history
// browser's filter and newest-first order). count(), at(), current and top then speak of the
// shown entries, while entries() is still every entry in its stored order, marks and all: a
// mark belongs to its entry, shown or not, and whoever reads the marks (the report, F7) reads
// them all. Changing the entries (append, remove, sort, clear) drops the view.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace vigilor::ui {

struct ListEntry {
    std::string text;  // CP437
    std::any data;     // owned by the entry, freed with it
    bool mark = false;
};

// Negative, zero or positive, as strcmp.
using ListCompare = std::function<int(const ListEntry&, const ListEntry&)>;

// The default comparison: row texts compared ignoring the case of the letters a-z.
int compare_ignoring_case(const ListEntry& a, const ListEntry& b);

class List {
  public:
    enum class Order { insertion, sorted };

    List() = default;
    void set_order(Order order, ListCompare compare = compare_ignoring_case);
    Order order() const { return order_; }
    // Shows only the entries at these stored positions, in this order; the highlight stays on
    // its entry when that one is shown and goes to the first shown entry otherwise.
    void set_view(std::vector<int> shown);
    // Shows every entry again in stored order, the highlight kept on its entry.
    void clear_view();
    // The stored position of the entry shown at `i`, and the shown position of a stored entry
    // (-1 when the view hides it).
    int stored_index(int i) const { return has_view_ ? view_.at(static_cast<std::size_t>(i)) : i; }
    int shown_position(int stored) const;

    // Appends at the end (a sorted list is sorted again by sort()).
    ListEntry& append(std::string text, std::any data = {});
    // Stable sort by the comparison; a list of insertion order is left as it is.
    void sort();
    // Sorts as sort() does and returns where the entry that stood at `index` now stands.
    int sort_tracking(int index);
    // The shown entries.
    int count() const { return static_cast<int>(has_view_ ? view_.size() : entries_.size()); }
    bool empty() const { return count() == 0; }
    ListEntry& at(int i) { return entries_.at(static_cast<std::size_t>(stored_index(i))); }
    const ListEntry& at(int i) const {
        return entries_.at(static_cast<std::size_t>(stored_index(i)));
    }
    std::vector<ListEntry>& entries() { return entries_; }
    const std::vector<ListEntry>& entries() const { return entries_; }
    void remove(int i);
    void clear();
    // The highlighted entry of the pick list that shows this list (-1 when empty).
    int current = 0;
    // The first visible row of the pick list.
    int top = 0;
    std::string title;

  private:
    void drop_view();

    std::vector<ListEntry> entries_;
    std::vector<int> view_;
    bool has_view_ = false;
    Order order_ = Order::sorted;
    ListCompare compare_ = compare_ignoring_case;
};

}  // namespace vigilor::ui
