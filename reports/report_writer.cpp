/*
 * Writes one report: a pass over the chosen history entries, then the summary and cost sections
 * built from what the pass gathered. write_report resets the page state, opens the history and
 * hands both to ReportRun, whose run picks one of three passes: stored row offsets, a single walk
 * with a `take` filter, or a list of indexes. Each pass keeps the record it reads in last_read_
 * before report_entry totals and prints it. A failure in a pass is kept in outcome_, and finish
 * still flushes what was written. check_entry_rows makes the row checks alone and writes nothing.
 */
#include "reports/report_writer.h"

#include <optional>

#include "history/history_file.h"
#include "platform/local_time.h"
#include "reports/technical_listing.h"

namespace vigilor::reports {

// This and has_cost_analysis each exclude one option, so an option that is neither cost_only nor
// technical_only gets both parts.
bool has_technical_sections(ReportOption option) {
    return option != ReportOption::cost_only;
}
bool has_cost_analysis(ReportOption option) {
    return option != ReportOption::technical_only;
}

namespace {

// The pass's way to its next entry. After an entry was found the reader may stand anywhere
// among its saved screens; the next forward step first moves past all of them.
class EntryWalk {
  public:
    EntryWalk(history::HistoryReader& reader, WalkMode mode) : reader_(reader), mode_(mode) {}

    // Returns false at the end of the file and on a read error alike; the caller tells them apart
    // by the reader's error().
    bool seek(std::int64_t index) {
        // A negative index is never reached: like any other unreachable entry, its walk reads
        // to the end of the file.
        if (mode_ == WalkMode::from_start || index < reader_.next_index()) {
            // The walk only goes forward: with next index 6, entry 9 is reached from here but
            // entry 5 needs a restart.
            reader_.rewind();
        } else if (on_entry_) {
            reader_.skip_screens();
        }
        // Cleared before reading, so that a failed seek does not make the next one skip screens of
        // an entry it never found.
        on_entry_ = false;
        for (;;) {
            if (reader_.read_record() <= 0) return false;
            read_any_ = true;
            if (reader_.current_index() == index) {
                on_entry_ = true;
                return true;
            }
            reader_.skip_screens();
        }
    }
    bool read_any() const { return read_any_; }

  private:
    history::HistoryReader& reader_;
    WalkMode mode_;
    bool on_entry_ = false;
    bool read_any_ = false;
};

// One run's pass over its entries and the sections after it.
class ReportRun {
  public:
    ReportRun(const ReportRequest& request, ReportPageState& page_state, Sink& out,
              ReportShared shared, history::HistoryReader& reader)
        : request_(request),
          site_(request.site ? *request.site : no_site()),
          page_state_(page_state),
          shared_(shared),
          reader_(reader),
          page_(out, page_state, footer_text(site_.company_name(), site_.administrator_name()),
                request.banner),
          out_(out),
          technical_(has_technical_sections(request.option)),
          with_cost_(has_cost_analysis(request.option)) {
        // Starts from the caller's record, so that the headers and cost overview have one even
        // when the pass reads nothing.
        last_read_ = shared.current_record ? *shared.current_record : history::AbendRecord{};
        page_.set_server_name(last_read_.server_name);
        if (technical_ && with_cost_) itemized_.emplace();
        // The sections list the screens' names: the first comes with its record.
        reader_.read_first_screen_name_with_record(technical_);
    }

    // Rows take precedence over a `take` filter, and the index list is used only when neither is
    // given.
    ReportOutcome run(std::int32_t now) {
        const bool passed = !request_.entry_rows.empty() ? pass_over_rows()
                            : request_.take              ? pass_taking()
                                                         : pass_over_indexes();
        // Handed back before the check below, so the caller's record follows the pass even when it
        // failed.
        if (shared_.current_record) *shared_.current_record = last_read_;
        if (!passed) return finish();
        if (itemized_) write_summary_section(*itemized_, page_);
        if (with_cost_) {
            write_cost_overview(page_, totals_, last_read_, now);
            for (CostClass c : {CostClass::peak, CostClass::nonpeak}) {
                const std::int32_t count =
                    c == CostClass::peak ? totals_.peak_count : totals_.nonpeak_count;
                // A class without entries has no section, so an unreadable cost file fails the run
                // only when some entry was reported. A failure in the peak section leaves the
                // nonpeak one unwritten.
                if (count != 0 &&
                    !write_cost_section(page_, c, totals_, site_, request_.categories)) {
                    outcome_.failure = ReportFailure::cost_file;
                    return finish();
                }
            }
        }
        return finish();
    }

  private:
    // site_ is a reference, so a request without a site needs an object that outlives the run.
    static const siteconfig::SiteConfig& no_site() {
        static const siteconfig::SiteConfig site{};
        return site;
    }

    bool fail(ReportFailure failure, int error) {
        outcome_.failure = failure;
        outcome_.error = error;
        return false;
    }

    // The reader stands on an entry at index `index`, read as the pass reads every entry.
    void arrive(std::int64_t index) {
        // Marks no page as started, so the entry opens under its own header; the page number runs
        // on.
        page_state_.lines_on_page = -1;
        if (shared_.selected_index) *shared_.selected_index = index;
        last_read_ = reader_.record();
        page_.set_server_name(last_read_.server_name);
    }

    // Adds the entry the reader stands on to the report; false when one of its screens could
    // not be read.
    bool report_entry() {
        // Count and totals are updated before the screens are read, so an entry whose screens fail
        // is still included in them.
        ++outcome_.reported_count;
        const std::tm abend_local = platform::local_tm(last_read_.abend_time);
        add_to_report_totals(totals_, last_read_, site_, abend_local);
        if (itemized_) write_itemized_entry(*itemized_, last_read_, abend_local);
        if (technical_ && !write_abend_section(page_, last_read_, reader_, abend_local))
            return fail(ReportFailure::read_error, reader_.error());
        return true;
    }

    // Each row's record at its offset: no walk, and nothing else is read. A row past the end
    // of a file cut short is skipped: nothing is written or counted for it.
    bool pass_over_rows() {
        // Offsets mean something only in the file they were listed from, so its identity is
        // compared before any is used.
        if (request_.listed_file && reader_.identity() != *request_.listed_file)
            return fail(ReportFailure::history_changed, 0);
        // back() needs at least one row, which run has checked. The progress total ends just past
        // the last row's record.
        const history::EntryRow& last = request_.entry_rows.back();
        const std::uint64_t end = last.offset + history::record_size;
        for (const history::EntryRow& row : request_.entry_rows) {
            if (request_.progress) request_.progress(row.offset, end);
            switch (reader_.read_entry(row)) {
                case history::EntryCheck::same:
                    break;
                case history::EntryCheck::past_end:
                    // The selection still moves to the skipped row, though last_read_ and the
                    // totals stay as they were.
                    if (shared_.selected_index) *shared_.selected_index = row.index;
                    continue;
                case history::EntryCheck::changed:
                    return fail(ReportFailure::history_changed, 0);
                case history::EntryCheck::failed:
                    return fail(ReportFailure::read_error, reader_.error());
            }
            arrive(row.index);
            if (!report_entry()) return false;
        }
        return true;
    }

    // One walk from the start, up to `last_index`.
    bool pass_taking() {
        reader_.rewind();
        // With last_index 2 the walk stops once the next index is 3, without looking for the end
        // of the file.
        while (reader_.next_index() <= request_.last_index) {
            long long n = reader_.read_record();
            if (n < 0) return fail(ReportFailure::read_error, reader_.error());
            if (n == 0) {
                // Indexes start at 0, so the next index at the end is the number of entries. A
                // walk that stops earlier leaves this unset.
                outcome_.entries_in_file = reader_.next_index();
                // An entry named beyond the end: the pass walked to the end of the file for it
                // and holds the file's last record, as a walk to an entry that is not there does.
                if (request_.last_index != std::numeric_limits<std::int64_t>::max()) {
                    page_state_.lines_on_page = -1;
                    if (shared_.selected_index) *shared_.selected_index = request_.last_index;
                    // An empty file has no current record, so the one held before the pass stays.
                    if (reader_.current_index() >= 0) {
                        last_read_ = reader_.record();
                        page_.set_server_name(last_read_.server_name);
                    }
                }
                return true;
            }
            const std::int64_t index = reader_.current_index();
            if (request_.take(index, reader_.record_bytes())) {
                arrive(index);
                if (!report_entry()) return false;
            }
            // Needed for taken and declined entries alike: the next record lies behind the
            // screens.
            reader_.skip_screens();
        }
        return true;
    }

    // Reports the entries in the order given. Ascending indexes can share one forward walk, while
    // a step back makes the walk rewind.
    bool pass_over_indexes() {
        EntryWalk walk(reader_, request_.walk);
        for (std::int64_t index : request_.entry_indexes) {
            page_state_.lines_on_page = -1;
            if (shared_.selected_index) *shared_.selected_index = index;
            bool found = walk.seek(index);
            // Checked before `found`, since a read error must end the run while a missing entry is
            // only passed over.
            if (reader_.error()) return fail(ReportFailure::read_error, reader_.error());
            // After a miss this is the last record the walk read, not the entry asked for.
            if (walk.read_any()) {
                last_read_ = reader_.record();
                page_.set_server_name(last_read_.server_name);
            }
            if (!found) {
                if (reader_.at_end()) outcome_.entries_in_file = reader_.next_index();
                continue;
            }
            if (!report_entry()) return false;
        }
        return true;
    }

    // The flush comes first because buffered bytes may fail only now. A write error is reported
    // only when no earlier failure is recorded, and the report's own errno goes before the
    // itemized list's.
    ReportOutcome finish() {
        out_.flush();
        if (outcome_.failure == ReportFailure::none &&
            (out_.error() || (itemized_ && itemized_->error()))) {
            outcome_.failure = ReportFailure::write_error;
            outcome_.error = out_.error() ? out_.error() : itemized_->error();
        }
        outcome_.bytes_written = out_.bytes_written();
        return outcome_;
    }

    const ReportRequest& request_;
    // Must stay declared above page_: members are initialised in this order, and page_'s footer
    // text is built from site_.
    const siteconfig::SiteConfig& site_;
    ReportPageState& page_state_;
    ReportShared shared_;
    history::HistoryReader& reader_;
    ReportPage page_;
    Sink& out_;
    const bool technical_, with_cost_;
    std::optional<ItemizedList> itemized_;
    history::AbendRecord last_read_;
    ReportTotals totals_;
    ReportOutcome outcome_;
};

}  // namespace

ReportOutcome write_report(const ReportRequest& request, ReportPageState& page_state, Sink& out,
                           ReportShared shared) {
    auto now = [&request] { return request.clock ? request.clock() : platform::now32(); };
    page_state.page_number = 1;
    page_state.lines_on_page = -1;
    // Stamped before the history is opened, so the page state is renewed even when the open fails.
    // The clock is read again for the cost overview.
    stamp_report_date(page_state, now());

    auto opened = history::HistoryReader::open(request.history_path);
    if (!opened) {
        ReportOutcome outcome;
        outcome.failure = ReportFailure::history_open;
        outcome.error = opened.error;
        return outcome;
    }
    ReportRun run(request, page_state, out, shared, opened.value);
    return run.run(now());
}

// Applies the same tests as pass_over_rows and stops at the first changed or unreadable row.
ReportOutcome check_entry_rows(std::string_view history_path,
                               std::span<const history::EntryRow> rows,
                               const std::optional<history::FileIdentity>& listed_file) {
    ReportOutcome outcome;
    auto opened = history::HistoryReader::open(history_path);
    if (!opened) {
        outcome.failure = ReportFailure::history_open;
        outcome.error = opened.error;
        return outcome;
    }
    if (listed_file && opened.value.identity() != *listed_file) {
        outcome.failure = ReportFailure::history_changed;
        return outcome;
    }
    for (const history::EntryRow& row : rows) {
        switch (opened.value.read_entry(row)) {
            case history::EntryCheck::same:
            // A row past the end passes, because the report skips such a row instead of failing.
            case history::EntryCheck::past_end:
                continue;
            case history::EntryCheck::changed:
                outcome.failure = ReportFailure::history_changed;
                return outcome;
            case history::EntryCheck::failed:
                outcome.failure = ReportFailure::read_error;
                outcome.error = opened.value.error();
                return outcome;
        }
    }
    return outcome;
}

}  // namespace vigilor::reports
