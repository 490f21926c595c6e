// Reading ABEND.HST: the one walk every reader makes through the file, and the reading of one
// listed entry again at its offset. The file is opened for reading only (the console never
// writes it, and a read-write open would shut out everyone who may only read the server's
// file); every read is a pread at a computed offset, so skipping an entry's saved screens costs
// nothing and no screen byte is read unless asked for.
//
// Damaged and growing files, each read the same way by every reader (the listing walk, the walk
// to an entry and the reading of a listed entry at its offset all go through the same steps):
// - a text without its NUL ends at the end of its field;
// - a final fragment shorter than a record (the server module is still writing it) is delivered
//   with its missing part cleared, and the walk ends after it;
// - a negative `screen_count` delivers its entry without saved screens, and the walk ends after
//   it: nothing says where the next entry would begin, and no skip ever moves backwards;
// - a `screen_count` that runs past the end of the file skips to the end, so the walk ends; the
//   screens that are there can still be read, a cut-off last one with its missing part cleared;
// - a failed read ends the walk too, but it is not the end of the file: error() keeps its errno,
//   so that no reader takes what it read so far for the whole history.
// Screen skips are computed in 64 bits, so no count can wrap the position backwards. Entry
// indexes are 64-bit: a file of more than 32767 entries is walked without wrapping.
//
// The walk reads ahead in blocks of 512 KiB while the entries it has seen are small (under
// 8 KiB on average, so a block holds more than 64 records): on a network volume every read is
// a round trip. Where saved screens make up most of the file it reads each record alone at its
// offset and skips the screens, which then cost nothing. A record is taken from a block only
// when the whole of it is there; otherwise the block is read again from the record's offset,
// so a record is short (a final fragment) only when a read from its own offset found it so,
// as it is without blocks: the bytes the server module has written stay as they are, and those
// it has not written yet are never taken from an earlier read.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "history/history_record.h"
#include "platform/file_io.h"
#include "platform/result.h"

namespace vigilor::history {

// What a listed row keeps of its entry: where its record stands and a digest of the bytes that
// were read there, so that a view or a report reads that record again with one read and knows
// whether it is still the one that was listed. The server module only appends to the file, so
// its writing never changes a listed record; a file replaced or rewritten under the list does.
// 24 bytes: the place and the length share a word (no file holds 2^47 entries).
struct EntryRow {
    std::int64_t index : 48 = -1;  // its place in the listing walk, from 0
    // The bytes the listing read: 740, or fewer for a final fragment that the server module was
    // still writing (the rest it writes later changes nothing of what was listed).
    std::uint64_t length : 16 = 0;
    std::uint64_t offset = 0;  // of its record
    std::uint64_t digest = 0;  // record_digest of the `length` bytes read there
    bool operator==(const EntryRow&) const = default;
};
static_assert(sizeof(EntryRow) == 24);

// The file a list was read from: its device and inode. A file put in its place by a rename (a
// restore from a backup, say) is another file, whatever bytes it holds.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The console's message when a listed row's record is no longer the one listed.
constexpr std::string_view history_changed_message = "History File Has Changed";

// What reading a listed entry again found.
enum class EntryCheck {
    same,      // the record is the one listed; the record buffer holds it
    changed,   // other bytes stand at its offset, or only part of it: not the record listed
    past_end,  // the file now ends at or before its offset: it was cut short before the entry
    failed,    // the read failed (error() has its errno)
};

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

    // The device and inode of the file open, as they were when it was opened.
    const FileIdentity& identity() const { return identity_; }
    // The descriptor of the file open (-1 for a reader of no file), for its fstat.
    int descriptor() const { return file_.fd(); }

    // Reads each record together with the name of its first saved screen (one read instead of
    // two for a reader that lists the names, as the report does). Such a reader reads ahead in
    // blocks while a block holds more than eight of its entries, and takes the names of the
    // other screens from the block.
    void read_first_screen_name_with_record(bool on) { name_with_record_ = on; }

    // The reads give a count or -errno in one value, as platform::read_at does (its header says
    // why that is not a Result).
    // Reads the record at the current position into the record buffer: the bytes read (up to
    // 740), 0 at the end of the walk, -errno on a read error (which also ends it). The position
    // then stands at the record's first saved screen.
    long long read_record();
    // Moves past the saved screens of the record just read (see the damaged-file rules).
    void skip_screens();
    // The next saved screen of the record just read, in file order: 1 when `out` holds it, 0
    // when the entry has no more (or the file ends), -errno on a read error.
    long long read_screen(SavedScreen& out);
    // The same step giving the screen's bytes as they stand in the file: the count read (4080,
    // fewer for a screen cut off by the end of the file, which is then the entry's last), 0 when
    // the entry has no more, -errno on a read error.
    long long read_screen_bytes(std::span<std::uint8_t, saved_screen_size> out);
    // The same step for a reader that needs only the screen's name: its image is not read.
    long long read_screen_name(std::string& name);

    // The walk to entry `index`: true when the record buffer holds it and the position stands
    // at its first saved screen; false when the file ends first (the buffer then holds the last
    // record read). A later index walks on from the current entry without starting again, so
    // ascending indexes cost one pass; an earlier one starts again from the beginning.
    bool walk_to(std::int64_t index);

    // The listing walk: from the start, `visit` gets every entry's index and record until the
    // walk ends or `visit` returns false. Returns the number of entries visited; error() then
    // tells a walk cut short by a failed read from one that reached the end of the file.
    using Visitor = std::function<bool(std::int64_t index, const RecordBytes& record)>;
    std::int64_t list_entries(const Visitor& visit);

    // The row of the record just read (its digest is computed here, when asked for).
    EntryRow current_row() const;
    // Reads the record of a listed row at its offset, with one read, and checks it against
    // the row. On `same` the reader stands as after a walk to that entry: the record buffer
    // holds it, its saved screens can be read, and a walk onwards goes on from it.
    EntryCheck read_entry(const EntryRow& row);

    // Reads the record at `offset` with one read, as entry `index` of the walk (a caller that
    // kept where a record stands and reads it again when it needs it): the bytes read, 0 when
    // the file holds none there, -errno. The reader then stands as after a walk to that entry.
    long long read_record_at(std::uint64_t offset, std::int64_t index);

    // After walk_to: the entry's first saved screen whose name matches `name` ignoring the
    // case of a-z (a later screen of the same name is never reached).
    bool find_screen(std::string_view name, SavedScreen& out);

    // The record buffer (zero until a record was read) and its entry index (-1 before any).
    const RecordBytes& record_bytes() const { return buffers_[static_cast<std::size_t>(current_)]; }
    AbendRecord record() const { return decode_record(record_bytes()); }
    std::int64_t current_index() const { return index_; }
    // The bytes of the current record that the file held (740, fewer for a final fragment).
    std::uint32_t record_length() const { return record_length_; }
    // The read-ahead block from the current record on, when the record was copied whole from
    // it: its first 740 bytes are the record buffer's, the rest what the file held after them
    // when the block was read (the next records). Good until the next read. Each block read
    // takes a generation no other block of the process had, so bytes seen at a file offset
    // under a generation are the bytes a later record at that offset is copied from when it
    // comes with that generation. Nothing for a record read on its own or a final fragment.
    struct BlockView {
        std::span<const std::uint8_t> bytes;
        std::uint64_t offset = 0;  // in the file, of bytes[0]
        std::uint64_t generation = 0;
    };
    std::optional<BlockView> block_from_record() const {
        if (!record_in_block_ || !block_) return std::nullopt;
        const auto at = static_cast<std::size_t>(record_offset_ - block_offset_);
        return BlockView{std::span<const std::uint8_t>(block_.get() + at, block_length_ - at),
                         record_offset_, block_generation_};
    }
    // The index the next read_record gives.
    std::int64_t next_index() const { return next_index_; }
    std::uint64_t position() const { return position_; }
    // The offset of the record just read.
    std::uint64_t record_offset() const { return record_offset_; }
    bool at_end() const { return ended_; }
    // The errno of the read that failed, 0 while none did. A reader whose walk ended with an
    // error has not seen the whole file.
    int error() const { return error_; }

  private:
    HistoryReader(platform::ReadFile file, FileIdentity identity)
        : file_(std::move(file)), identity_(identity) {}
    std::uint64_t first_screen_offset() const { return record_offset_ + record_size; }
    long long read_next_screen(std::uint8_t* buf, std::size_t n, std::size_t whole);
    // Reads up to a record (and the first screen's name when asked) at `offset` into the spare
    // buffer: the bytes of the record read, or -errno.
    long long read_into_spare(std::uint64_t offset, bool with_name);
    // The same from the read-ahead block, which is read again at `offset` when it does not hold
    // the record (and the name asked for) whole.
    long long read_into_spare_from_block(std::uint64_t offset, bool with_name);
    bool reads_blocks() const;
    // The `n` bytes at `offset` when the read-ahead block holds them all, else nullptr.
    const std::uint8_t* held_in_block(std::uint64_t offset, std::size_t n) const;
    void drop_block();
    // Makes the spare buffer, holding `n` record bytes read at `offset`, the current record.
    void take_spare(std::uint64_t offset, long long n, std::int64_t index);

    platform::ReadFile file_;
    FileIdentity identity_;
    std::array<RecordBytes, 2> buffers_;
    int current_ = 0;
    std::size_t spare_index() const { return static_cast<std::size_t>(current_ ^ 1); }
    std::uint64_t position_ = 0;
    std::uint64_t record_offset_ = 0;
    std::int64_t index_ = -1;
    std::int64_t next_index_ = 0;
    std::int32_t screens_read_ = 0;
    std::uint32_t record_length_ = 0;
    bool ended_ = false;
    int error_ = 0;
    bool name_with_record_ = false;
    // The first screen's name as read with its record (`first_name_length_` bytes of it).
    std::array<std::uint8_t, screen_name_size> first_name_{};
    std::size_t first_name_length_ = 0;
    // A record was read and its screens not yet skipped: a walk onwards starts by skipping them.
    bool on_entry_ = false;
    // The read-ahead block of the walk (none until the entries seen are small enough) and the
    // mean size of the entries walked past, 0 before any.
    std::unique_ptr<std::uint8_t[]> block_;
    std::uint64_t block_offset_ = 0;
    std::size_t block_length_ = 0;
    std::uint64_t block_generation_ = 0;
    // The current record is the block's bytes at record_offset_ (see block_from_record).
    bool record_in_block_ = false;
    bool spare_in_block_ = false;  // the same of the spare buffer
    std::uint64_t mean_entry_size_ = 0;
};

}  // namespace vigilor::history
