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
#include <string_view>
#include <vector>

#include "cli/history_scan.h"
#include "history/fault_signature.h"
#include "history/signature_cache.h"
#include "platform/local_time.h"

namespace vigilor::cli {

enum class OutputFormat { text, csv, json, jsonl };

struct ListLayout {
    bool legend = true;  // the heading line of text and CSV
    // With several history files every row names its file: a first column of text this wide
    // (0: no such column), a first CSV field and JSON key "file".
    bool with_file = false;
    std::size_t file_width = 0;
};

class ListWriter {
  public:
    ListWriter(std::ostream& out, OutputFormat format, ListLayout layout = {})
        : out_(out), format_(format), layout_(layout) {}
    // The texts of a record a row of `format` writes (history::RecordTexts): CSV and JSON end
    // with the fault signature, which reads the process too.
    static constexpr unsigned texts_of(OutputFormat format) {
        return history::server_name_text | history::abend_reason_text |
               (format == OutputFormat::text ? history::no_texts : history::signature_texts);
    }
    // The heading of text and CSV, the opening of the JSON array.
    void begin();
    // `file` is the row's history file, written only when the layout has the column.
    void row(const HistoryEntry& entry, std::string_view file = {});
    // The close of the JSON array.
    void end();

  private:
    std::ostream& out_;
    OutputFormat format_;
    ListLayout layout_;
    std::string line_;  // one row's bytes, reused
    platform::LocalDays days_;
    history::SignatureCache signatures_;
    std::vector<std::string> json_names_;  // each member's name and what goes before it
    bool any_row_ = false;
};

struct JsonMembers;
// The members of list's JSON object of an entry after "file", in their order, for a command
// that writes more of the entry.
void append_list_members(JsonMembers& m, const HistoryEntry& entry, platform::LocalDays& days);

// The whole listing of `entries` at once.
std::string format_list(const std::vector<HistoryEntry>& entries, OutputFormat format);

}  // namespace vigilor::cli
