// The console's watch of the history its list was read from, while the list waits for a key:
// the path is watched as every follower of a history watches it (history/watched_path.h), no
// descriptor of the file stays open between looks, and the entries the server module appends
// are counted once they are complete (history/growing_history.h), so that the list can say how
// many there are and read them when asked. A file replaced under the path (another inode, or
// the first or the last listed record no longer the bytes listed) or cut short is told apart:
// its rows can no longer be had, and the list is to be read again from the start.
#pragma once

#include <time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "history/history_file.h"
#include "history/watched_path.h"
#include "platform/fd.h"

namespace vigilor::history {

// What the listing walk read of the file.
struct ListedHistory {
    FileIdentity identity;
    std::uint64_t size = 0;  // of the file as the walk found it
    std::int64_t entries = 0;
    std::optional<EntryRow> first, last;
    // The last listed record's screen count, when that record was read whole.
    std::int32_t last_screen_count = 0;

    // The walk listed `row`, read from `record`.
    void note(const EntryRow& row, const RecordBytes& record) {
        if (!first) first = row;
        last = row;
        last_screen_count = record.screen_count();
    }
};

class HistoryWatch {
  public:
    HistoryWatch(std::filesystem::path path, const ListedHistory& listed, std::int64_t now_ms);

    // The inotify instance to wake on (-1 without one) and when the next look is due.
    int fd() const { return inotify_.valid() ? inotify_.get() : -1; }
    std::int64_t due_ms() const { return due_ms_; }
    // Between keys: looks at the file when events came or its second is up; true when what
    // the list is to say (new_entries(), changed()) changed. All the events waiting make one
    // look, and after a look they woke that counted new entries, those of the next 100 ms wait
    // for one look at its end (a writer appending many entries opens the file that often).
    bool look(std::int64_t now_ms);
    // Looks at the file now, whatever is due.
    bool check(std::int64_t now_ms);

    // Complete entries past the listed ones, as the last look counted them.
    std::int64_t new_entries() const { return counted_; }
    // The file under the path is not the one listed, or was cut short.
    bool changed() const { return changed_; }
    // A reader of a listed record found other bytes there (a record rewritten in place, which a
    // look checks only at the first and the last listed rows).
    void mark_changed() { changed_ = true; }

    // The last listed record was a fragment (the server module was writing it) and is whole
    // now: read_new hands it to `whole` first.
    bool fragment_whole() const { return fragment_whole_; }

    // Ctrl+R: looks at the file now and, when it is still the one listed, reads every complete
    // entry past the listed ones, in file order, each to `take` with its record and row, and
    // lists them, with one open of the file: 0, or the errno of a failed read (the entries taken
    // before it stay listed). A listed fragment that is whole now goes first to `whole`, with the
    // row it was listed with and its row now. A file replaced or cut short is taken for none of
    // it: changed() then says so, and `replaced` gets the reader this call opened of the file now
    // under the path (none when an earlier look had found the change), to read the list again.
    using Take = std::function<void(const RecordBytes& record, const EntryRow& row)>;
    using Whole =
        std::function<void(const RecordBytes& record, const EntryRow& listed, const EntryRow& row)>;
    int read_new(std::int64_t now_ms, const Take& take, const Whole& whole = {},
                 HistoryReader* replaced = nullptr);
    // The errno of the last read_new's open of the path when it failed (the file removed, or no
    // longer readable), else 0: nothing was read, and the list stays as it is.
    int open_error() const { return open_error_; }

  private:
    // The reader's file is still the listed one, its first and last listed records the bytes
    // listed, and a listed fragment settled: false when not (changed() then tells whether the
    // file is another, or the fragment is still being written).
    bool still_listed(HistoryReader& reader);
    // Nothing at the path has changed since the last look that opened the file.
    bool unchanged(const PathState& s) const;
    // Counts, from where the last count ended, at most `limit` complete entries.
    int count_on(HistoryReader& reader, std::int64_t now_ms, std::int64_t limit);
    // A listed last record that was a fragment: where its entry ends once it is whole.
    bool settle_fragment(HistoryReader& reader);
    bool quiet(std::int64_t now_ms) const;

    std::filesystem::path path_;
    std::string name_ = path_.filename().string();  // in its directory
    WatchMode mode_ = watch_mode();
    bool reopen_ = false;
    platform::Fd inotify_;
    std::int64_t due_ms_ = 0;
    // Events until then wait for one look (a writer appending many entries), and some did.
    std::int64_t gather_until_ms_ = 0;
    bool gathering_ = false;
    // The file as the last look found it.
    FileIdentity identity_;
    std::uint64_t size_ = 0;
    timespec mtime_{};
    std::int64_t grew_ms_ = 0;  // when its size last changed
    bool removed_ = false;
    bool changed_ = false;
    int open_error_ = 0;
    // What is listed: the first and last rows, where the next entry begins, and the bytes the
    // listed entries reach.
    std::optional<EntryRow> first_, last_;
    bool fragment_ = false;        // the last row's record was short: `next_` is not known yet
    bool fragment_whole_ = false;  // and it is whole now, its row not yet handed over
    bool ended_ = false;           // a negative screen count: no entry can follow
    std::uint64_t next_ = 0;
    std::int64_t next_index_ = 0;
    std::uint64_t seen_ = 0;
    // The count: entries past the listed ones, and where the next one to count begins.
    std::int64_t counted_ = 0;
    std::uint64_t count_next_ = 0;
    std::int64_t count_index_ = 0;
    bool count_ended_ = false;
};

}  // namespace vigilor::history
