// The kit's lists: entries with text, a key and a mark, kept in insertion order or sorted by a
// comparison (by default the row text ignoring the case of letters).
//
// An entry's key is its caller's: an index into rows of its own, or the position of the entry's
// record among the records the list keeps for it (list_records below, one typed vector per list,
// so that an entry costs no allocation of its own). A list may also make its rows' texts when
// they are asked for instead of keeping them (set_row_text): the history browser's rows, of
// which only the few on the screen are ever drawn.
//
// A list may show a view of its entries: some of them, in an order of their own (the history
// browser's filter and newest-first order). count(), at(), current and top then speak of the
// shown entries, while entries() is still every entry in its stored order, marks and all: a
// mark belongs to its entry, shown or not, and whoever reads the marks (the report, F7) reads
// them all. Changing the entries (append, remove, sort, clear) drops the view.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vigilor::ui {

// An entry's text is kept by its list beside it (entry_text), so that a list that makes its
// texts (set_row_text) pays nothing per entry for one: its entries are eight bytes each.
struct ListEntry {
    std::int32_t key = -1;  // the caller's (-1: none); lists count their entries in int
    bool mark = false;
};

// Negative, zero or positive, as strcmp, of two entries' texts.
using ListCompare = std::function<int(std::string_view, std::string_view)>;

// The default comparison: row texts compared ignoring the case of the letters a-z.
int compare_ignoring_case(std::string_view a, std::string_view b);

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
    ListEntry& append(std::string text, std::int32_t key = -1);
    // Room for `n` entries in all, so that a long list grows without copying its entries (the
    // room for their texts is made as the first text that is not empty comes).
    void reserve(std::size_t n) { entries_.reserve(n); }
    // The text kept with the entry shown at `i` (empty for a made row, or past the end), and a
    // new one for it.
    const std::string& entry_text(int i) const;
    void set_text(int i, std::string text);
    // The text kept with the highlighted entry: what a pick list's callback was given the entry of.
    const std::string& current_text() const { return entry_text(current); }

    // Rows whose texts are made when asked for: `make` writes the text of the entry at a stored
    // position into `out` (empty when it is called), at least its first `head` bytes (a caller
    // that compares only the start of a row asks for no more; the maker may write all of it);
    // `widest` is the most columns it writes. A list of such rows sorts only in insertion order.
    using RowText = std::function<void(std::size_t stored, std::string& out, std::size_t head)>;
    void set_row_text(RowText make, int widest);
    // The text of the entry at a stored position or a shown one: the entry's own, or made into
    // `buffer`, of a made row perhaps only its first `head` bytes.
    std::string_view stored_text(std::size_t stored, std::string& buffer,
                                 std::size_t head = std::string_view::npos) const;
    std::string_view text(int i, std::string& buffer,
                          std::size_t head = std::string_view::npos) const {
        return stored_text(static_cast<std::size_t>(stored_index(i)), buffer, head);
    }
    // The longest row text's length.
    int widest_row() const;
    // Whether the texts are made (set_row_text).
    bool makes_texts() const { return static_cast<bool>(row_text_); }

    // The records of the entries' keys (list_records), one vector of one type per list; cleared
    // with the list. A record stays when its entry is removed: a key never moves.
    std::any& records() { return records_; }
    const std::any& records() const { return records_; }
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
    // Drops every entry, their records and the function that made their texts.
    void clear();
    // The highlighted entry of the pick list that shows this list (-1 when empty).
    int current = 0;
    // The first visible row of the pick list.
    int top = 0;
    std::string title;

  private:
    void drop_view();

    std::vector<ListEntry> entries_;
    // The entries' own texts by stored position: none at all while every text given was empty
    // (a list of made rows), otherwise one for every entry.
    std::vector<std::string> texts_;
    RowText row_text_;
    int widest_made_ = 0;
    std::any records_;
    std::vector<int> view_;
    bool has_view_ = false;
    Order order_ = Order::sorted;
    ListCompare compare_ = compare_ignoring_case;
};

// The list's records of type T, made empty the first time (or when it held another type).
template <class T>
std::vector<T>& list_records(List& list) {
    if (auto* kept = std::any_cast<std::vector<T>>(&list.records())) return *kept;
    return list.records().emplace<std::vector<T>>();
}

// Keeps a record with the list and gives the key an entry refers to it by.
template <class T>
std::int32_t keep_record(List& list, T record) {
    std::vector<T>& kept = list_records<T>(list);
    kept.push_back(std::move(record));
    return static_cast<std::int32_t>(kept.size() - 1);
}

// The record a key refers to; nullptr when the list keeps none of that type there.
template <class T>
const T* list_record(const List& list, std::int32_t key) {
    const auto* kept = std::any_cast<std::vector<T>>(&list.records());
    if (!kept || key < 0 || static_cast<std::size_t>(key) >= kept->size()) return nullptr;
    return &(*kept)[static_cast<std::size_t>(key)];
}
template <class T>
const T* list_record(const List& list, const ListEntry& entry) {
    return list_record<T>(list, entry.key);
}

}  // namespace vigilor::ui
