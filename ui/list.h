// The kit's lists: entries with text, owned data and a mark, kept in insertion order or sorted
// by a comparison (by default the row text ignoring the case of letters).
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
    // Appends at the end (a sorted list is sorted again by sort()).
    ListEntry& append(std::string text, std::any data = {});
    // Stable sort by the comparison; a list of insertion order is left as it is.
    void sort();
    // Sorts as sort() does and returns where the entry that stood at `index` now stands.
    int sort_tracking(int index);
    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    ListEntry& at(int i) { return entries_.at(static_cast<std::size_t>(i)); }
    const ListEntry& at(int i) const { return entries_.at(static_cast<std::size_t>(i)); }
    ListEntry* first() { return entries_.empty() ? nullptr : &entries_.front(); }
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
    std::vector<ListEntry> entries_;
    Order order_ = Order::sorted;
    ListCompare compare_ = compare_ignoring_case;
};

}  // namespace vigilor::ui
