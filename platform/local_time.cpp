#include "platform/local_time.h"

#include <locale.h>

#include <array>
#include <cstring>

namespace vigilor::platform {

std::tm local_tm(std::int32_t calendar_time) {
    std::tm tm{};
    std::time_t t = calendar_time;
    if (!localtime_r(&t, &tm)) {
        tm = std::tm{};
        tm.tm_year = 70;
        tm.tm_mday = 1;
    }
    return tm;
}

std::string format_tm(const std::tm& tm, const char* format) {
    // The dates of the console are English whatever the terminal's locale.
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::array<char, 512> buf{};
    std::size_t n = strftime_l(buf.data(), buf.size(), format, &tm, c_locale);
    return std::string(buf.data(), n);
}

std::string format_local_time(std::int32_t calendar_time, const char* format) {
    return format_tm(local_tm(calendar_time), format);
}

std::int32_t now32() {
    return static_cast<std::int32_t>(std::time(nullptr));
}

}  // namespace vigilor::platform
