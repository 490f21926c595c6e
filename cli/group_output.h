// The rows of `vigilor-report groups` written in text, CSV, JSON or JSON lines.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/groups.h"
#include "cli/list_output.h"

namespace vigilor::cli {

struct GroupLayout {
    bool legend = true;  // the heading lines of text and the heading line of CSV
    // The cost columns, and the totals: the last text row, a `totals` object in JSON (the
    // groups then an array beside it), a last JSON line.
    const GroupTotals* totals = nullptr;
    // A text cut to its columns ends in "…" when the terminal takes UTF-8, in "..." otherwise.
    bool utf8 = true;
};

// The rows in `format`: text gives each group three lines within 80 columns (the last field of
// a line cut to fit, with the layout's cut mark); CSV and JSON hold every field.
void write_groups(std::ostream& out, const std::vector<FaultGroup>& groups,
                  const std::vector<std::string>& server_names, OutputFormat format,
                  GroupLayout layout = {});

}  // namespace vigilor::cli
