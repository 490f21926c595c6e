/*
 * Converts cost categories between their 38-byte file records and memory, and reads and writes the
 * file as a whole. A CostCategory is the raw block itself: its getters and setters decode and
 * encode fields in place, so bytes that no setter touches survive a load and a store. Loading
 * checks the path by stat, then passes chunks through decode_cost_records; storing encodes the
 * records into one buffer for save_file. The load for editing puts a presence test and a write
 * check in front of the plain load.
 */
#include "costs/cost_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/bytes.h"
#include "platform/file_io.h"
#include "platform/save_file.h"

namespace vigilor::costs {

CostCategory::CostCategory(std::string_view description, float peak_hour_cost,
                           float nonpeak_hour_cost) {
    set_description(description);
    set_peak_hour_cost(peak_hour_cost);
    set_nonpeak_hour_cost(nonpeak_hour_cost);
}

CostCategory CostCategory::from_bytes(std::span<const std::uint8_t, cost_record_size> block) {
    CostCategory c;
    std::copy(block.begin(), block.end(), c.bytes.begin());
    return c;
}

std::string CostCategory::description() const {
    return platform::get_text(bytes, description_offset, max_description_length);
}

void CostCategory::set_description(std::string_view text) {
    // Clearing all 30 bytes first leaves nothing of a longer old description behind the new NUL,
    // which matters because operator== compares whole blocks.
    std::fill_n(bytes.begin() + description_offset, description_field_width, std::uint8_t{0});
    platform::put_text(bytes, description_offset, max_description_length + 1, text);
}

float CostCategory::peak_hour_cost() const {
    return platform::get_f32(bytes, peak_hour_cost_offset);
}
float CostCategory::nonpeak_hour_cost() const {
    return platform::get_f32(bytes, nonpeak_hour_cost_offset);
}
void CostCategory::set_peak_hour_cost(float cost) {
    platform::put_f32(bytes, peak_hour_cost_offset, cost);
}
void CostCategory::set_nonpeak_hour_cost(float cost) {
    platform::put_f32(bytes, nonpeak_hour_cost_offset, cost);
}

std::vector<CostCategory> decode_cost_records(std::span<const std::uint8_t> bytes) {
    std::vector<CostCategory> records;
    records.reserve(bytes.size() / cost_record_size);
    // Testing the end of a record, not its start, drops a partial tail: 100 bytes give records at
    // 0 and 38, then 76 + 38 = 114 ends the loop.
    for (std::size_t off = 0; off + cost_record_size <= bytes.size(); off += cost_record_size) {
        records.push_back(CostCategory::from_bytes(bytes.subspan(off).first<cost_record_size>()));
    }
    return records;
}

std::vector<std::uint8_t> encode_cost_records(std::span<const CostCategory> records) {
    std::vector<std::uint8_t> out;
    out.reserve(records.size() * cost_record_size);
    for (const auto& r : records) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    return out;
}

platform::Result<std::vector<CostCategory>> load_cost_file(const std::filesystem::path& path) {
    using R = platform::Result<std::vector<CostCategory>>;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return R::failure(errno);
    // A FIFO or device could block or never end: only a regular file is read.
    if (S_ISDIR(st.st_mode)) return R::failure(EISDIR);
    if (!S_ISREG(st.st_mode)) return R::failure(EINVAL);
    // The division counts whole records only, so a stray tail does not matter: 65535 * 38 =
    // 2490330 bytes pass, 2490368 are refused before the file is opened.
    if (static_cast<std::uint64_t>(st.st_size) / cost_record_size > max_cost_records)
        return R::failure(EFBIG);
    auto file = platform::ReadFile::open(path);
    if (!file) return R::failure(file.error);

    std::vector<CostCategory> records;
    // The chunk is a multiple of the record size (512 * 38 = 19456 bytes), so a full read ends on
    // a record boundary and each chunk can be decoded by itself.
    std::array<std::uint8_t, cost_record_size * 512> chunk{};
    std::uint64_t offset = 0;
    for (;;) {
        long long n = file.value.read_at(offset, chunk.data(), chunk.size());
        // A negative count carries the errno, negated back here to the positive code the other
        // failures give.
        if (n < 0) return R::failure(static_cast<int>(-n));
        auto got = decode_cost_records(std::span(chunk).first(static_cast<std::size_t>(n)));
        records.insert(records.end(), got.begin(), got.end());
        // A file that grew after its size was looked at is held to the same bound.
        if (records.size() > max_cost_records) return R::failure(EFBIG);
        // A read short of the chunk is the end of the file; its partial record is ignored.
        if (static_cast<std::size_t>(n) < chunk.size()) break;
        offset += static_cast<std::uint64_t>(n);
    }
    return R::success(std::move(records));
}

platform::Status store_cost_file(const std::filesystem::path& path,
                                 std::span<const CostCategory> records) {
    return platform::save_file(path, encode_cost_records(records));
}

platform::Result<std::vector<CostCategory>> load_cost_file_for_editing(
    const std::filesystem::path& path) {
    using R = platform::Result<std::vector<CostCategory>>;
    // This test comes first because load_cost_file would fail with ENOENT where an editor wants an
    // empty list.
    if (!platform::file_exists(path)) return R::success({});
    if (auto st = platform::check_writable(path); !st) return R::failure(st.error);
    return load_cost_file(path);
}

}  // namespace vigilor::costs
