// The history file of the list tests: two servers, a name and a reason that a careless CSV or
// JSON writer would break (comma, quotes, CR LF, an escape sequence, a field without NUL), a
// negative downtime, a negative exception number and saved screens cut off by the file's end.
#pragma once

#include "tests/cli/cli_fixture.h"

namespace vigilor::cli::testing {

inline Screen filled_screen(std::string name, std::uint8_t ch, std::uint8_t attribute) {
    Screen s;
    s.name = std::move(name);
    for (std::size_t i = 0; i < s.image.size(); i += 2) s.image[i] = ch, s.image[i + 1] = attribute;
    return s;
}

inline std::vector<std::uint8_t> list_fixture_bytes() {
    Entry a;
    a.abend_time = 1797999699;  // 2026-12-23T04:21:39Z
    a.restore_time = a.abend_time + 1560;
    a.error_code = 2;
    a.screens = {filled_screen("CONSOLE", 'c', 0x07), filled_screen("MONITOR", 'm', 0x1F)};

    Entry b;
    b.server = "ACCT,\"FS\"";
    b.abend_time = a.abend_time + 3600;
    b.restore_time = b.abend_time - 10;
    b.reason = "Bad\r\nline \x1b[31m caf\x82 ";
    b.reason.resize(80, 'x');  // fills its field: no NUL
    b.exception_number = 32;
    b.error_code = -1;

    Entry c;
    c.abend_time = 1798100000;
    c.restore_time = c.abend_time + 7200;
    c.reason = "General Protection";
    c.exception_number = -3;
    c.screens = {filled_screen("CONSOLE", '1', 0x07), filled_screen("SECOND", '2', 0x07)};
    c.screen_count = 5;

    auto bytes = history_bytes({a, b, c});
    bytes.resize(bytes.size() - 2000);  // the second screen of entry 2 is cut off
    return bytes;
}

}  // namespace vigilor::cli::testing

namespace vigilor::cli::testing {

// Texts that a hand-written JSON or CSV writer gets wrong: every byte from 0x01 to 0xFF in a
// name or a reason (control bytes, quotes, backslashes, the CP437 upper half), fields without
// NUL, and the extremes of the 32-bit clock and registers.
inline std::vector<std::uint8_t> hostile_fixture_bytes() {
    auto bytes_from = [](int first, int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>(first + i);
        return s;
    };
    Entry low;
    low.server = bytes_from(0x01, 47);
    low.reason = bytes_from(0x30, 80);
    low.abend_time = 1000000000;
    low.restore_time = 1000000000 + 61;

    Entry high;
    high.server = bytes_from(0x80, 48);
    high.reason = bytes_from(0xB0, 79);
    high.abend_time = 1000003600;
    high.restore_time = high.abend_time;

    Entry quotes;
    quotes.server = "\\\"\\\\\"\"\xFF";
    quotes.reason = "\"\\u0000\\\" \\n\t\r\n,;\"";
    quotes.abend_time = -1;
    quotes.restore_time = 2147483647;
    quotes.exception_number = -2147483647 - 1;
    quotes.error_code = 2147483647;

    Entry extremes;
    extremes.server = "";
    extremes.reason = "";
    extremes.abend_time = -2147483647 - 1;
    extremes.restore_time = 2147483647;
    extremes.screen_count = -1;
    return history_bytes({low, high, quotes, extremes});
}

}  // namespace vigilor::cli::testing
