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
