#include "cli/figure_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace vigilor::cli {

// printf's "%.*f" of a finite `value` below 2^53 with up to 9 decimals, into `to`: the value's
// exact binary fraction times 10^decimals, rounded to the nearest integer and a tie to the even
// one (as glibc rounds), then its digits. 0 for any other value.
std::size_t write_fixed_digits(char* to, double value, int decimals) {
    static constexpr std::uint64_t powers[] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000, 1000000000};
    if (decimals < 0 || decimals > 9 || !(std::fabs(value) < 9007199254740992.0)) return 0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int exponent_bits = static_cast<int>(bits >> 52 & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;  // value = mantissa * 2^exponent
    if (exponent_bits != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = exponent_bits - 1075;
    }
    const auto power = powers[decimals];
    __extension__ using Wide = unsigned __int128;
    const Wide scaled = static_cast<Wide>(mantissa) * power;  // below 2^83
    Wide rounded = 0;
    if (exponent >= 0) {
        rounded = scaled << exponent;  // an integer below 2^53: exponent is 0
    } else if (exponent > -128) {
        const auto shift = static_cast<unsigned>(-exponent);
        rounded = scaled >> shift;
        const Wide rest = scaled & ((Wide{1} << shift) - 1), half = Wide{1} << (shift - 1);
        if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
    }  // else below 2^-44 of a unit of the last digit: 0
    char* p = to;
    if (std::signbit(value)) *p++ = '-';
    const auto whole = static_cast<std::uint64_t>(rounded / power);
    auto part = static_cast<std::uint64_t>(rounded % power);
    p = std::to_chars(p, to + 32, whole).ptr;
    if (decimals > 0) {
        *p++ = '.';
        for (int i = decimals - 1; i >= 0; --i, part /= 10)
            p[i] = static_cast<char>('0' + part % 10);
        p += decimals;
    }
    return static_cast<std::size_t>(p - to);
}

void append_fixed(std::string& out, double value, int decimals) {
    char buf[400];
    if (const std::size_t n = write_fixed_digits(buf, value, decimals)) {
        out.append(buf, n);
        return;
    }
    // to_chars in fixed form with a precision gives printf's %.*f digits, rounding included,
    // without a format string to read.
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        out += buf;
        return;
    }
    out.append(buf, result.ptr);
}

void append_span(std::string& out, double seconds) {
    if (!(seconds >= 0) || seconds > 9.2e18) seconds = 0;
    const auto total = static_cast<long long>(std::llround(seconds));
    const long long days = total / 86400, hours = total / 3600 % 24, minutes = total / 60 % 60,
                    secs = total % 60;
    char buf[40];
    char* p = buf;
    const auto two = [&p](long long v) {
        *p++ = static_cast<char>('0' + v / 10);
        *p++ = static_cast<char>('0' + v % 10);
    };
    const auto whole = [&p, &buf](long long v) { p = std::to_chars(p, buf + 24, v).ptr; };
    if (days > 0) {
        whole(days);
        *p++ = 'd', *p++ = ' ';
        two(hours);
        *p++ = 'h';
    } else if (hours > 0) {
        whole(hours);
        *p++ = 'h', *p++ = ' ';
        two(minutes);
        *p++ = 'm';
    } else if (minutes > 0) {
        whole(minutes);
        *p++ = 'm', *p++ = ' ';
        two(secs);
        *p++ = 's';
    } else {
        whole(secs);
        *p++ = 's';
    }
    out.append(buf, p);
}

std::string format_span(double seconds) {
    std::string out;
    append_span(out, seconds);
    return out;
}

void append_right(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += text;
}

void append_left(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
}

}  // namespace vigilor::cli
