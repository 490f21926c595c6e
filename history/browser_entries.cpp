#include "history/browser_entries.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <span>
#include <tuple>
#include <utility>

#include "history/abend_text.h"
#include "history/history_record.h"

namespace vigilor::history {
namespace {

// Whether `name` starts with the folded `prefix`, letter case ignored.
bool starts_ignoring_case(std::string_view name, std::string_view prefix) {
    if (name.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (platform::fold_cp437(static_cast<std::uint8_t>(name[i])) !=
            static_cast<std::uint8_t>(prefix[i]))
            return false;
    return true;
}

// Looks for a needle in the entries of a list: their search parts, then their rows' texts.
class EntrySearch {
  public:
    EntrySearch(const EntryTexts& texts, const ui::List& rows, const platform::FoldedNeedle& needle)
        : texts_(texts), rows_(rows), needle_(needle), starts_(row_head_starts(needle.folded())) {}

    // Whether entry `i` holds the needle in one of its search parts or its row text, the row
    // looked at only when no search part holds it. A row the list makes is that of show_rows_of:
    // its time, the bar and the start of the reason, which the search parts hold whole, so a
    // needle that is in the row and not in them starts before the reason: only that much of the
    // row is made, and none for a needle that no row's time can hold; it is looked for at the
    // columns where a row's time could start it.
    bool holds(std::size_t i) {
        if (texts_.search_parts(i).hold(needle_)) return true;
        if (!rows_.makes_texts()) return needle_.found_in(rows_.stored_text(i, made_));
        if (starts_ == 0) return false;
        if (starts_ == ~std::uint64_t{0}) {
            made_.clear();
            texts_.append_row_text(i, made_, needle_.size() - 1);
            return needle_.found_in(made_);
        }
        // Where the needle would stand in the date alone, the date of the row's day tells
        // (made once a day); the row is made only for the columns past it.
        const std::string_view date = texts_.row_date(i);
        std::uint64_t past_date = 0;
        for (std::uint64_t left = starts_; left != 0; left &= left - 1) {
            const auto column = static_cast<std::size_t>(std::countr_zero(left));
            if (column + needle_.size() > date.size())
                past_date |= left & (0 - left);
            else if (stands_at(date, column))
                return true;
        }
        if (past_date == 0) return false;
        made_.clear();
        texts_.append_row_text(i, made_, needle_.size() - 1);
        for (std::uint64_t left = past_date; left != 0; left &= left - 1)
            if (stands_at(made_, static_cast<std::size_t>(std::countr_zero(left)))) return true;
        return false;
    }

  private:
    const EntryTexts& texts_;
    const ui::List& rows_;
    const platform::FoldedNeedle& needle_;
    // Whether the needle stands in `text` (a made row or its start) at `column`.
    bool stands_at(std::string_view text, std::size_t column) const {
        const std::string_view folded = needle_.folded();
        if (column + folded.size() > text.size()) return false;
        for (std::size_t k = 0; k < folded.size(); ++k)
            if (platform::fold_cp437(static_cast<std::uint8_t>(text[column + k])) !=
                static_cast<std::uint8_t>(folded[k]))
                return false;
        return true;
    }

    std::uint64_t starts_;
    std::string made_;
};

// Texts come from fixed fields of at most 80 bytes; a longer one is cut to what a byte counts.
std::string_view at_most_255(std::string_view text) {
    // The lengths are kept in one byte each. An uncut text of 256 bytes would be recorded as
    // length 0, and the reason would then be read from the start of the server name.
    return text.substr(0, std::min<std::size_t>(text.size(), 255));
}

// Orders the stored positions newest first, those of equal times in the order they come: a
// radix sort of the times (from the lowest digit up, each pass stable), of keys that grow as the
// time falls, so that the latest comes first; a digit every key shares costs no pass.
void order_newest_first(const EntryTexts& texts, std::vector<int>& shown) {
    struct Keyed {
        std::uint32_t key;
        int stored;
    };
    constexpr int digit_bits = 11;
    constexpr int passes = (32 + digit_bits - 1) / digit_bits;
    constexpr std::size_t buckets = std::size_t{1} << digit_bits;
    const auto key_of = [&texts](int stored) {
        const auto time =
            static_cast<std::uint32_t>(texts.abend_time(static_cast<std::size_t>(stored)));
        return ~(time ^ 0x80000000u);  // the signed order as unsigned, turned round
    };
    if (shown.size() < 2) return;
    std::vector<Keyed> keyed(shown.size()), spare(shown.size());
    std::vector<std::array<std::size_t, buckets>> counts(passes);
    for (auto& c : counts) c.fill(0);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        keyed[i] = Keyed{key_of(shown[i]), shown[i]};
        for (int p = 0; p < passes; ++p)
            ++counts[static_cast<std::size_t>(p)]
                    [(keyed[i].key >> (p * digit_bits)) & (buckets - 1)];
    }
    for (int p = 0; p < passes; ++p) {
        auto& count = counts[static_cast<std::size_t>(p)];
        const int shift = p * digit_bits;
        if (count[(keyed[0].key >> shift) & (buckets - 1)] == keyed.size()) continue;
        std::size_t at = 0;
        for (auto& c : count) at += std::exchange(c, at);
        for (const Keyed& k : keyed) spare[count[(k.key >> shift) & (buckets - 1)]++] = k;
        keyed.swap(spare);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = keyed[i].stored;
}

}  // namespace

void EntryTexts::add(std::int32_t abend_time, std::string_view server_name,
                     std::string_view abend_reason, std::string_view running_process,
                     std::int32_t exception_number, std::int32_t downtime) {
    server_name = at_most_255(server_name);
    abend_reason = at_most_255(abend_reason);
    running_process = running_process.substr(
        0, std::min<std::size_t>(running_process.size(), 65535 - process_word.size()));
    const std::uint32_t texts = find_or_keep(server_name, abend_reason, running_process);
    items_.push_back(Item{texts, abend_time, exception_number, downtime});
}

bool EntryTexts::same_texts(const Texts& t, std::string_view server_name,
                            std::string_view abend_reason, std::string_view running_process) const {
    if (t.server_length != server_name.size() || t.reason_length != abend_reason.size() ||
        t.process_length != running_process.size() + process_word.size())
        return false;
    const std::string_view kept = std::string_view(texts_).substr(
        t.offset, t.server_length + t.reason_length + running_process.size());
    return kept.substr(0, t.server_length) == server_name &&
           kept.substr(t.server_length, t.reason_length) == abend_reason &&
           kept.substr(t.server_length + t.reason_length) == running_process;
}

std::uint32_t EntryTexts::find_or_keep(std::string_view server_name, std::string_view abend_reason,
                                       std::string_view running_process) {
    const auto bytes = [](std::string_view text) {
        return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    const std::uint64_t hash = (record_digest(bytes(server_name)) * 0x9E3779B185EBCA87ull) ^
                               std::rotl(record_digest(bytes(abend_reason)), 21) ^
                               std::rotl(record_digest(bytes(running_process)), 42);
    if (distinct_.size() * 2 >= slots_.size()) grow_slots();
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    for (; slots_[at] != 0; at = (at + 1) & mask) {
        const std::uint32_t kept = slots_[at] - 1;
        if (hashes_[kept] == hash &&
            same_texts(distinct_[kept], server_name, abend_reason, running_process))
            return kept;
    }
    const auto place = static_cast<std::uint32_t>(distinct_.size());
    distinct_.push_back(Texts{
        static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint8_t>(server_name.size()),
        static_cast<std::uint8_t>(abend_reason.size()),
        static_cast<std::uint16_t>(running_process.size() + process_word.size())});
    hashes_.push_back(hash);
    texts_.append(server_name);
    texts_.append(abend_reason);
    append_shown_process(texts_, running_process);
    slots_[at] = place + 1;
    return place;
}

void EntryTexts::grow_slots() {
    std::vector<std::uint32_t> slots(std::max<std::size_t>(slots_.size() * 2, 64), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t kept = 0; kept < distinct_.size(); ++kept) {
        std::size_t at = static_cast<std::size_t>(hashes_[kept]) & mask;
        while (slots[at] != 0) at = (at + 1) & mask;
        slots[at] = kept + 1;
    }
    slots_ = std::move(slots);
}

void EntryTexts::remove_last() {
    if (!items_.empty()) items_.pop_back();  // its texts stay, for whichever entry has them
}

void EntryTexts::reserve(std::size_t entries, std::size_t text_bytes) {
    items_.reserve(entries);
    texts_.reserve(text_bytes);
}

void EntryTexts::clear() {
    items_.clear();
    distinct_.clear();
    hashes_.clear();
    slots_.clear();
    texts_.clear();
}

std::string_view EntryTexts::server_name(std::size_t i) const {
    const Texts& t = texts_of(i);
    return std::string_view(texts_).substr(t.offset, t.server_length);
}

std::string_view EntryTexts::abend_reason(std::size_t i) const {
    const Texts& t = texts_of(i);
    return std::string_view(texts_).substr(t.offset + t.server_length, t.reason_length);
}

std::string_view EntryTexts::shown_process(std::size_t i) const {
    const Texts& t = texts_of(i);
    return std::string_view(texts_).substr(t.offset + t.server_length + t.reason_length,
                                           t.process_length);
}

std::string_view EntryTexts::running_process(std::size_t i) const {
    const std::string_view shown = shown_process(i);
    return shown.substr(0, shown.size() - process_word.size());
}

SearchParts EntryTexts::search_parts(std::size_t i) const {
    return SearchParts{server_name(i), abend_reason(i), shown_process(i)};
}

void EntryTexts::append_row_text(std::size_t i, std::string& out, std::size_t reason_bytes) const {
    history::append_row_text(out, abend_time(i), abend_reason(i).substr(0, reason_bytes), days_);
}

void EntryTexts::append_row_head(std::size_t i, std::string& out, std::size_t head) const {
    days_.append_row(out, abend_time(i), abend_reason(i).substr(0, head), head);
}

void show_rows_of(ui::List& rows, const EntryTexts& texts) {
    rows.set_row_text(
        [&texts](std::size_t i, std::string& out, std::size_t head) {
            if (i < texts.size()) texts.append_row_head(i, out, head);
        },
        static_cast<int>(row_text_limit));
}

std::size_t EntryTexts::bytes_held() const {
    return items_.capacity() * sizeof(Item) + distinct_.capacity() * sizeof(Texts) +
           hashes_.capacity() * sizeof(std::uint64_t) + slots_.capacity() * sizeof(std::uint32_t) +
           texts_.capacity();
}

bool names_a_server(const EntryTexts& texts, std::string_view server) {
    const std::string prefix = platform::fold_cp437(server);
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (starts_ignoring_case(texts.server_name(i), prefix)) return true;
    return false;
}

std::vector<int> shown_entries(const EntryTexts& texts, const ui::List& rows,
                               const EntryFilter& filter, bool newest_first) {
    const std::size_t n = std::min(texts.size(), rows.entries().size());
    const std::string server = platform::fold_cp437(filter.server);
    const platform::FoldedNeedle needle(filter.text);
    std::vector<int> shown;
    shown.reserve(n);
    EntrySearch search(texts, rows, needle);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t time = texts.abend_time(i);
        if (filter.from && time < *filter.from) continue;
        if (filter.until && time > *filter.until) continue;
        if (!server.empty() && !starts_ignoring_case(texts.server_name(i), server)) continue;
        if (!needle.empty() && !search.holds(i)) continue;
        shown.push_back(static_cast<int>(i));
    }
    if (newest_first) order_newest_first(texts, shown);
    return shown;
}

int find_next_entry(const EntryTexts& texts, const ui::List& rows,
                    const platform::FoldedNeedle& needle, int from) {
    const int count = rows.count();
    if (needle.empty() || count == 0) return -1;
    from = std::clamp(from, 0, count - 1);
    EntrySearch search(texts, rows, needle);
    for (int step = 1; step <= count; ++step) {
        const int pos = (from + step) % count;
        const auto stored = static_cast<std::size_t>(rows.stored_index(pos));
        if (stored < texts.size() && search.holds(stored)) return pos;
    }
    return -1;
}

ListStatus list_status(const ui::List& rows, bool newest_first, bool filtered) {
    ListStatus status;
    status.total = static_cast<int>(rows.entries().size());
    status.shown = rows.count();
    for (const auto& e : rows.entries()) status.marked += e.mark ? 1 : 0;
    // Marks are counted over all stored rows above and over the shown rows here; the difference is
    // what the filter hides. With 3 marked and 2 of them shown, 1 is hidden.
    int shown_marked = 0;
    for (int i = 0; i < rows.count(); ++i) shown_marked += rows.at(i).mark ? 1 : 0;
    status.hidden_marked = status.marked - shown_marked;
    status.newest_first = newest_first;
    status.filtered = filtered;
    return status;
}

std::string format_list_status(const ListStatus& status, std::size_t room) {
    const auto text = [&status](bool marks, bool newest_first, bool filtered) {
        std::string t;
        if (status.filtered || !status.group.empty()) t = std::to_string(status.shown) + " of ";
        t += std::to_string(status.total) + (status.total == 1 ? " entry" : " entries");
        if (marks && status.marked > 0) {
            t += ", " + std::to_string(status.marked) + " marked";
            if (status.hidden_marked > 0)
                t += " (" + std::to_string(status.hidden_marked) + " hidden)";
        }
        if (newest_first && status.newest_first) t += ", newest first";
        if (filtered && status.filtered) t += ", filtered";
        if (!status.group.empty()) t += ", group " + status.group;
        if (status.file_changed)
            t += ", history file has changed";
        else if (status.new_entries > 0)
            t += ", " + std::to_string(status.new_entries) + " new: Ctrl+R reads " +
                 (status.new_entries == 1 ? "it" : "them");
        return t;
    };
    // The parts that give way, in their order.
    for (const auto& [marks, newest_first, filtered] :
         {std::tuple{true, true, true}, std::tuple{true, false, true},
          std::tuple{true, false, false}}) {
        std::string t = text(marks, newest_first, filtered);
        if (t.size() <= room) return t;
    }
    return text(false, false, false);
}

}  // namespace vigilor::history
