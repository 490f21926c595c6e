/*
 * Reads, edits, checks and saves the site configuration as one block of raw bytes. The accessors
 * of SiteConfig decode or encode a value in place at its offset, so no second copy can disagree
 * with what is saved. Loading has two entrances that share read_bytes: load_site_config for the
 * form, which demands write permission, and read_site_config for a program that only reads. Both
 * clear the buffer first, and read_bytes relies on that for short files. business_hours_fault
 * needs the byte count beside the record, because the zeros left by a short file look like real
 * values.
 */
#include "siteconfig/site_config.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/bytes.h"
#include "platform/file_io.h"
#include "platform/save_file.h"

namespace vigilor::siteconfig {
namespace {

std::string form_text(std::span<const std::uint8_t> b, std::size_t offset) {
    return platform::get_text(b, offset, name_edit_width - 1);
}

// Zeroes the 26 bytes before writing, so that a shorter name leaves no tail of the old one. Bytes
// 26 to 49 of the field are not touched, and the NUL before them keeps them out of the name when
// it is read.
void put_form_text(std::span<std::uint8_t> b, std::size_t offset, std::string_view text) {
    auto field = b.subspan(offset, name_edit_width);
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    platform::put_text(b, offset, name_edit_width, text);
}

// Guards the day arrays against their neighbours: weekday 7 of the peak days would be byte 112 + 7
// = 119, the first byte of the on-site start.
bool valid_weekday(int weekday) {
    return weekday >= 0 && weekday < days_per_week;
}

}  // namespace

std::string SiteConfig::company_name() const {
    return platform::get_text(bytes, company_name_offset, name_field_width);
}
std::string SiteConfig::administrator_name() const {
    return platform::get_text(bytes, administrator_name_offset, name_field_width);
}
void SiteConfig::set_company_name(std::string_view name) {
    put_form_text(bytes, company_name_offset, name);
}
void SiteConfig::set_administrator_name(std::string_view name) {
    put_form_text(bytes, administrator_name_offset, name);
}
std::string SiteConfig::company_name_for_form() const {
    return form_text(bytes, company_name_offset);
}
std::string SiteConfig::administrator_name_for_form() const {
    return form_text(bytes, administrator_name_offset);
}

// A time is three 16-bit values in a row, six bytes in all: the peak start has its hour at 100,
// minute at 102 and second at 104. Nothing is range-checked here, so a damaged file can yield an
// hour of 99.
TimeOfDay SiteConfig::time_at(std::size_t offset) const {
    return TimeOfDay{platform::get_i16(bytes, offset), platform::get_i16(bytes, offset + 2),
                     platform::get_i16(bytes, offset + 4)};
}
void SiteConfig::set_time_at(std::size_t offset, TimeOfDay t) {
    platform::put_i16(bytes, offset, t.hour);
    platform::put_i16(bytes, offset + 2, t.minute);
    platform::put_i16(bytes, offset + 4, t.second);
}

std::uint8_t SiteConfig::day_at(std::size_t offset, int weekday) const {
    if (!valid_weekday(weekday)) return 0;
    return bytes[offset + static_cast<std::size_t>(weekday)];
}
// A weekday outside 0-6 is ignored without a report, as day_at reads it as 0.
void SiteConfig::set_day_at(std::size_t offset, int weekday, std::uint8_t flag) {
    if (valid_weekday(weekday)) bytes[offset + static_cast<std::size_t>(weekday)] = flag;
}

std::int16_t SiteConfig::onsite_response_minutes() const {
    return platform::get_i16(bytes, onsite_response_minutes_offset);
}
std::int16_t SiteConfig::offsite_response_hours() const {
    return platform::get_i16(bytes, offsite_response_hours_offset);
}
void SiteConfig::set_onsite_response_minutes(std::int16_t minutes) {
    platform::put_i16(bytes, onsite_response_minutes_offset, minutes);
}
void SiteConfig::set_offsite_response_hours(std::int16_t hours) {
    platform::put_i16(bytes, offsite_response_hours_offset, hours);
}

namespace {

// The first 142 bytes of a file known to be regular; a short file leaves zeros.
platform::Status read_bytes(const std::filesystem::path& path, SiteConfig& buffer,
                            std::size_t* length = nullptr) {
    auto file = platform::ReadFile::open(path);
    if (!file) return platform::Status::failure(file.error);
    // At most 142 bytes are taken, so anything after them in a longer file is ignored. A negative
    // result is the errno with its sign turned.
    long long n = file.value.read_at(0, buffer.bytes.data(), buffer.bytes.size());
    if (n < 0) {
        // A failed read may have filled part of the buffer, and the caller must not see half a
        // record.
        buffer.clear();
        return platform::Status::failure(static_cast<int>(-n));
    }
    if (length) *length = static_cast<std::size_t>(n);
    return platform::Status::success();
}

}  // namespace

LoadResult load_site_config(const std::filesystem::path& path, SiteConfig& buffer) {
    // Cleared before any return, so that after a missing file or a failure the buffer does not
    // still hold the previous record.
    buffer.clear();
    if (!platform::file_exists(path)) return {LoadOutcome::no_file, 0};
    // The file is opened for reading and writing, as the form will write it back: a file
    // without write permission fails here even for root. A FIFO or device would block or
    // stream forever, so only a regular file is read.
    if (auto st = platform::check_writable(path); !st) return {LoadOutcome::open_failed, st.error};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        // With no error from the system, EISDIR stands for every kind of file that is not regular,
        // not just a directory.
        return {LoadOutcome::open_failed, ec ? ec.value() : EISDIR};
    }
    if (auto st = read_bytes(path, buffer); !st) return {LoadOutcome::open_failed, st.error};
    return {LoadOutcome::loaded, 0};
}

platform::Status read_site_config(const std::filesystem::path& path, SiteConfig& buffer,
                                  std::size_t* length) {
    buffer.clear();
    if (length) *length = 0;
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    // A real error, such as EACCES on a parent directory, is passed on as it is; a path that is
    // simply not there gives ENOENT.
    if (ec || !std::filesystem::exists(st))
        return platform::Status::failure(ec && ec.value() != ENOENT ? ec.value() : ENOENT);
    if (std::filesystem::is_directory(st)) return platform::Status::failure(EISDIR);
    if (!std::filesystem::is_regular_file(st)) return platform::Status::failure(EINVAL);
    return read_bytes(path, buffer, length);
}

platform::Status save_site_config(const std::filesystem::path& path, const SiteConfig& config) {
    // The view is the whole record, so a file that was short when loaded is 142 bytes long after a
    // save.
    return platform::save_file(path, config.view());
}

std::string business_hours_fault(const SiteConfig& site, std::size_t length) {
    // Must come first: a file of 100 bytes would otherwise pass every check below, with peak hours
    // of 0:0:0 and no peak days.
    if (length < site_config_size)
        return "short: " + std::to_string(length) + " of " + std::to_string(site_config_size) +
               " bytes";
    auto valid = [](platform::TimeOfDay t) {
        return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
               t.second <= 59;
    };
    auto text = [](platform::TimeOfDay t) {
        return std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
               std::to_string(t.second);
    };
    // The first fault found is the one reported. The on-site hours and days are not examined, as
    // only the peak values decide the count.
    if (!valid(site.peak_start())) return "damaged: the peak start " + text(site.peak_start());
    if (!valid(site.peak_end())) return "damaged: the peak end " + text(site.peak_end());
    static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    for (int day = 0; day < days_per_week; ++day)
        if (std::uint8_t flag = site.peak_day_flag(day); flag > 1)
            return std::string("damaged: the peak-day byte of ") +
                   names[static_cast<std::size_t>(day)] + " is " + std::to_string(flag) +
                   ", not 0 or 1";
    return {};
}

}  // namespace vigilor::siteconfig
