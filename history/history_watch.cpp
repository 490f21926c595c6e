#include "history/history_watch.h"

#include <sys/inotify.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "history/growing_history.h"

namespace vigilor::history {

namespace {

// A look counts at most this many entries (a few milliseconds of reads) and, when there are
// more, looks again as soon as no key is waiting: a key never waits for a long count.
constexpr std::int64_t entries_per_look = 1000;
constexpr std::int64_t period_ms = path_check_period.count();
// After a look that events woke and that counted new entries, the events of this long are
// gathered into one look: the first entry of a burst is told at once, the rest of it at most
// ten times a second, however many writes it takes.
constexpr std::int64_t gather_ms = 100;
constexpr std::int64_t short_entry_wait_ms =
    std::chrono::duration_cast<std::chrono::milliseconds>(short_entry_wait).count();

// How long ago the file was last written, by its modification time.
std::int64_t age_ms(const timespec& mtime) {
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(mtime.tv_sec) + std::chrono::nanoseconds(mtime.tv_nsec)));
    const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now() - written);
    return std::max<std::int64_t>(age.count(), 0);
}

}  // namespace

HistoryWatch::HistoryWatch(std::filesystem::path path, const ListedHistory& listed,
                           std::int64_t now_ms)
    : path_(std::move(path)),
      due_ms_(now_ms),
      identity_(listed.identity),
      size_(listed.size),
      grew_ms_(now_ms),
      first_(listed.first),
      last_(listed.last),
      next_index_(listed.entries) {
    reopen_ = reopens(path_, mode_);
    if (!mode_.poll_only && !reopen_) {
        inotify_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        // Without a watch (the limit reached) the path is looked at every second alone.
        if (watch_directory_of(inotify_.get(), path_) < 0) inotify_.reset(-1);
    }
    if (last_) {
        if (last_->length < record_size) {
            fragment_ = true;
        } else {
            next_ = entry_end(last_->offset, listed.last_screen_count);
            ended_ = listed.last_screen_count < 0;
        }
    }
    seen_ = fragment_ ? listed.size : std::min(next_, listed.size);
    count_next_ = next_;
    count_index_ = next_index_;
    count_ended_ = ended_;
    const PathState s = state_of(path_, reopen_);
    if (!s.error && s.identity == identity_) {
        // A file that has not grown for a while is taken to have stopped growing then.
        grew_ms_ = now_ms - age_ms(s.mtime);
    }
}

bool HistoryWatch::quiet(std::int64_t now_ms) const {
    return now_ms - grew_ms_ >= short_entry_wait_ms;
}

bool HistoryWatch::look(std::int64_t now_ms) {
    // Only what happens to the file's name (or to the directory, or an overflowed queue) is
    // worth a look: a directory where other files are written often wakes the wait for nothing.
    bool events = false;
    if (inotify_.valid())
        drain_events(inotify_.get(),
                     [this, &events](int, std::uint32_t mask, std::string_view name) {
                         if (event_concerns(mask, name, name_)) events = true;
                     });
    if (events && now_ms < gather_until_ms_) {
        // A burst of writes: its events are gathered into one look when the time is up.
        gathering_ = true;
        due_ms_ = std::min(due_ms_, gather_until_ms_);
        return false;
    }
    if (!events && now_ms < due_ms_) return false;
    events = events || gathering_;
    gathering_ = false;
    const std::int64_t before = counted_;
    const bool news = check(now_ms);
    // The writer that woke this look may be appending many entries: the events of the next
    // moment wait for one look instead of each opening the file.
    if (events && counted_ != before) gather_until_ms_ = now_ms + gather_ms;
    return news;
}

bool HistoryWatch::settle_fragment(HistoryReader& reader) {
    if (!fragment_ || !last_) return true;
    const EntryCheck c = reader.read_entry(*last_);
    if (c == EntryCheck::changed || c == EntryCheck::past_end) {
        changed_ = true;
        return false;
    }
    if (c != EntryCheck::same || reader.record_length() < record_size) return false;
    const std::int32_t count = reader.record_bytes().screen_count();
    fragment_ = false;
    fragment_whole_ = true;
    next_ = entry_end(last_->offset, count);
    ended_ = count < 0;
    count_next_ = next_;
    count_index_ = next_index_;
    count_ended_ = ended_;
    return true;
}

int HistoryWatch::count_on(HistoryReader& reader, std::int64_t now_ms, std::int64_t limit) {
    AppendedEntry appended;
    for (std::int64_t n = 0; n < limit && !count_ended_; ++n) {
        const long long got =
            read_appended(reader, count_next_, count_index_, size_, quiet(now_ms), appended);
        if (got < 0) return static_cast<int>(-got);
        if (got == 0) return 0;
        ++counted_;
        ++count_index_;
        count_next_ = appended.end;
        count_ended_ = appended.last;
    }
    if (!count_ended_ && count_next_ < size_) due_ms_ = now_ms;  // more to count
    return 0;
}

bool HistoryWatch::still_listed(HistoryReader& reader) {
    if (reader.identity() != identity_) {
        changed_ = true;
        return false;
    }
    // The first and the last listed records are still the bytes listed: the server module only
    // appends; a file rewritten in place is another history.
    for (const auto& row : {first_, last_}) {
        if (row && !(fragment_ && row == last_) && reader.read_entry(*row) != EntryCheck::same &&
            reader.error() == 0) {
            changed_ = true;
            return false;
        }
    }
    return settle_fragment(reader);
}

bool HistoryWatch::unchanged(const PathState& s) const {
    const bool waiting_short = !count_ended_ && count_next_ < s.size;
    return s.size == size_ && same_time(s.mtime, mtime_) && !reopen_ && !fragment_ &&
           !waiting_short;
}

bool HistoryWatch::check(std::int64_t now_ms) {
    due_ms_ = now_ms + period_ms;
    // Once changed, the list is read again from the start before anything else is counted.
    if (changed_) return false;
    const std::int64_t before = counted_;
    const PathState s = state_of(path_, reopen_);
    if (s.error == ENOENT) {
        // Removed: waited for. What comes back under the path is another file.
        removed_ = true;
        return false;
    }
    if (s.error) return false;
    if (removed_ || s.identity != identity_ || s.size < seen_) {
        changed_ = true;
        return true;
    }
    if (unchanged(s)) return false;
    if (s.size != size_) grew_ms_ = now_ms;
    size_ = s.size;
    mtime_ = s.mtime;
    auto opened = HistoryReader::open_file(path_);
    if (!opened) return false;
    if (!still_listed(opened.value)) return changed_;
    count_on(opened.value, now_ms, entries_per_look);
    return counted_ != before;
}

int HistoryWatch::read_new(std::int64_t now_ms, const Take& take, const Whole& whole,
                           HistoryReader* replaced) {
    due_ms_ = now_ms + period_ms;
    // What the user has read is news no longer: the next event is looked at at once.
    gather_until_ms_ = 0;
    gathering_ = false;
    open_error_ = 0;
    if (changed_) return 0;
    // The file as the reads see it, by the descriptor they read: one open of the path, whose
    // identity, size and listed rows are checked as a look checks them, then the new entries.
    // The key opens it even when a stat finds the size and time as they were: a file rewritten
    // in place with its time put back (a copy that keeps times) is seen only by its rows.
    auto opened = HistoryReader::open_file(path_);
    if (!opened) {
        // Removed: waited for, and what comes back under the path is another file.
        if (opened.error == ENOENT) removed_ = true;
        open_error_ = opened.error;
        return 0;
    }
    HistoryReader& reader = opened.value;
    const PathState s = state_of_open(reader.descriptor());
    if (s.error) return s.error;
    if (s.size != size_) grew_ms_ = now_ms;
    if (removed_ || s.identity != identity_ || s.size < seen_) changed_ = true;
    size_ = s.size;
    mtime_ = s.mtime;
    if (changed_ || !still_listed(reader)) {
        if (changed_ && replaced) *replaced = std::move(reader);
        return 0;
    }
    if (fragment_whole_ && last_) {
        const EntryRow listed = *last_;
        const long long n = reader.read_record_at(listed.offset, listed.index);
        if (n < 0) return static_cast<int>(-n);
        if (n == static_cast<long long>(record_size)) {
            const EntryRow row = reader.current_row();
            if (whole) whole(reader.record_bytes(), listed, row);
            if (first_ == listed) first_ = row;
            last_ = row;
            fragment_whole_ = false;
        }
    }
    AppendedEntry appended;
    while (!ended_) {
        const long long got =
            read_appended(reader, next_, next_index_, size_, quiet(now_ms), appended);
        if (got < 0) return static_cast<int>(-got);
        if (got == 0) break;
        const EntryRow row = reader.current_row();
        take(reader.record_bytes(), row);
        if (!first_) first_ = row;
        last_ = row;
        ++next_index_;
        next_ = appended.end;
        ended_ = appended.last;
        seen_ = std::min(next_, size_);
    }
    counted_ = 0;
    count_next_ = next_;
    count_index_ = next_index_;
    count_ended_ = ended_;
    return 0;
}

}  // namespace vigilor::history
