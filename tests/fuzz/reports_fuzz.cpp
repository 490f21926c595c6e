// The report writer over a hostile history file, site configuration and cost categories: any
// input gives a finished report (or a named failure) in bounded time, the forward walk writes
// the bytes of a walk from the start for every entry, so do a walk taking the entries as they
// come and the listed rows of those entries, and the report is whole pages.
//
// Input: byte 0 the option, byte 1 the number of entry indexes (at most 8), bytes 2-9 the
// indexes, then the 142 bytes of VIGILOR.CFG, two cost categories of 38 bytes, and the rest is
// ABEND.HST.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "costs/cost_file.h"
#include "history/history_file.h"
#include "reports/report_writer.h"
#include "tests/fuzz/scratch_dir.h"

namespace {

using namespace vigilor;

constexpr std::size_t control_size = 10;
constexpr std::size_t costs_size = 2 * costs::cost_record_size;

std::string write(reports::ReportRequest& request, reports::WalkMode walk) {
    request.walk = walk;
    reports::ReportPageState state;
    reports::StringSink out;
    reports::ReportOutcome outcome = reports::write_report(request, state, out);
    if (outcome.failure == reports::ReportFailure::history_open) std::abort();
    if (outcome.bytes_written != out.bytes().size()) std::abort();
    return out.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t head = control_size + siteconfig::site_config_size + costs_size;
    if (size < head) return 0;
    std::span<const std::uint8_t> in(data, size);

    std::vector<std::int64_t> indexes;
    for (std::size_t i = 0; i < in[1] % 9; ++i) indexes.push_back(in[2 + i] % 16);
    siteconfig::SiteConfig site;
    std::copy_n(in.begin() + control_size, siteconfig::site_config_size, site.bytes.begin());
    auto categories = costs::decode_cost_records(
        in.subspan(control_size + siteconfig::site_config_size, costs_size));
    const auto history = in.subspan(head);
    const auto path = fuzzing::scratch().write("ABEND.HST", history.data(), history.size());

    reports::ReportRequest request;
    request.entry_indexes = indexes;
    request.option = static_cast<reports::ReportOption>(in[0] % 3);
    request.site = &site;
    request.categories = reports::CostCategories::success(std::move(categories));
    request.history_path = path.string();
    request.clock = [] { return 788018709; };

    const std::string forward = write(request, reports::WalkMode::forward);
    if (write(request, reports::WalkMode::from_start) != forward) std::abort();

    // The same entries, once each and in file order, named the two other ways.
    std::vector<std::int64_t> ascending = indexes;
    std::sort(ascending.begin(), ascending.end());
    ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
    request.entry_indexes = ascending;
    const std::string walked = write(request, reports::WalkMode::forward);
    reports::ReportRequest taking = request;
    taking.entry_indexes = {};
    taking.take = [&](std::int64_t index, const history::RecordBytes&) {
        return std::binary_search(ascending.begin(), ascending.end(), index);
    };
    taking.last_index = ascending.empty() ? -1 : ascending.back();
    if (write(taking, reports::WalkMode::forward) != walked) std::abort();
    std::vector<history::EntryRow> rows;
    auto reader = history::HistoryReader::open_file(path);
    if (!reader) std::abort();
    reader.value.list_entries([&](std::int64_t index, const history::RecordBytes&) {
        if (std::binary_search(ascending.begin(), ascending.end(), index))
            rows.push_back(reader.value.current_row());
        return true;
    });
    if (!rows.empty() && rows.size() == ascending.size()) {
        reports::ReportRequest by_rows = taking;
        by_rows.take = nullptr;
        by_rows.entry_rows = rows;
        if (write(by_rows, reports::WalkMode::forward) != walked) std::abort();
    }
    // Texts of the files go into the report as they are, so only its ends are certain: the
    // first page's header and the last page's footer.
    if (!forward.empty() && (forward.front() != '\xD5' || !forward.ends_with("\f\r\n")))
        std::abort();
    return 0;
}
