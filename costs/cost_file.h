// The cost category file VIGILOR.CST: a plain sequence of 38-byte records (description and the
// cost of an hour of downtime in and outside peak business hours), no header, no trailer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/console_files.h"
#include "platform/result.h"

namespace vigilor::costs {

constexpr std::size_t cost_record_size = 38;
constexpr std::string_view cost_file_name = files::cost_categories_name;

constexpr std::size_t description_offset = 0;
constexpr std::size_t description_field_width = 30;
// At most 24 characters: the NUL stands at offset 24 at the latest.
constexpr std::size_t max_description_length = 24;
constexpr std::size_t peak_hour_cost_offset = 30;
constexpr std::size_t nonpeak_hour_cost_offset = 34;
// Far more categories than a site prices its downtime with. A damaged or hostile file can be
// gigabytes long; one that holds more whole records than this is refused rather than read
// into memory, so it can neither exhaust the console nor be cut short by the next store.
constexpr std::size_t max_cost_records = 65535;

// One record, held whole as the 38-byte block the file holds.
class CostCategory {
  public:
    std::array<std::uint8_t, cost_record_size> bytes{};

    CostCategory() = default;
    CostCategory(std::string_view description, float peak_hour_cost, float nonpeak_hour_cost);
    static CostCategory from_bytes(std::span<const std::uint8_t, cost_record_size> block);

    // Up to the NUL, and never more than 24 characters (a foreign file may hold none).
    std::string description() const;
    // Cut to 24 characters; the rest of the field is zero.
    void set_description(std::string_view text);
    float peak_hour_cost() const;
    float nonpeak_hour_cost() const;
    void set_peak_hour_cost(float cost);
    void set_nonpeak_hour_cost(float cost);

    bool operator==(const CostCategory&) const = default;
};

// Reads every whole 38-byte record; a shorter final piece (a damaged tail) is ignored. A
// missing file fails with ENOENT (the manager takes that as an empty list); a file that is not
// a regular file fails with EISDIR or EINVAL rather than being read, one of more than
// max_cost_records records with EFBIG.
platform::Result<std::vector<CostCategory>> load_cost_file(const std::filesystem::path& path);

// The categories as the manager opens the file, for reading and writing, since it writes it back
// when it closes: a missing file is an empty list, a file the user may not write fails with
// EACCES (or EROFS) rather than after the user's edits.
platform::Result<std::vector<CostCategory>> load_cost_file_for_editing(
    const std::filesystem::path& path);

// The records from a byte image of the file (whole records only).
std::vector<CostCategory> decode_cost_records(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encode_cost_records(std::span<const CostCategory> records);

// Replaces the file whole with the records in order, 38 bytes each; on failure the old file is
// as it was and the errno comes back ("Could Not Create Cost Database (%d)").
platform::Status store_cost_file(const std::filesystem::path& path,
                                 std::span<const CostCategory> records);

}  // namespace vigilor::costs
