// The pieces the command's row writers share: numbers and CP437 texts appended to a row's
// buffer without a string of their own, and the members of one JSON object written in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vigilor::cli {

// A CP437 text as UTF-8.
void append_utf8_of(std::string& out, std::string_view cp437);
void append_number(std::string& out, std::int64_t value);
// Appends `text` as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);

// The members of one JSON object in order: `separator` before every member but the first,
// `indent` before every name.
struct JsonMembers {
    std::string& out;
    const char* separator;
    const char* indent;
    const char* colon;
    bool first = true;
    std::string& name(const char* key) {
        if (!first) out += separator;
        first = false;
        out += indent;
        out += '"';
        out += key;
        out += '"';
        out += colon;
        return out;
    }
    void number(const char* key, std::int64_t value) { append_number(name(key), value); }
    void text(const char* key, std::string_view value) { append_json_string(name(key), value); }
    void boolean(const char* key, bool value) { name(key) += value ? "true" : "false"; }
    void null(const char* key) { name(key) += "null"; }
};

}  // namespace vigilor::cli
