// Small fixtures for the report tests: ABEND histories written record by record into a
// scratch directory, a site configuration, cost categories, a fixed clock, and the golden-file
// comparison (VIGILOR_UPDATE_GOLDEN=1 rewrites the expected files, to be reviewed by eye).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "costs/cost_file.h"
#include "history/history_file.h"
#include "history/history_record.h"
#include "reports/report_writer.h"
#include "siteconfig/site_config.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::reports::testing {

namespace fs = std::filesystem;

// Wed December 21 1994 14:05:09 UTC: the stamp of every fixed run.
constexpr std::int32_t fixed_now = 788018709;

// One ABEND in a test history: the record and the names of the screens saved with it. The record's
// screen_count has to equal screen_names.size(), because history_bytes writes one screen per name;
// make_entry keeps the two in step.
struct Entry {
    history::AbendRecord record;
    std::vector<std::string> screen_names;
};

// Only the times, screens and server name vary between entries; the rest is constant, so a
// report's text depends on the arguments alone. The restore time is derived: an abend_time of 1000
// with a downtime of 600 gives 1600.
inline Entry make_entry(std::int32_t abend_time, std::int32_t downtime,
                        std::vector<std::string> screens = {}, std::string server = "ACCT_FS1") {
    Entry e;
    auto& r = e.record;
    r.server_name = std::move(server);
    r.abend_time = abend_time;
    r.restore_time = abend_time + downtime;
    r.abend_reason = "General Protection";
    r.os_version_1 = "Novell NetWare v3.12";
    r.os_version_2 = "(250 user)";
    r.os_version_3 = "8/12/93";
    r.running_process = "Server 01";
    // Each byte holds its own index, so a byte printed out of place shows up in the output.
    for (std::size_t i = 0; i < r.stack_bytes.size(); ++i)
        r.stack_bytes[i] = static_cast<std::uint8_t>(i);
    r.exception_number = 13;
    r.info_flags = 2;
    r.error_code = 0;
    r.edi = 1;
    r.esi = -1;
    r.ebp = 123456;
    r.esp = 0x7FFFFFFF;
    r.ebx = 5;
    r.edx = 6;
    r.ecx = 7;
    r.eax = 8;
    r.eip = 0x00123456;
    r.eflags = 582;
    // The count must be taken before the next line moves screens away.
    r.screen_count = static_cast<std::int32_t>(screens.size());
    e.screen_names = std::move(screens);
    return e;
}

// Lays entries out back to back, each record followed directly by its own screens: two entries
// with one and zero screens give record, screen, record. An empty list gives an empty file.
inline std::string history_bytes(const std::vector<Entry>& entries) {
    std::string bytes;
    for (const Entry& e : entries) {
        auto rec = history::encode_record(e.record);
        bytes.append(reinterpret_cast<const char*>(rec.bytes().data()), rec.bytes().size());
        for (const std::string& name : e.screen_names) {
            history::SavedScreen s;
            s.screen_name = name;
            s.screen_image.fill(0x07);
            auto sb = history::encode_screen(s);
            bytes.append(reinterpret_cast<const char*>(sb.data()), sb.size());
        }
    }
    return bytes;
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// a read that follows sees all the bytes.
inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that can't be opened reads as an empty string, which is why expect_golden checks that the
// path exists first.
inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The rows the history browser lists for a history file, in file order.
inline std::vector<history::EntryRow> listed_rows(const fs::path& path) {
    std::vector<history::EntryRow> rows;
    auto reader = history::HistoryReader::open_file(path);
    if (!reader) return rows;
    // The callback ignores its arguments and takes the row from the reader itself, so each row is
    // collected while the reader stands on that entry.
    reader.value.list_entries([&](std::int64_t, const history::RecordBytes&) {
        rows.push_back(reader.value.current_row());
        return true;
    });
    return rows;
}

// Peak 8:00 to 17:00, Monday to Friday, on-site 30 minutes, off-site 12 hours.
inline siteconfig::SiteConfig make_site() {
    siteconfig::SiteConfig site;
    site.set_company_name("Acme Widgets");
    site.set_administrator_name("Pat Smith");
    // The bounds are off the hour, so 8:15 falls before the peak and 17:10 still within it.
    site.set_peak_start({8, 30, 0});
    site.set_peak_end({17, 15, 0});
    for (int d = siteconfig::monday; d <= siteconfig::friday; ++d) site.set_peak_day(d, 1);
    site.set_onsite_response_minutes(30);
    site.set_offsite_response_hours(12);
    return site;
}

inline CostCategories make_categories() {
    return CostCategories::success({costs::CostCategory("Lost Sales", 100.0f, 40.0f),
                                    costs::CostCategory("Staff Idle Time", 20.0f, 5.0f)});
}

// A history file in a scratch directory and a writer request over it.
class ReportFixture {
  public:
    explicit ReportFixture(const std::vector<Entry>& entries) : site_(make_site()) {
        write_file(history_path(), history_bytes(entries));
    }
    fs::path history_path() const { return dir_ / "ABEND.HST"; }
    siteconfig::SiteConfig& site() { return site_; }

    // The request points at site_, so it must not outlive the fixture, and changes made through
    // site() after this call still reach it. The indexes are held in the fixture too; a later call
    // replaces them.
    ReportRequest request(ReportOption option, std::vector<std::int64_t> indexes,
                          CostCategories categories = make_categories()) {
        indexes_ = std::move(indexes);
        ReportRequest r;
        r.entry_indexes = indexes_;
        r.option = option;
        r.site = &site_;
        r.categories = std::move(categories);
        r.history_path = history_path().string();
        r.clock = [] { return fixed_now; };
        return r;
    }

    // Writes the report into memory.
    std::string run(const ReportRequest& r, ReportOutcome* outcome = nullptr) {
        // A fresh page state for each run, so nothing carries over from one report to the next.
        ReportPageState state;
        StringSink out;
        ReportOutcome o = write_report(r, state, out);
        if (outcome) *outcome = o;
        return out.bytes();
    }

  private:
    vigilor::testing::TempDir dir_;
    siteconfig::SiteConfig site_;
    std::vector<std::int64_t> indexes_;
};

inline fs::path golden_path(const std::string& name) {
    const char* data = std::getenv("VIGILOR_TEST_DATA");
    return fs::path(data ? data : "tests/data") / "reports" / (name + ".txt");
}

inline void expect_golden(const std::string& name, const std::string& actual) {
    fs::path path = golden_path(name);
    // Being set is enough, whatever the value: even 0 rewrites the file and skips the comparison.
    if (std::getenv("VIGILOR_UPDATE_GOLDEN")) {
        write_file(path, actual);
        return;
    }
    ASSERT_TRUE(fs::exists(path)) << path << " is missing; run with VIGILOR_UPDATE_GOLDEN=1";
    std::string expected = read_file(path);
    if (expected == actual) return;
    // Counts the leading bytes that agree: "abc" against "abd" stops at 2. If one text is the
    // start of the other, this is the shorter length, and substr then gives an empty string for
    // that side.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    ADD_FAILURE() << name << ": first difference at byte " << at
                  << "\nexpected: " << ::testing::PrintToString(expected.substr(at, 60))
                  << "\nactual:   " << ::testing::PrintToString(actual.substr(at, 60));
}

}  // namespace vigilor::reports::testing
