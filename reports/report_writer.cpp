#include "reports/report_writer.h"

#include <optional>

#include "history/history_file.h"
#include "platform/local_time.h"
#include "reports/technical_listing.h"

namespace vigilor::reports {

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

    bool seek(std::int64_t index) {
        // A negative index is never reached: like any other unreachable entry, its walk reads
        // to the end of the file.
        if (mode_ == WalkMode::from_start || index < reader_.next_index()) {
            reader_.rewind();
        } else if (on_entry_) {
            reader_.skip_screens();
        }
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

}  // namespace

ReportOutcome write_report(const ReportRequest& request, ReportPageState& page_state, Sink& out,
                           ReportShared shared) {
    static const siteconfig::SiteConfig no_site{};
    const siteconfig::SiteConfig& site = request.site ? *request.site : no_site;
    auto now = [&request] { return request.clock ? request.clock() : platform::now32(); };
    ReportOutcome outcome;

    page_state.page_number = 1;
    page_state.lines_on_page = -1;
    stamp_report_date(page_state, now());

    auto opened = history::HistoryReader::open(request.history_path);
    if (!opened) {
        outcome.failure = ReportFailure::history_open;
        outcome.error = opened.error;
        return outcome;
    }
    history::HistoryReader& reader = opened.value;

    ReportPage page(out, page_state, footer_text(site.company_name(), site.administrator_name()),
                    request.banner);
    history::AbendRecord last_read =
        shared.current_record ? *shared.current_record : history::AbendRecord{};
    page.set_server_name(last_read.server_name);

    const bool technical = has_technical_sections(request.option);
    const bool with_cost = has_cost_analysis(request.option);
    std::optional<ItemizedList> itemized;
    if (technical && with_cost) itemized.emplace();

    ReportTotals totals;
    EntryWalk walk(reader, request.walk);
    for (std::int64_t index : request.entry_indexes) {
        page_state.lines_on_page = -1;
        if (shared.selected_index) *shared.selected_index = index;
        bool found = walk.seek(index);
        if (walk.read_any()) {
            last_read = reader.record();
            page.set_server_name(last_read.server_name);
        }
        if (!found) continue;
        ++outcome.reported_count;
        const std::tm abend_local = platform::local_tm(last_read.abend_time);
        add_to_report_totals(totals, last_read, site, abend_local);
        if (itemized) write_itemized_entry(*itemized, last_read, abend_local);
        if (technical) write_abend_section(page, last_read, reader, abend_local);
    }
    if (shared.current_record) *shared.current_record = last_read;

    auto finish = [&](ReportFailure failure) {
        outcome.failure = failure;
        out.flush();
        if (failure == ReportFailure::none && (out.error() || (itemized && itemized->error()))) {
            outcome.failure = ReportFailure::write_error;
            outcome.error = out.error() ? out.error() : itemized->error();
        }
        outcome.bytes_written = out.bytes_written();
        return outcome;
    };

    if (itemized) write_summary_section(*itemized, page);
    if (with_cost) {
        write_cost_overview(page, totals, last_read, now());
        if (totals.peak_count != 0 &&
            !write_cost_section(page, CostClass::peak, totals, site, request.categories))
            return finish(ReportFailure::cost_file);
        if (totals.nonpeak_count != 0 &&
            !write_cost_section(page, CostClass::nonpeak, totals, site, request.categories))
            return finish(ReportFailure::cost_file);
    }
    return finish(ReportFailure::none);
}

}  // namespace vigilor::reports
