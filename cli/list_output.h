// The rows of `vigilor-report list`: one per ABEND, as text, CSV, a JSON array or JSON lines.
// Every text of the file is CP437 and reaches the output as UTF-8 glyphs, so no byte of a
// hostile file can end a field, a record or a JSON string early.
//
// Rows are written one at a time as the history walk gives them, so a listing costs the same
// memory for ten entries and for a million. The JSON is written here rather than built as a
// document: two-space indentation, ", " nowhere, "key": value, strings escaped as RFC 8259 asks
// (quote, backslash and control characters; every other character as its UTF-8 bytes).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/history_scan.h"

namespace vigilor::cli {

enum class OutputFormat { text, csv, json, jsonl };

class ListWriter {
  public:
    ListWriter(std::ostream& out, OutputFormat format) : out_(out), format_(format) {}
    // The heading of text and CSV, the opening of the JSON array.
    void begin();
    void row(const HistoryEntry& entry);
    // The close of the JSON array.
    void end();

  private:
    std::ostream& out_;
    OutputFormat format_;
    std::string line_;  // one row's bytes, reused
    std::string text_;  // a converted text, reused
    bool any_row_ = false;
};

// The whole listing of `entries` at once.
std::string format_list(const std::vector<HistoryEntry>& entries, OutputFormat format);

// Appends `text` as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);

}  // namespace vigilor::cli
