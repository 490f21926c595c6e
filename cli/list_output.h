// The rows of `vigilor-report list`: one per ABEND, as text, CSV, a JSON array or JSON lines.
// Every text of the file is CP437 and reaches the output as UTF-8 glyphs, so no byte of a
// hostile file can end a field, a record or a JSON string early.
#pragma once

#include <string>
#include <vector>

#include "cli/history_scan.h"

namespace vigilor::cli {

enum class OutputFormat { text, csv, json, jsonl };

std::string format_list(const std::vector<HistoryEntry>& entries, OutputFormat format);

}  // namespace vigilor::cli
