// The site configuration record of VIGILOR.CFG: one 142-byte record, kept as the raw bytes the
// file held so that the bytes no screen edits (26-49 and 76-99) survive a load and save.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "files/console_files.h"
#include "platform/result.h"
#include "platform/time_of_day.h"

namespace vigilor::siteconfig {

using platform::TimeOfDay;

constexpr std::size_t site_config_size = 142;
constexpr std::string_view site_config_file_name = files::site_config_name;

// Field offsets and widths within the record.
constexpr std::size_t company_name_offset = 0;
constexpr std::size_t administrator_name_offset = 50;
constexpr std::size_t name_field_width = 50;
// The part of a name field the form edits: 25 characters and the NUL.
constexpr std::size_t name_edit_width = 26;
constexpr std::size_t peak_start_offset = 100;
constexpr std::size_t peak_end_offset = 106;
constexpr std::size_t peak_days_offset = 112;
constexpr std::size_t onsite_start_offset = 119;
constexpr std::size_t onsite_end_offset = 125;
constexpr std::size_t onsite_days_offset = 131;
constexpr std::size_t onsite_response_minutes_offset = 138;
constexpr std::size_t offsite_response_hours_offset = 140;
constexpr int days_per_week = 7;

// Weekday numbers of the day flags, as the C library's broken-down time counts them.
enum Weekday { sunday = 0, monday, tuesday, wednesday, thursday, friday, saturday };

class SiteConfig {
  public:
    std::array<std::uint8_t, site_config_size> bytes{};

    void clear() { bytes.fill(0); }
    std::span<const std::uint8_t> view() const { return bytes; }

    // A name reads up to its NUL or the end of its 50-byte field.
    std::string company_name() const;
    std::string administrator_name() const;
    // Writes the form's 26 bytes of the field (at most 25 characters, NUL, zeros after it);
    // the rest of the field keeps what the file held.
    void set_company_name(std::string_view name);
    void set_administrator_name(std::string_view name);
    // The name as the form's 26-byte value holds it: at most 25 characters.
    std::string company_name_for_form() const;
    std::string administrator_name_for_form() const;

    TimeOfDay peak_start() const { return time_at(peak_start_offset); }
    TimeOfDay peak_end() const { return time_at(peak_end_offset); }
    TimeOfDay onsite_start() const { return time_at(onsite_start_offset); }
    TimeOfDay onsite_end() const { return time_at(onsite_end_offset); }
    void set_peak_start(TimeOfDay t) { set_time_at(peak_start_offset, t); }
    void set_peak_end(TimeOfDay t) { set_time_at(peak_end_offset, t); }
    void set_onsite_start(TimeOfDay t) { set_time_at(onsite_start_offset, t); }
    void set_onsite_end(TimeOfDay t) { set_time_at(onsite_end_offset, t); }

    // Day flags, Sunday first (weekday 0-6). The raw byte; whether the form shows the day
    // checked (any byte other than 0, so a foreign tool's 0xFF shows as checked); and whether
    // the cost analysis counts it a peak day (a byte of exactly 1). The two rules differ on
    // purpose: keep each to its side.
    std::uint8_t peak_day_flag(int weekday) const { return day_at(peak_days_offset, weekday); }
    std::uint8_t onsite_day_flag(int weekday) const { return day_at(onsite_days_offset, weekday); }
    bool peak_day_checked(int weekday) const { return peak_day_flag(weekday) != 0; }
    bool onsite_day_checked(int weekday) const { return onsite_day_flag(weekday) != 0; }
    bool counts_as_peak_day(int weekday) const { return peak_day_flag(weekday) == 1; }
    void set_peak_day(int weekday, std::uint8_t flag) {
        set_day_at(peak_days_offset, weekday, flag);
    }
    void set_onsite_day(int weekday, std::uint8_t flag) {
        set_day_at(onsite_days_offset, weekday, flag);
    }

    std::int16_t onsite_response_minutes() const;
    std::int16_t offsite_response_hours() const;
    void set_onsite_response_minutes(std::int16_t minutes);
    void set_offsite_response_hours(std::int16_t hours);

  private:
    TimeOfDay time_at(std::size_t offset) const;
    void set_time_at(std::size_t offset, TimeOfDay t);
    std::uint8_t day_at(std::size_t offset, int weekday) const;
    void set_day_at(std::size_t offset, int weekday, std::uint8_t flag);
};

enum class LoadOutcome {
    loaded,       // the file's bytes are in the buffer (a short file leaves zeros)
    no_file,      // not an error: the caller keeps its own initial values
    open_failed,  // "Cannot Open Configuration File"; `error` holds the errno
};

// Not a Status: a missing file is no failure here but an outcome of its own, on which the
// caller keeps its initial values.
struct LoadResult {
    LoadOutcome outcome = LoadOutcome::no_file;
    int error = 0;
};

// Clears the buffer, then reads at most 142 bytes of the file. A file that exists but could
// not be opened for reading and writing (its read-only attribute, or anything that is not a
// regular file) fails without reading.
LoadResult load_site_config(const std::filesystem::path& path, SiteConfig& buffer);

// The same reading for a program that never writes the file back (vigilor-report): a file
// without write permission serves. A missing file fails with ENOENT, a directory with EISDIR,
// anything else that is not a regular file with EINVAL (a FIFO would hold the open, a device
// stream for ever). `length`, when given, gets the number of bytes the file gave (at most 142).
platform::Status read_site_config(const std::filesystem::path& path, SiteConfig& buffer,
                                  std::size_t* length = nullptr);

// Why the business hours of a VIGILOR.CFG of `length` bytes cannot be counted, or empty when
// they can: a short file (its missing bytes would read as no business hours at all), a peak
// start or end that is no time of day, a peak-day byte that is neither 0 nor 1 (the form shows
// it checked, the cost analysis counts it as no peak day). A start hour after the end hour is
// the cost analysis's "every ABEND is non-peak" and no fault: there are simply no hours.
std::string business_hours_fault(const SiteConfig& site, std::size_t length);

// Replaces the file whole with the 142 bytes; on failure the old file is as it was
// ("Could Not Create Config File").
platform::Status save_site_config(const std::filesystem::path& path, const SiteConfig& config);

}  // namespace vigilor::siteconfig
