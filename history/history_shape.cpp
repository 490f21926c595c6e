#include "history/history_shape.h"

#include <sys/stat.h>

#include <array>

#include "history/history_record.h"
#include "platform/bytes.h"
#include "platform/file_io.h"

namespace vigilor::history {

namespace {

bool is_control(std::uint8_t c) {
    return c < 0x20 || c == 0x7F;
}

}  // namespace

bool is_plausible_record(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return false;
    const std::size_t n = bytes.size() < record_size ? bytes.size() : record_size;
    const std::size_t name_bytes = n < field::server_name_width ? n : field::server_name_width;
    std::size_t length = 0;
    while (length < name_bytes && bytes[field::server_name + length] != 0) {
        if (is_control(bytes[field::server_name + length])) return false;
        ++length;
    }
    if (length == 0) return false;
    // The whole field was read and holds no NUL.
    if (length == field::server_name_width) return false;
    if (n < field::screen_count + 4) return true;
    const std::int32_t screens = platform::get_i32(bytes, field::screen_count);
    return screens >= 0 && screens <= plausible_screen_limit;
}

bool reads_as_history(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::array<std::uint8_t, record_size> record{};
    std::uint64_t offset = 0;
    while (offset < size) {
        const long long n = platform::read_at(fd, offset, record.data(), record.size());
        if (n < 0) return false;
        // The file became shorter under the walk, and ends here, on an entry boundary.
        if (n == 0) return offset > 0;
        const auto got = static_cast<std::size_t>(n);
        if (!is_plausible_record(std::span<const std::uint8_t>(record.data(), got))) return false;
        // A last record still being written; the first one is whole, or a line of text would
        // read as a history.
        if (got < record_size) return offset > 0;
        const auto screens =
            static_cast<std::uint64_t>(platform::get_i32(std::span(record), field::screen_count));
        offset += record_size + screens * saved_screen_size;
    }
    return true;
}

}  // namespace vigilor::history
