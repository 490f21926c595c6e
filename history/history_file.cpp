#include "history/history_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/bytes.h"
#include "platform/dos_path.h"

namespace vigilor::history {

using platform::ReadFile;
using platform::Result;

Result<HistoryReader> HistoryReader::open(std::string_view history_path) {
    auto path = platform::resolve_dos_path(history_path);
    if (!path) return Result<HistoryReader>::failure(ENOENT);
    return open_file(*path);
}

// Only a regular file is a history (ReadFile opens nothing else): opening a FIFO would wait for
// a writer, and a device such as /dev/zero would list records without end.
Result<HistoryReader> HistoryReader::open_file(const std::filesystem::path& path) {
    auto file = ReadFile::open(path);
    if (!file) return Result<HistoryReader>::failure(file.error);
    // The file's identity, for a list to know it again: one fstat per open, none per read.
    struct stat st {};
    if (::fstat(file.value.fd(), &st) != 0) return Result<HistoryReader>::failure(errno);
    const FileIdentity identity{static_cast<std::uint64_t>(st.st_dev),
                                static_cast<std::uint64_t>(st.st_ino)};
    return Result<HistoryReader>::success(HistoryReader(std::move(file.value), identity));
}

namespace {

constexpr std::size_t block_size = std::size_t{1} << 19;
// Blocks while a block holds more than 64 records of the entries seen.
constexpr std::uint64_t block_entry_limit = block_size / 64;
// A walk that reads the name of every saved screen reads each entry in as many pieces as it has
// screens and one: it reads blocks while a block holds more than 8 of the entries seen.
constexpr std::uint64_t named_block_entry_limit = block_size / 8;

}  // namespace

void HistoryReader::rewind() {
    drop_block();
    mean_entry_size_ = 0;
    position_ = 0;
    next_index_ = 0;
    ended_ = false;
    on_entry_ = false;
    error_ = 0;
}

// Read into the spare buffer, so that a failed read leaves the last record in place.
long long HistoryReader::read_into_spare(std::uint64_t offset, bool with_name) {
    auto spare = buffers_[spare_index()].mutable_bytes();
    spare_in_block_ = false;
    first_name_length_ = 0;
    if (!with_name) return file_.read_at(offset, spare.data(), spare.size());
    std::array<std::uint8_t, record_size + screen_name_size> both;
    long long n = file_.read_at(offset, both.data(), both.size());
    if (n <= 0) return n;
    const auto got = static_cast<std::size_t>(n);
    std::copy_n(both.begin(), std::min(got, record_size), spare.begin());
    if (got <= record_size) return n;
    first_name_length_ = got - record_size;
    std::copy_n(both.begin() + record_size, first_name_length_, first_name_.begin());
    return static_cast<long long>(record_size);
}

bool HistoryReader::reads_blocks() const {
    return mean_entry_size_ != 0 &&
           mean_entry_size_ < (name_with_record_ ? named_block_entry_limit : block_entry_limit);
}

const std::uint8_t* HistoryReader::held_in_block(std::uint64_t offset, std::size_t n) const {
    if (!block_ || offset < block_offset_ || offset - block_offset_ > block_length_ ||
        block_length_ - (offset - block_offset_) < n)
        return nullptr;
    return block_.get() + (offset - block_offset_);
}

void HistoryReader::drop_block() {
    block_.reset();
    block_length_ = 0;
    record_in_block_ = spare_in_block_ = false;
}

namespace {

// Process-wide, so that the blocks of two readers never share one.
std::atomic<std::uint64_t> block_generations{0};

}  // namespace

long long HistoryReader::read_into_spare_from_block(std::uint64_t offset, bool with_name) {
    const std::size_t wanted = record_size + (with_name ? screen_name_size : 0);
    if (!block_ || offset < block_offset_ || offset - block_offset_ > block_length_ ||
        block_length_ - (offset - block_offset_) < wanted) {
        if (!block_) block_ = std::make_unique<std::uint8_t[]>(block_size);
        record_in_block_ = false;  // the current record's bytes are read over
        long long n = file_.read_at(offset, block_.get(), block_size);
        if (n < 0) {
            drop_block();
            return n;
        }
        block_offset_ = offset;
        block_length_ = static_cast<std::size_t>(n);
        block_generation_ = ++block_generations;
    }
    const std::uint8_t* at = block_.get() + (offset - block_offset_);
    const std::size_t there = block_length_ - static_cast<std::size_t>(offset - block_offset_);
    const std::size_t got = std::min(there, record_size);
    auto spare = buffers_[spare_index()].mutable_bytes();
    std::copy_n(at, got, spare.begin());
    spare_in_block_ = got == record_size;
    first_name_length_ = 0;
    if (with_name && there > record_size) {
        first_name_length_ = std::min(there - record_size, screen_name_size);
        std::copy_n(at + record_size, first_name_length_, first_name_.begin());
    }
    return static_cast<long long>(got);
}

void HistoryReader::take_spare(std::uint64_t offset, long long n, std::int64_t index) {
    auto spare = buffers_[spare_index()].mutable_bytes();
    std::fill(spare.begin() + n, spare.end(), std::uint8_t{0});
    current_ ^= 1;
    record_in_block_ = spare_in_block_;
    record_offset_ = offset;
    record_length_ = static_cast<std::uint32_t>(n);
    position_ = first_screen_offset();
    index_ = index;
    next_index_ = index + 1;
    screens_read_ = 0;
    on_entry_ = true;
    // Whatever the server module writes after a fragment belongs to the fragment's own entry,
    // not to a record of its own.
    ended_ = static_cast<std::size_t>(n) < record_size;
}

long long HistoryReader::read_record() {
    if (ended_) return 0;
    long long n = reads_blocks() ? read_into_spare_from_block(position_, name_with_record_)
                                 : read_into_spare(position_, name_with_record_);
    if (n <= 0) {
        ended_ = true;
        drop_block();
        if (n < 0) error_ = static_cast<int>(-n);
        return n;
    }
    take_spare(position_, n, next_index_);
    if (ended_) drop_block();
    return n;
}

EntryRow HistoryReader::current_row() const {
    if (index_ < 0) return {};
    constexpr std::int64_t most_index = (std::int64_t{1} << 47) - 1;
    return EntryRow{.index = index_ & most_index,
                    .length = record_length_ & 0xffffu,
                    .offset = record_offset_,
                    .digest = record_digest(record_bytes().bytes().first(record_length_))};
}

EntryCheck HistoryReader::read_entry(const EntryRow& row) {
    error_ = 0;
    drop_block();  // a walk onwards from the row reads the file as it is now
    long long n = read_into_spare(row.offset, true);
    if (n < 0) {
        error_ = static_cast<int>(-n);
        return EntryCheck::failed;
    }
    const auto spare = buffers_[spare_index()].bytes();
    if (row.length == 0 || row.length > record_size || n < static_cast<long long>(row.length) ||
        record_digest(spare.first(row.length)) != row.digest) {
        first_name_length_ = 0;  // the name read belongs to no record the reader holds
        // Nothing at all at its offset: the entry lies past the end of a file cut short. A
        // record cut in its middle is part there and changed.
        return n == 0 && row.length > 0 && row.length <= record_size ? EntryCheck::past_end
                                                                     : EntryCheck::changed;
    }
    take_spare(row.offset, n, row.index);
    return EntryCheck::same;
}

long long HistoryReader::read_record_at(std::uint64_t offset, std::int64_t index) {
    error_ = 0;
    drop_block();
    long long n = read_into_spare(offset, false);
    if (n < 0) error_ = static_cast<int>(-n);
    if (n > 0) take_spare(offset, n, index);
    return n;
}

void HistoryReader::skip_screens() {
    on_entry_ = false;
    std::int32_t count = record_bytes().screen_count();
    if (count < 0) {
        ended_ = true;
        drop_block();
        return;
    }
    const std::uint64_t size = record_size + static_cast<std::uint64_t>(count) * saved_screen_size;
    // A mean over the last eight entries or so, each counted at most as a large one.
    const std::uint64_t counted = std::min<std::uint64_t>(size, block_size);
    mean_entry_size_ =
        mean_entry_size_ == 0 ? counted : mean_entry_size_ - mean_entry_size_ / 8 + counted / 8;
    position_ = first_screen_offset() + static_cast<std::uint64_t>(count) * saved_screen_size;
}

// Reads up to `n` bytes of the entry's next saved screen into `buf`: the bytes read, 0 when
// the entry has no more screens, -errno on an error. A screen cut off before `whole` bytes is
// the entry's last; a failed read ends its screens.
long long HistoryReader::read_next_screen(std::uint8_t* buf, std::size_t n, std::size_t whole) {
    std::int32_t count = record_bytes().screen_count();
    if (index_ < 0 || screens_read_ >= count) return 0;
    std::uint64_t offset =
        first_screen_offset() + static_cast<std::uint64_t>(screens_read_) * saved_screen_size;
    // What the read-ahead block holds whole is taken from it; any other piece (one the block
    // ends in, say, of an entry still being written) is read from the file as it is now.
    long long got;
    if (const std::uint8_t* held = held_in_block(offset, n)) {
        std::copy_n(held, n, buf);
        got = static_cast<long long>(n);
    } else {
        got = file_.read_at(offset, buf, n);
    }
    if (got <= 0) {
        screens_read_ = count;
        if (got < 0) error_ = static_cast<int>(-got);
        return got;
    }
    ++screens_read_;
    position_ = offset + static_cast<std::uint64_t>(got);
    if (static_cast<std::size_t>(got) < whole) screens_read_ = count;
    return got;
}

long long HistoryReader::read_screen_bytes(std::span<std::uint8_t, saved_screen_size> out) {
    return read_next_screen(out.data(), out.size(), saved_screen_size);
}

long long HistoryReader::read_screen(SavedScreen& out) {
    std::array<std::uint8_t, saved_screen_size> buf;
    long long n = read_screen_bytes(buf);
    if (n <= 0) return n;
    out = decode_screen(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)));
    return 1;
}

// A cut-off image ends the entry at the next read, as it does for read_screen.
long long HistoryReader::read_screen_name(std::string& name) {
    if (screens_read_ == 0 && first_name_length_ == screen_name_size && index_ >= 0 &&
        record_bytes().screen_count() > 0) {
        screens_read_ = 1;
        position_ = first_screen_offset() + screen_name_size;
        name = platform::get_text(first_name_, 0, screen_name_size);
        return 1;
    }
    std::array<std::uint8_t, screen_name_size> buf{};
    long long n = read_next_screen(buf.data(), buf.size(), screen_name_size);
    if (n <= 0) return n;
    name = platform::get_text(buf, 0, static_cast<std::size_t>(n));
    return 1;
}

bool HistoryReader::walk_to(std::int64_t index) {
    if (index < 0) return false;
    if (index < next_index_) {
        rewind();
    } else if (on_entry_) {
        skip_screens();
    }
    for (;;) {
        if (read_record() <= 0) return false;
        if (index_ == index) return true;
        skip_screens();
    }
}

std::int64_t HistoryReader::list_entries(const Visitor& visit) {
    rewind();
    std::int64_t visited = 0;
    while (read_record() > 0) {
        ++visited;
        if (!visit(index_, record_bytes())) break;
        skip_screens();
    }
    return visited;
}

bool HistoryReader::find_screen(std::string_view name, SavedScreen& out) {
    screens_read_ = 0;
    while (read_screen(out) > 0)
        if (screen_name_matches(out.screen_name, name)) return true;
    return false;
}

}  // namespace vigilor::history
