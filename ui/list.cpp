/*
 * Keeps a list's entries and their texts in two parallel vectors addressed by stored position, and
 * maps a shown position to a stored one while a view is set. Reading or changing a row's text goes
 * through that mapping, while appending and sorting put the view away first and work on stored
 * positions. The text vector stays empty until the first text that is not empty comes; from then
 * on it holds one string per entry, so both vectors have to be reordered and shortened together.
 */
#include "ui/list.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace vigilor::ui {
int compare_ignoring_case(std::string_view a, std::string_view b) {
    return platform::compare_ignoring_ascii_case(a, b);
}

namespace {
const std::string no_text;
}  // namespace

// A null comparison falls back to the default, so that a sort has one to call. While a row maker
// is set the order stays insertion, because a sort compares only kept texts.
void List::set_order(Order order, ListCompare compare) {
    order_ = row_text_ ? Order::insertion : order;
    compare_ = compare ? std::move(compare) : ListCompare(compare_ignoring_case);
}

void List::set_view(std::vector<int> shown) {
    // Taken as a stored position while the old view still stands, since the new view changes what
    // a shown position means. With view 4, 2, 0 and highlight 1 this is 2; a new view 2, 3 then
    // puts the highlight at 0.
    const int highlighted = current >= 0 && current < count() ? stored_index(current) : -1;
    std::erase_if(shown, [this](int i) { return i < 0 || i >= static_cast<int>(entries_.size()); });
    view_ = std::move(shown);
    has_view_ = true;
    const int at = highlighted >= 0 ? shown_position(highlighted) : -1;
    current = at >= 0 ? at : (view_.empty() ? -1 : 0);
    if (at < 0) top = 0;
}

void List::clear_view() {
    const int highlighted = current >= 0 && current < count() ? stored_index(current) : -1;
    drop_view();
    current = highlighted >= 0 ? highlighted : (entries_.empty() ? -1 : 0);
}

int List::shown_position(int stored) const {
    if (!has_view_) return stored >= 0 && stored < count() ? stored : -1;
    const auto it = std::find(view_.begin(), view_.end(), stored);
    return it == view_.end() ? -1 : static_cast<int>(it - view_.begin());
}

void List::drop_view() {
    if (!has_view_) return;
    view_.clear();
    view_.shrink_to_fit();
    has_view_ = false;
}

ListEntry& List::append(std::string text, std::int32_t key) {
    drop_view();
    // The earlier entries get empty strings first: after three entries without text, this one has
    // to become the fourth string, not the first.
    if (!text.empty() && texts_.size() < entries_.size()) {
        texts_.reserve(entries_.capacity());
        texts_.resize(entries_.size());
    }
    entries_.push_back(ListEntry{key, false});
    if (!texts_.empty() || !text.empty()) texts_.push_back(std::move(text));
    return entries_.back();
}

const std::string& List::entry_text(int i) const {
    if (i < 0 || i >= count()) return no_text;
    const auto stored = static_cast<std::size_t>(stored_index(i));
    return stored < texts_.size() ? texts_[stored] : no_text;
}

void List::set_text(int i, std::string text) {
    if (i < 0 || i >= count()) return;
    const auto stored = static_cast<std::size_t>(stored_index(i));
    if (texts_.size() < entries_.size()) {
        if (text.empty()) return;
        texts_.resize(entries_.size());
    }
    texts_[stored] = std::move(text);
}

void List::set_row_text(RowText make, int widest) {
    row_text_ = std::move(make);
    widest_made_ = widest;
    if (row_text_) order_ = Order::insertion;
}

std::string_view List::stored_text(std::size_t stored, std::string& buffer,
                                   std::size_t head) const {
    if (stored >= entries_.size()) return {};
    if (!row_text_) return stored < texts_.size() ? std::string_view(texts_[stored]) : "";
    // The view returned below points into this buffer and lasts only until the buffer changes.
    buffer.clear();
    row_text_(stored, buffer, head);
    return buffer;
}

int List::widest_row() const {
    if (row_text_) return widest_made_;
    int widest = 0;
    for (const auto& t : texts_) widest = std::max(widest, static_cast<int>(t.size()));
    return widest;
}

void List::sort() {
    sort_tracking(-1);
}

int List::sort_tracking(int index) {
    drop_view();
    if (order_ != Order::sorted) return index;
    std::vector<std::size_t> order(entries_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto text_of = [this](std::size_t i) {
        return i < texts_.size() ? std::string_view(texts_[i]) : std::string_view();
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compare_(text_of(a), text_of(b)) < 0;
    });
    std::vector<ListEntry> sorted;
    std::vector<std::string> sorted_texts;
    sorted.reserve(entries_.size());
    sorted_texts.reserve(texts_.size());
    int moved_to = index;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Texts b, A, c sort to A, b, c by the default comparison, so index 0 returns 1; index -1
        // matches nothing.
        if (static_cast<int>(order[i]) == index) moved_to = static_cast<int>(i);
        sorted.push_back(entries_[order[i]]);
        // Moving the text out is possible because the order names each stored position once.
        if (!texts_.empty()) sorted_texts.push_back(std::move(texts_[order[i]]));
    }
    entries_ = std::move(sorted);
    texts_ = std::move(sorted_texts);
    return moved_to;
}

void List::remove(int i) {
    drop_view();
    if (i < 0 || i >= count()) return;
    const auto stored = static_cast<std::size_t>(i);
    if (stored < texts_.size()) texts_.erase(texts_.begin() + i);
    entries_.erase(entries_.begin() + i);
    // With three entries and the highlight on 2, a removal brings it to 1; removing the only entry
    // gives -1.
    if (current >= count()) current = count() - 1;
    if (current < 0 && !entries_.empty()) current = 0;
}

void List::clear() {
    drop_view();
    entries_.clear();
    texts_.clear();
    records_.reset();
    row_text_ = nullptr;
    widest_made_ = 0;
    current = 0;
    top = 0;
}

}  // namespace vigilor::ui
