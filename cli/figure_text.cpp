#include "cli/figure_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace vigilor::cli {

void append_fixed(std::string& out, double value, int decimals) {
    // to_chars in fixed form with a precision gives printf's %.*f digits, rounding included,
    // without a format string to read.
    char buf[400];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        out += buf;
        return;
    }
    out.append(buf, result.ptr);
}

std::string format_span(double seconds) {
    if (!(seconds >= 0) || seconds > 9.2e18) seconds = 0;
    auto total = static_cast<long long>(std::llround(seconds));
    long long days = total / 86400, hours = total / 3600 % 24, minutes = total / 60 % 60,
              secs = total % 60;
    char buf[64];
    if (days > 0)
        std::snprintf(buf, sizeof buf, "%lldd %02lldh", days, hours);
    else if (hours > 0)
        std::snprintf(buf, sizeof buf, "%lldh %02lldm", hours, minutes);
    else if (minutes > 0)
        std::snprintf(buf, sizeof buf, "%lldm %02llds", minutes, secs);
    else
        std::snprintf(buf, sizeof buf, "%llds", secs);
    return buf;
}

}  // namespace vigilor::cli
