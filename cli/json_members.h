// The pieces the command's row writers share: numbers and CP437 texts appended to a row's
// buffer without a string of their own, and the members of one JSON object written in order.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace vigilor::cli {

// A CP437 text as UTF-8.
void append_utf8_of(std::string& out, std::string_view cp437);
void append_number(std::string& out, std::int64_t value);
// A double as the JSON library writes it (its shortest round-trip digits), null for no value or
// one that is not finite.
void append_json_number(std::string& out, const std::optional<double>& value);
// Appends `text` as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);
// The same for a CP437 text, as its UTF-8 glyphs.
void append_json_cp437(std::string& out, std::string_view cp437);

// The members of one JSON object in order: `separator` before every member but the first,
// `indent` before every name.
struct JsonMembers {
    std::string& out;
    std::string_view separator;
    std::string_view indent;
    std::string_view colon;
    bool first = true;
    std::string& name(std::string_view key) {
        // Laid out on the stack and appended at once: a row of a long listing writes a dozen.
        char room[128];
        const std::string_view separator_now = first ? std::string_view() : separator;
        first = false;
        const std::size_t n = separator_now.size() + indent.size() + key.size() + colon.size() + 2;
        if (n > sizeof room) {
            out += separator_now;
            out += indent;
            out += '"';
            out += key;
            out += '"';
            out += colon;
            return out;
        }
        char* p = room;
        const auto put = [&p](std::string_view s) {
            if (s.empty()) return;  // its data may be null
            std::memcpy(p, s.data(), s.size());
            p += s.size();
        };
        put(separator_now);
        put(indent);
        *p++ = '"';
        put(key);
        *p++ = '"';
        put(colon);
        out.append(room, n);
        return out;
    }
    void number(std::string_view key, std::int64_t value) { append_number(name(key), value); }
    void text(std::string_view key, std::string_view value) {
        append_json_string(name(key), value);
    }
    // A text that holds nothing to escape (a date, digits).
    void plain(std::string_view key, std::string_view value) {
        std::string& o = name(key);
        o += '"';
        o += value;
        o += '"';
    }
    void boolean(std::string_view key, bool value) { name(key) += value ? "true" : "false"; }
    void null(std::string_view key) { name(key) += "null"; }
};

}  // namespace vigilor::cli
