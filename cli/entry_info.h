// What `vigilor-report info` writes of one entry: what the console's three detail views show of
// it, as text (the halt message as its viewer lays it out, the register window's rows, the saved
// screens' names with their numbers), or as one JSON object (list's members, then the running
// process, the OS version texts, the info flags, the stack bytes, the registers and the screen
// names). CP437 texts reach the output as UTF-8 glyphs, so no byte of a file steers a terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/history_scan.h"
#include "platform/local_time.h"

namespace vigilor::cli {

// One entry and the names of its saved screens (CP437, in file order).
struct EntryDetails {
    HistoryEntry entry;
    std::vector<std::string> screen_names;
};

// "Entry N of FILE", then the views, each under its title after a blank line; the screens are
// numbered from 1.
void append_info_text(std::string& out, const EntryDetails& details, std::string_view file);

// The entries as one JSON array, two-space indentation as list's; with `with_file` every object
// begins with "file" (`files` holds each entry's).
class InfoJsonWriter {
  public:
    explicit InfoJsonWriter(bool with_file) : with_file_(with_file) {}
    void object(std::string& out, const EntryDetails& details, std::string_view file);
    void end(std::string& out) const;

  private:
    bool with_file_;
    bool any_ = false;
    std::string text_;
    platform::LocalDays days_;
};

}  // namespace vigilor::cli
