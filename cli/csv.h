// CSV as RFC 4180: fields separated by commas, records ended by CR LF, a field that holds a
// comma, a quote or a line end quoted with its quotes doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vigilor::cli {

std::string csv_field(std::string_view text);
void append_csv_field(std::string& out, std::string_view text);
// The same for a CP437 text, as its UTF-8 glyphs.
void append_csv_cp437(std::string& out, std::string_view cp437);
std::string csv_record(const std::vector<std::string>& fields);

}  // namespace vigilor::cli
