// `vigilor-report report`: the console's own report of the chosen entries, written by the one
// report writer the console uses, to a file, standard output or the printer.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/entry_list.h"
#include "history/history_file.h"

namespace CLI {
class App;
}

namespace vigilor::cli {

struct ReportOptions {
    std::string option;   // technical, cost or both
    std::string entries;  // "0,3,5-9"; empty when the period chooses
    std::string output = "-";
    std::string site = ".";  // where VIGILOR.CFG and VIGILOR.CST are read
    // cp437 or utf8, crlf or lf; empty for the default: the console's bytes, but UTF-8 with LF
    // when the report goes to a terminal.
    std::string encoding, eol;
    // Entries asked for past the end of the file are skipped with a note and exit status 0
    // instead of 1.
    bool skip_missing = false;
    // The entries the query options chose, instead of --entries or the period: their rows as
    // read (each record is read again at its offset and must still be the one chosen) and the
    // file they were read from.
    std::vector<history::EntryRow> chosen;
    std::optional<history::FileIdentity> chosen_file;
};

struct ReportContext {
    const std::string& history;
    std::optional<std::int64_t> since, until;
    std::int64_t now;
    std::ostream& out;
    std::ostream& err;
    bool out_is_terminal = false;
};

void add_report_options(CLI::App& command, ReportOptions& request);

int run_report_command(const ReportOptions& request, const ReportContext& context);

}  // namespace vigilor::cli
