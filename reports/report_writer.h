// The whole report of one run, free of screens: the pass over the entries to report, then the
// summary, the cost overview and the two cost sections, as the option asks. The report command
// and the command-line tool both write reports through this one function.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "history/history_file.h"
#include "history/history_record.h"
#include "platform/product.h"
#include "reports/cost_analysis.h"
#include "reports/page_model.h"
#include "reports/report_sink.h"
#include "siteconfig/site_config.h"

namespace vigilor::reports {

enum class ReportOption { technical_only, cost_only, technical_with_cost };

constexpr std::string_view option_technical_only_text = "Abend Technical Data Only";
constexpr std::string_view option_cost_only_text = "Cost Analysis Only";
constexpr std::string_view option_technical_with_cost_text =
    "Abend Technical Data With Cost Analysis";

bool has_technical_sections(ReportOption option);
bool has_cost_analysis(ReportOption option);

// How the pass finds its entries. Entries come in ascending file order, so the pass walks the
// file once, forward; `from_start` walks from the beginning for every entry (kept to show that
// both give the same bytes).
enum class WalkMode { forward, from_start };

struct ReportRequest {
    // The entries to report, in file order, named in one of three ways (the first one given is
    // used):
    // - the console's marked rows: each record is read at its row's offset and must still be
    //   the one listed, or the run ends as history_changed; a row past the end of a file cut
    //   short since is skipped, as a walk skips an entry it does not reach;
    // - `take`: one walk from the start of the file, up to the entry `last_index`, reports every
    //   entry `take` accepts (it sees the record as read, before anything is decoded);
    // - entry indexes in list order, each found by the walk (see WalkMode); an index the file
    //   does not reach is skipped.
    std::span<const history::EntryRow> entry_rows;
    // The file the rows were listed from: when another file stands under the path (put there
    // by a rename), the run ends as history_changed, whatever its bytes.
    std::optional<history::FileIdentity> listed_file;
    std::function<bool(std::int64_t index, const history::RecordBytes& record)> take;
    std::int64_t last_index = std::numeric_limits<std::int64_t>::max();
    std::span<const std::int64_t> entry_indexes;
    ReportOption option = ReportOption::technical_only;
    const siteconfig::SiteConfig* site = nullptr;
    // Only read when a cost section is written.
    CostCategories categories = CostCategories::failure(0);
    std::string history_path;  // a DOS path, as the console's history path
    std::function<std::int32_t()> clock;
    std::string banner = platform::copyright_line;
    WalkMode walk = WalkMode::forward;
    // The pass over rows tells how far into the history file it has got (the offset of the
    // row it reads, and the end of the last row's record), for the console's busy notice.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

// The console's shared buffers that a run leaves as the pass left them; either may be null.
struct ReportShared {
    history::AbendRecord* current_record = nullptr;
    std::int64_t* selected_index = nullptr;
};

enum class ReportFailure {
    none,
    history_open,     // "Cannot Open History File"
    cost_file,        // "Cannot Open Cost Code File. Please Configure First."
    write_error,      // the destination refused bytes (full disk, I/O error)
    read_error,       // a read of the history failed: the report would lack what it holds
    history_changed,  // a row's record is no longer the one listed ("History File Has Changed")
};

// Not a Status: a report that failed has still written bytes and entries that the caller
// counts, and each kind of failure has a message of its own.
struct ReportOutcome {
    ReportFailure failure = ReportFailure::none;
    int error = 0;  // errno of a history open, history read or write failure
    std::uint64_t bytes_written = 0;
    std::int64_t reported_count = 0;
    // When the walk reached the end of the file: the number of entries the file holds (what a
    // caller needs to say that entries it named lie beyond the end). -1 when it did not.
    std::int64_t entries_in_file = -1;
    bool ok() const { return failure == ReportFailure::none; }
};

// Resets and stamps the page state, then writes the report into `out`. What was written before
// a failure stays written; a failed read of the history ends the run (read_error) rather than
// leave out what could not be read.
ReportOutcome write_report(const ReportRequest& request, ReportPageState& page_state, Sink& out,
                           ReportShared shared = {});

// Reads every row's record at its offset and checks that it is still the one listed (a row past
// the end of a file cut short is one the run skips), before a caller opens its destination:
// none, history_open, history_changed (another file under the path, or a record that is there
// but not the one listed) or read_error (with its errno). Nothing is written.
ReportOutcome check_entry_rows(std::string_view history_path,
                               std::span<const history::EntryRow> rows,
                               const std::optional<history::FileIdentity>& listed_file = {});

}  // namespace vigilor::reports
