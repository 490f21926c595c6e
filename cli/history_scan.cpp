/*
 * Walks a history file record by record and hands each one out as an entry, with its position and
 * the number of saved screens the file really holds for it. next() is the single step, each()
 * loops over it, and next_from() starts a walk at a given record. The screens of a record are
 * skipped at the start of the following step, so screen_names() can read them in between. The walk
 * also notes a record that looks implausible with bytes still after it, and reports it as a
 * damaged tail at the end.
 */
#include "cli/history_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "history/history_file.h"
#include "history/history_shape.h"
#include "platform/dos_path.h"

namespace vigilor::cli {

using platform::Result;

// A path that starts with a volume goes through the volume mapping, which may give nothing; any
// other is taken as a host path unchanged.
std::optional<std::filesystem::path> history_host_path(std::string_view history_path) {
    if (platform::starts_with_volume(history_path)) return platform::resolve_dos_path(history_path);
    return std::filesystem::path(history_path);
}

std::string unmapped_volume_reason(std::string_view history_path) {
    // For "SYS:ETC" the volume is "SYS"; without a colon the whole path is taken.
    std::string_view volume = history_path.substr(0, history_path.find(':'));
    return "volume " + std::string(volume) + ": is not mapped (set " +
           platform::volume_variable(volume) + ")";
}

// Gives 0 for a regular file, but also for a missing path or a failed status call, so 0 does not
// mean that the file can be opened.
int special_file_error(const std::filesystem::path& path) {
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st) || std::filesystem::is_regular_file(st)) return 0;
    return std::filesystem::is_directory(st) ? EISDIR : EINVAL;
}

std::string read_error_text(int error) {
    if (error == EINVAL) return "not a regular file";
    if (error == ESTALE) return "replaced by another file while the run read it";
    return std::strerror(error);
}

Result<HistoryScan> HistoryScan::open(const std::filesystem::path& path) {
    auto opened = history::HistoryReader::open_file(path);
    if (!opened) return Result<HistoryScan>::failure(opened.error);
    HistoryScan scan;
    scan.reader_ = std::move(opened.value);
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    // An unknown size becomes 0, which turns off both damage checks and leaves every entry with 0
    // screens.
    scan.size_ = ec ? 0 : size;
    return Result<HistoryScan>::success(std::move(scan));
}

// Returns 0 at the end of the file or when the visitor stops, otherwise a positive errno. It
// doesn't rewind: reading goes on from the reader's position. One entry is refilled for each
// visit, so a visitor must copy what it wants to keep.
int HistoryScan::each(const Visitor& visit, unsigned texts) {
    HistoryEntry entry;
    damaged_tail_.reset();
    read_on_.reset();
    offset_ = length_ = 0;
    on_record_ = false;
    int got = 0;
    while ((got = next(entry, texts)) > 0)
        if (!visit(entry)) return 0;
    return -got;
}

// Returns 1 with an entry, 0 at the end, or a negative errno.
int HistoryScan::next(HistoryEntry& entry, unsigned texts) {
    if (on_record_) {
        reader_.skip_screens();
        // Needs the position after the screens and the bytes of the record just left, so it stands
        // between the skip and the next read.
        note_read_on(offset_, length_, read_on_);
        on_record_ = false;
    }
    const std::uint64_t at = reader_.position();
    const long long n = reader_.read_record();
    if (n < 0) return static_cast<int>(n);
    if (n == 0) {
        // An implausible record met earlier in the walk takes precedence over a check of the last
        // one.
        if (read_on_)
            damaged_tail_ = read_on_;
        else
            note_damaged_tail(offset_, length_);
        return 0;
    }
    offset_ = at, length_ = static_cast<std::uint64_t>(n);
    fill(entry, texts);
    on_record_ = true;
    return 1;
}

// Returns like next(), and remembers the record so that next() can go on behind its screens.
// Reading nothing here returns 0 without looking for a damaged tail.
int HistoryScan::next_from(std::uint64_t offset, std::int64_t index, HistoryEntry& entry,
                           unsigned texts) {
    damaged_tail_.reset();
    read_on_.reset();
    const long long n = reader_.read_record_at(offset, index);
    on_record_ = false;
    if (n <= 0) return static_cast<int>(n);
    offset_ = offset, length_ = static_cast<std::uint64_t>(n);
    fill(entry, texts);
    on_record_ = true;
    return 1;
}

// Keeps the first implausible record that the walk read past. A negative screen count is left to
// note_damaged_tail, and with nothing after the record there is no tail to report.
void HistoryScan::note_read_on(std::uint64_t offset, std::uint64_t length,
                               std::optional<DamagedTail>& first) const {
    if (first || reader_.record_bytes().screen_count() < 0 || reader_.position() >= size_) return;
    const auto record = reader_.record_bytes().bytes().first(static_cast<std::size_t>(length));
    if (!history::is_plausible_record(record))
        first = DamagedTail{offset, size_ - (offset + length), false};
}

// Judges the last record read; a length of 0 means there was none. In a file of 10,000 bytes, a
// record of 1,000 at 4,000 leaves a tail of 5,000.
void HistoryScan::note_damaged_tail(std::uint64_t offset, std::uint64_t length) {
    if (length == 0 || offset + length >= size_) return;
    const auto record = reader_.record_bytes().bytes().first(static_cast<std::size_t>(length));
    const std::int32_t screens = reader_.record_bytes().screen_count();
    const bool ended_the_walk = screens < 0 || screens > history::plausible_screen_limit;
    if (ended_the_walk && !history::is_plausible_record(record))
        damaged_tail_ = DamagedTail{offset, size_ - (offset + length)};
}

// Expects the reader to stand on a record just read.
void HistoryScan::fill(HistoryEntry& entry, unsigned texts) const {
    entry.index = reader_.current_index();
    entry.offset = reader_.record_offset();
    if (!(texts & bytes_only))
        history::decode_record_into(reader_.record_bytes(), entry.record, texts);
    entry.bytes.set(reader_);
    entry.screens = 0;
    const std::uint64_t first_screen = entry.offset + history::record_size;
    const std::int32_t screen_count = reader_.record_bytes().screen_count();
    if (screen_count > 0 && size_ > first_screen) {
        // Rounded up, so a screen cut short by the end of the file counts: a record claiming 5
        // screens with bytes for two and a half gets 3. The claimed count is the upper limit.
        std::uint64_t there =
            (size_ - first_screen + history::saved_screen_size - 1) / history::saved_screen_size;
        entry.screens = static_cast<std::int64_t>(
            std::min<std::uint64_t>(there, static_cast<std::uint64_t>(screen_count)));
    }
}

// Reads a single entry and returns 0 or a positive errno, unlike next(). Nothing to read at the
// offset is an error here (EIO), not an end. The walk's offset_, length_ and on_record_ stay as
// they were.
int HistoryScan::entry_at(std::uint64_t offset, std::int64_t index, HistoryEntry& entry,
                          unsigned texts) {
    long long n = reader_.read_record_at(offset, index);
    if (n < 0) return static_cast<int>(-n);
    if (n == 0) return EIO;
    fill(entry, texts);
    return 0;
}

// Reads names until the reader has no more. On an error the names read before it stay in the list.
int HistoryScan::screen_names(std::vector<std::string>& names) {
    names.clear();
    std::string name;
    for (;;) {
        const long long n = reader_.read_screen_name(name);
        if (n < 0) return static_cast<int>(-n);
        if (n == 0) return 0;
        names.push_back(name);
    }
}

// Holds every entry in memory at once. An error partway gives a failure, and the entries read
// until then are dropped.
Result<std::vector<HistoryEntry>> read_history(const std::filesystem::path& path) {
    using Entries = std::vector<HistoryEntry>;
    auto scan = HistoryScan::open(path);
    if (!scan) return Result<Entries>::failure(scan.error);
    Entries entries;
    int error = scan.value.each([&](const HistoryEntry& e) {
        entries.push_back(e);
        return true;
    });
    if (error) return Result<Entries>::failure(error);
    return Result<Entries>::success(std::move(entries));
}

}  // namespace vigilor::cli
