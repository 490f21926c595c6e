// An RFC 4180 reader for the tests, independent of the tool's writer: quoted fields may hold
// commas, doubled quotes and line ends; records end with CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vigilor::cli::testing {

using CsvRecords = std::vector<std::vector<std::string>>;

// Nothing when the text is not well-formed RFC 4180 (a stray quote, a bare LF, no final CR LF).
inline std::optional<CsvRecords> read_csv(std::string_view text) {
    CsvRecords records;
    std::vector<std::string> record;
    std::string field;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            ++i;
            for (;;) {
                if (i >= text.size()) return std::nullopt;
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r') {
                if (text[i] == '"' || text[i] == '\n') return std::nullopt;
                field += text[i++];
            }
        }
        if (i < text.size() && text[i] == ',') {
            record.push_back(std::move(field));
            field.clear();
            ++i;
        } else if (text.substr(i, 2) == "\r\n") {
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    if (!record.empty() || !field.empty()) return std::nullopt;
    return records;
}

}  // namespace vigilor::cli::testing
