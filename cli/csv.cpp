#include "cli/csv.h"

#include <cstring>

#include "platform/cp437.h"

namespace vigilor::cli {

namespace {

// Whether a field must be quoted: it holds a comma, a quote or a line end. One pass over the
// bytes (find_first_of looks each byte up in the set with a call of its own).
bool needs_quotes(std::string_view text) {
    for (const char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}

}  // namespace

void append_csv_field(std::string& out, std::string_view text) {
    if (!needs_quotes(text)) {
        out.append(text);
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void append_csv_cp437(std::string& out, std::string_view cp437) {
    // The glyphs of CP437 hold no line end, and a comma or a quote only as those of ',' and
    // '"': a text without them is converted in place.
    if (cp437.empty() || (!std::memchr(cp437.data(), ',', cp437.size()) &&
                          !std::memchr(cp437.data(), '"', cp437.size()))) {
        platform::append_cp437_as_utf8(out, cp437);
        return;
    }
    std::string field;
    platform::append_cp437_as_utf8(field, cp437);
    append_csv_field(out, field);
}

std::string csv_field(std::string_view text) {
    std::string out;
    append_csv_field(out, text);
    return out;
}

std::string csv_record(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        out += csv_field(fields[i]);
    }
    out += "\r\n";
    return out;
}

}  // namespace vigilor::cli
