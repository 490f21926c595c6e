// Reading ABEND.HST: the one walk every reader makes through the file. The file is opened for
// reading only (the console never writes it, and a read-write open would shut out everyone who
// may only read the server's file); every read is a pread at a computed offset, so skipping an
// entry's saved screens costs nothing and no screen byte is read unless asked for.
//
// Damaged and growing files, each read the same way by every reader:
// - a text without its NUL ends at the end of its field;
// - a final fragment shorter than a record (the server module is still writing it) is delivered
//   with its missing part cleared, and the walk ends after it;
// - a negative `screen_count` delivers its entry without saved screens, and the walk ends after
//   it: nothing says where the next entry would begin, and no skip ever moves backwards;
// - a `screen_count` that runs past the end of the file skips to the end, so the walk ends; the
//   screens that are there can still be read, a cut-off last one with its missing part cleared;
// - a read error ends the walk as the end of the file does.
// Screen skips are computed in 64 bits, so no count can wrap the position backwards. Entry
// indexes are 64-bit: a file of more than 32767 entries is walked without wrapping.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "history/history_record.h"
#include "platform/file_io.h"
#include "platform/result.h"

namespace vigilor::history {

class HistoryReader {
  public:
    // A reader of no file: every read ends at once.
    HistoryReader() = default;
    // The history path is a DOS path ("SYS:\VIGILOR\ABEND.HST"); an unmapped volume fails with
    // ENOENT. The file stays open for the reader's lifetime only.
    static platform::Result<HistoryReader> open(std::string_view history_path);
    static platform::Result<HistoryReader> open_file(const std::filesystem::path& path);

    // Back to the start of the file, before entry 0.
    void rewind();

    // Reads the record at the current position into the record buffer: the bytes read (up to
    // 740), 0 at the end of the walk, -errno on a read error (which also ends it). The position
    // then stands at the record's first saved screen.
    long long read_record();
    // Moves past the saved screens of the record just read (see the damaged-file rules).
    void skip_screens();
    // The next saved screen of the record just read, in file order: 1 when `out` holds it, 0
    // when the entry has no more (or the file ends), -errno on a read error.
    long long read_screen(SavedScreen& out);
    // The same step for a reader that needs only the screen's name: its image is not read.
    long long read_screen_name(std::string& name);

    // The walk to entry `index`: true when the record buffer holds it and the position stands
    // at its first saved screen; false when the file ends first (the buffer then holds the last
    // record read). A later index walks on from the current entry without starting again, so
    // ascending indexes cost one pass; an earlier one starts again from the beginning.
    bool walk_to(std::int64_t index);

    // The listing walk: from the start, `visit` gets every entry's index and record until the
    // walk ends or `visit` returns false. Returns the number of entries visited.
    using Visitor = std::function<bool(std::int64_t index, const RecordBytes& record)>;
    std::int64_t list_entries(const Visitor& visit);

    // After walk_to: the entry's first saved screen whose name matches `name` ignoring the
    // case of a-z (a later screen of the same name is never reached).
    bool find_screen(std::string_view name, SavedScreen& out);

    // The record buffer (zero until a record was read) and its entry index (-1 before any).
    const RecordBytes& record_bytes() const { return buffers_[current_]; }
    AbendRecord record() const { return decode_record(record_bytes()); }
    std::int64_t current_index() const { return index_; }
    // The index the next read_record gives.
    std::int64_t next_index() const { return next_index_; }
    std::uint64_t position() const { return position_; }
    bool at_end() const { return ended_; }

  private:
    explicit HistoryReader(platform::ReadFile file) : file_(std::move(file)) {}
    std::uint64_t first_screen_offset() const { return record_offset_ + record_size; }
    long long read_next_screen(std::uint8_t* buf, std::size_t n, std::size_t whole);

    platform::ReadFile file_;
    std::array<RecordBytes, 2> buffers_;
    int current_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t record_offset_ = 0;
    std::int64_t index_ = -1;
    std::int64_t next_index_ = 0;
    std::int32_t screens_read_ = 0;
    bool ended_ = false;
    // A record was read and its screens not yet skipped: a walk onwards starts by skipping them.
    bool on_entry_ = false;
};

}  // namespace vigilor::history
