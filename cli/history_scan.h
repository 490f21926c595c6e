// The ABEND history as the command line reads it: every entry of one listing walk, in file
// order, with the number of its saved screens that the file really holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_file.h"
#include "history/history_record.h"
#include "platform/result.h"

namespace vigilor::cli {

// The record's bytes as the walk read them, for the visit the entry is given to: a copy of the
// entry has none (the walk reads the next record into the same room), nor of the reader's block
// the record was copied from.
class VisitBytes {
  public:
    VisitBytes() = default;
    VisitBytes(const VisitBytes&) noexcept {}
    VisitBytes& operator=(const VisitBytes& other) noexcept {
        if (this != &other) bytes_ = nullptr, reader_ = nullptr;
        return *this;
    }
    ~VisitBytes() = default;
    const history::RecordBytes* get() const { return bytes_; }
    // The reader that holds them, for its block (HistoryReader::block_from_record).
    const history::HistoryReader* reader() const { return reader_; }
    void set(const history::HistoryReader& reader) {
        bytes_ = &reader.record_bytes();
        reader_ = &reader;
    }

  private:
    const history::RecordBytes* bytes_ = nullptr;
    const history::HistoryReader* reader_ = nullptr;
};

// A `texts` of the walks below that decodes nothing: the entry's record stays as it was made
// (empty), and a visitor reads what it needs from the entry's bytes.
using history::bytes_only;

struct HistoryEntry {
    std::int64_t index = 0;
    std::uint64_t offset = 0;  // of its record in the file
    history::AbendRecord record;
    // What the file holds of the recorded `screen_count`: none for a negative count, and no
    // more than reach the end of the file (a cut-off last screen counts).
    std::int64_t screens = 0;
    // Its texts undecoded, for a walk that reads some of them without copying them.
    VisitBytes bytes;
};

// The host path of a --history, --histories or --output value. It is a DOS path only when it
// starts with a volume name and a colon ("SYS:\VIGILOR\ABEND.HST"), and goes through the volume
// mapping ("\" and "/" both separate, letter case matched); anything else is a host path as it
// stands, so a "\" in a host directory's name is a character of that name. Nothing when the
// volume is not mapped.
std::optional<std::filesystem::path> history_host_path(std::string_view history_path);
// Why a --history value has no host path: "volume SYS: is not mapped (set VIGILOR_VOLUME_SYS)".
std::string unmapped_volume_reason(std::string_view history_path);

// Whether a file the tool reads can be read at all: a directory fails with EISDIR, and anything
// else that is not a regular file with EINVAL (a FIFO would hold the open, a device such as
// /dev/zero would never end). A missing file passes; its open says why it fails.
int special_file_error(const std::filesystem::path& path);

// The text of a read failure's errno; EINVAL is what special_file_error gives.
std::string read_error_text(int error);

// The listing walk of the command line: every entry once, in file order, decoded as it comes and
// forgotten when the next one is read.
class HistoryScan {
  public:
    // Fails with the errno of the open (EISDIR, or EINVAL for what is not a regular file).
    static platform::Result<HistoryScan> open(const std::filesystem::path& path);
    using Visitor = std::function<bool(const HistoryEntry&)>;
    // Gives every entry to `visit` until the walk ends or `visit` returns false: 0 then, or the
    // errno of a failed read (the entries before it were given). Only the record's `texts`
    // (history::RecordTexts) are decoded; the others are empty.
    int each(const Visitor& visit, unsigned texts = history::all_texts);
    // The same walk an entry at a time, for a reader that walks several files together: 1 with
    // the next entry in `entry`, 0 at the end of the walk (damaged_tail() then says what it met),
    // or the errno of a failed read as a negative number.
    int next(HistoryEntry& entry, unsigned texts = history::all_texts);
    // The walk from entry `index` on, whose record stands at `offset` (where an earlier walk
    // found it): that entry as next() gives it; later ones come from next().
    int next_from(std::uint64_t offset, std::int64_t index, HistoryEntry& entry,
                  unsigned texts = history::all_texts);
    // Entry `index` again from its record at `offset`, as each() gave it: 0, or an errno (EIO
    // when the file no longer holds a record there).
    int entry_at(std::uint64_t offset, std::int64_t index, HistoryEntry& entry,
                 unsigned texts = history::all_texts);
    // After entry_at: the names of the entry's saved screens in file order, as the console's
    // screen list shows them (a failed read ends them: 0, or its errno).
    int screen_names(std::vector<std::string>& names);
    // After entry_at, or an each() whose visit stopped at an entry: the entry's next saved
    // screen, in file order (1 with it in `out`, 0 after the last, -errno).
    long long read_screen(history::SavedScreen& out) { return reader_.read_screen(out); }

    // Where a walk that ran to its end met damage short of the end of the file: the first record
    // the history's plausibility rule rejects that has bytes after its entry. Either the walk read
    // on past it (its screen count is plausible, as in a region overwritten with NUL bytes: the
    // entries after it are given as they read), or its screen count ended the walk (a negative
    // one, or one past the rule's limit that took the rest of the file for its screens) with
    // bytes after the record. A file overwritten in place reads so; a last entry whose record or
    // screens are still being written does not (its count is plausible, or nothing follows).
    struct DamagedTail {
        std::uint64_t offset = 0;  // of the record
        std::uint64_t after = 0;   // the bytes after the record
        bool stopped = true;       // the walk stopped there, leaving `after` unread
    };
    const std::optional<DamagedTail>& damaged_tail() const { return damaged_tail_; }

  private:
    void note_damaged_tail(std::uint64_t offset, std::uint64_t length);
    // Keeps in `first`, when it is empty, the record just read and skipped if the rule rejects it
    // and the walk goes on with bytes after its entry.
    void note_read_on(std::uint64_t offset, std::uint64_t length,
                      std::optional<DamagedTail>& first) const;
    // The entry of the record the reader holds.
    void fill(HistoryEntry& entry, unsigned texts) const;
    history::HistoryReader reader_;
    std::uint64_t size_ = 0;  // the file's size at the open, for the count of saved screens
    std::optional<DamagedTail> damaged_tail_;
    // The walk of next(): the last record given (its screens are skipped on the next call),
    // and the first implausible record read past.
    bool on_record_ = false;
    std::uint64_t offset_ = 0, length_ = 0;
    std::optional<DamagedTail> read_on_;
};

// Reads every entry; fails with the errno when the file cannot be opened or a read fails
// (the console ends its walk quietly there; a tool run from cron must not take a cut list for
// the whole history).
platform::Result<std::vector<HistoryEntry>> read_history(const std::filesystem::path& path);

}  // namespace vigilor::cli
