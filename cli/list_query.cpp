/*
 * Decides which history entries a listing takes and in what order. ListMatcher tests single
 * entries against the query's filters; ListSelection collects a small key for each entry passed to
 * add(), and finish() hands the keys back sorted. With a line limit the newest by ABEND time
 * survive, so memory follows the limit and not the length of the history.
 */
#include "cli/list_query.h"

#include <algorithm>

#include "history/entry_search.h"
#include "history/history_file.h"
#include "platform/cp437.h"

namespace vigilor::cli {

ListMatcher::ListMatcher(const ListQuery& query) : since_(query.since), until_(query.until) {
    for (const auto& s : query.servers) servers_.push_back(platform::utf8_to_cp437(s));
    std::string error;
    // One that does not compile matches nothing (the commands refuse it before they walk).
    if (!query.grep.empty())
        pattern_ = GrepPattern::compile(query.grep, query.case_sensitive, error);
    // Without this flag a pattern that failed to compile would look like no pattern at all and let
    // entries through.
    never_ = !pattern_ && !query.grep.empty();
    filters_ = since_ || until_ || !servers_.empty() || never_ || pattern_;
}

bool ListMatcher::matches(const HistoryEntry& e) const {
    if (!filters_) return true;
    const auto& r = e.record;
    // Both bounds are inclusive: an ABEND at exactly since or until passes.
    if ((since_ && r.abend_time < *since_) || (until_ && r.abend_time > *until_)) return false;
    if (!servers_.empty() &&
        std::none_of(servers_.begin(), servers_.end(), [&](const std::string& name) {
            return history::screen_name_matches(r.server_name, name);
        }))
        return false;
    if (never_) return false;
    return !pattern_ || pattern_->matches(history::search_parts(r, room_));
}

unsigned ListMatcher::texts() const {
    unsigned texts = servers_.empty() ? history::no_texts : history::server_name_text;
    if (pattern_) texts |= history::search_texts;
    return texts;
}

bool ListMatcher::takes_every_entry() const {
    return !filters_;
}

ListSelection::ListSelection(const ListQuery& query, std::size_t file_count)
    : reverse_(query.reverse), by_time_(file_count > 1), lines_(query.lines) {}

namespace {

// Breaks ties between equal times, since nth_element and sort keep no order among equals.
bool walked_before(const ListedKey& a, const ListedKey& b) {
    return a.file != b.file ? a.file < b.file : a.index < b.index;
}

// Newest first; among equal ABEND times the one the walks gave first.
bool newer(const ListedKey& a, const ListedKey& b) {
    return a.abend_time != b.abend_time ? a.abend_time > b.abend_time : walked_before(a, b);
}

}  // namespace

// Needs lines_ set. A negative limit is harmless here because add() has then kept nothing.
void ListSelection::trim() {
    auto n = static_cast<std::size_t>(*lines_);
    if (kept_.size() <= n) return;
    std::nth_element(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(n), kept_.end(),
                     newer);
    kept_.resize(n);
}

// With a limit of 10, the 84th key (2 * 10 + 64) triggers a trim to 10, and the next trim comes 74
// entries later.
void ListSelection::add(std::size_t file, const HistoryEntry& entry) {
    if (lines_ && *lines_ <= 0) return;
    kept_.push_back(ListedKey{entry.index, entry.offset, entry.record.abend_time,
                              static_cast<std::uint32_t>(file)});
    // Trimmed when twice N are kept, so each entry costs a constant share of the work.
    if (lines_ && kept_.size() >= 2 * static_cast<std::size_t>(*lines_) + 64) trim();
}

std::vector<ListedKey> ListSelection::finish() {
    if (lines_) trim();
    if (reverse_) {
        std::sort(kept_.begin(), kept_.end(), newer);
    } else {
        // A single file stays in index order even where its ABEND times run backwards; several
        // files are merged by time.
        std::sort(kept_.begin(), kept_.end(), [this](const ListedKey& a, const ListedKey& b) {
            if (by_time_ && a.abend_time != b.abend_time) return a.abend_time < b.abend_time;
            return walked_before(a, b);
        });
    }
    std::vector<ListedKey> out;
    out.swap(kept_);
    return out;
}

}  // namespace vigilor::cli
