// Whole reports through the writer, byte for byte against the golden files under
// tests/data/reports/ (reviewed by eye when made), and the choices the golden files show:
// every page opens with its header, sections are numbered from 1, unreachable entries are
// skipped, and the forward walk gives the bytes of a walk from the start for every entry.
#include "reports/report_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "reports/technical_listing.h"
#include "tests/reports/report_fixture.h"

namespace vigilor::reports {
namespace {

using testing::Entry;
using testing::expect_golden;
using testing::make_entry;
using testing::ReportFixture;

// 787968000 is 9120 days of 86400 seconds after 1970-01-01, a Thursday; 9120 leaves 6 when divided
// by 7, which makes the day a Wednesday. The tests add hours to it to place an ABEND inside or
// outside business hours.
constexpr std::int32_t wednesday = 787968000;  // 1994-12-21 00:00 UTC
// Three days on is a weekend day, so entries dated here fall into the non-peak cost section while
// a Wednesday at 10:00 falls into the peak one.
constexpr std::int32_t saturday = wednesday + 3 * 86400;

// Gives the numbers in the order the headers appear, as strings. A number that falls back to 1 in
// the list therefore shows where a new section began.
std::vector<std::string> page_numbers(const std::string& report) {
    std::vector<std::string> numbers;
    std::regex number("Page : ([0-9]+)");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), number);
         it != std::sregex_iterator(); ++it)
        numbers.push_back((*it)[1]);
    return numbers;
}

// Every page of the report starts with the header's top rule, and every page ends with a form
// feed, so no page is empty or headless.
void expect_every_page_headed(const std::string& report) {
    // Walks page by page, with start at the first byte of a page. An empty report passes without a
    // check, and bytes left after the last form feed fail, because they form a page that has no
    // end.
    std::size_t start = 0;
    while (start < report.size()) {
        EXPECT_EQ(report.compare(start, 1, "\xD5"), 0) << "page at byte " << start;
        std::size_t ff = report.find("\f\r\n", start);
        // A fatal check is needed here: going on with npos would wrap start around to a small
        // offset and walk the report again. It leaves this helper only, so the calling test still
        // goes on to its golden file.
        ASSERT_NE(ff, std::string::npos) << "page at byte " << start << " has no form feed";
        start = ff + 3;
    }
}

// One Wednesday morning ABEND of 3725 seconds, worked through by hand. The amounts fit 100 and 20
// an hour: 3725 / 3600 hours give 103.47 and 20.69, and the estimate's 30 minutes give 50.00 and
// 10.00.
TEST(ReportWriter, CostWorkedExample) {
    ReportFixture f({make_entry(wednesday + 10 * 3600, 3725)});
    std::string report = f.run(f.request(ReportOption::cost_only, {0}));
    // The total is rounded after adding: 120 * 3725 / 3600 is 124.1667, printed as 124.17,
    // although the two printed parts add up to 124.16. Each amount is right-aligned in 12 columns
    // after the dollar sign, so 103.47 has six spaces before it.
    for (const char* amount : {"103.47", "20.69", "124.17", "50.00", "10.00", "60.00"})
        EXPECT_NE(
            report.find(std::string("$") + std::string(12 - std::strlen(amount), ' ') + amount),
            std::string::npos)
            << amount;
    // Savings are the estimate less the actual cost, 60.00 - 124.17 = -64.17. A negative result
    // keeps its minus sign inside the 12 columns, next to the digits.
    EXPECT_NE(report.find(" Estimated Peak Downtime Savings" + std::string(29, ' ') + "   $" +
                          std::string(6, ' ') + "-64.17\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("  -$      124.17\r\n"), std::string::npos);
    EXPECT_NE(report.find("1 Hours 2 Minutes 5 Seconds \r\n"), std::string::npos);
    EXPECT_NE(report.find("30 Minutes 0 Seconds \r\n"), std::string::npos);
    // The only entry lies in peak time, and a cost section without entries is left out instead of
    // being printed with zeros.
    EXPECT_EQ(report.find("Non-Peak Downtime Cost Analysis"), std::string::npos);
    expect_every_page_headed(report);
    expect_golden("cost_worked_example", report);
}

TEST(ReportWriter, TechnicalOnlyListsEachAbendOnItsOwnPages) {
    ReportFixture f({make_entry(wednesday + 10 * 3600, 3725, {"A", "B", "C"}),
                     make_entry(saturday + 3 * 3600, 0)});
    std::string report = f.run(f.request(ReportOption::technical_only, {0, 1}));
    EXPECT_NE(report.find("====> Active Screens At Time Of ABEND <====\r\nA\r\nB\r\nC\r\n\r\n\r\n"),
              std::string::npos);
    // The dump prints 16 bytes a row, and each following row is indented by 14 spaces to stand
    // under the first byte.
    EXPECT_NE(report.find("       Stack: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n"
                          "              10 "),
              std::string::npos);
    // The last row ends at 4F, so the stack is 80 bytes, five full rows. The line break and indent
    // follow a full row even when no byte is left, which gives the line of 14 spaces before the
    // prompt.
    EXPECT_NE(report.find("40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F \r\n              "
                          "\r\nPress \"Y\""),
              std::string::npos);
    EXPECT_NE(report.find("ESI              : -0000001\r\n"), std::string::npos);
    EXPECT_NE(report.find("0 Seconds.\r\n"), std::string::npos);
    // Two entries take one page each, and the number runs on from the first to the second, since
    // both belong to the same section.
    EXPECT_EQ(page_numbers(report), (std::vector<std::string>{"1", "2"}));
    expect_every_page_headed(report);
    expect_golden("technical_only", report);
}

TEST(ReportWriter, TechnicalWithCostNumbersEverySectionFromOne) {
    Entry long_process = make_entry(saturday + 20 * 3600, 60);
    long_process.record.running_process = std::string(200, 'P');
    long_process.record.exception_number = 32;
    // The downtimes cover the units of the duration text: 3725 seconds is 1 hour 2 minutes 5
    // seconds, 90061 is 1 day 1 hour 1 minute 1 second, and the moved entry has exactly 60. The
    // 200-character process name is pinned by the golden file.
    ReportFixture f({make_entry(wednesday + 9 * 3600, 3725, {"System Console"}),
                     make_entry(wednesday + 11 * 3600, 86400 + 3600 + 61),
                     std::move(long_process)});
    std::string report = f.run(f.request(ReportOption::technical_with_cost, {0, 1, 2}));
    // The three entries fill technical pages 1 to 3; the four sections after them take a page each
    // and start again from 1.
    EXPECT_EQ(page_numbers(report), (std::vector<std::string>{"1", "2", "3", "1", "1", "1", "1"}));
    EXPECT_NE(report.find("Abend: General Protection Processor Exception (Error code"),
              std::string::npos);
    // 60 seconds print without a seconds part and with the plural kept. The cost text differs: its
    // 30 minutes are followed by 0 Seconds.
    EXPECT_NE(report.find("Total Downtime: 1 Minutes \r\n"), std::string::npos);
    expect_every_page_headed(report);
    expect_golden("technical_with_cost", report);
}

TEST(ReportWriter, LongSectionBreaksPagesWithAHeaderOnEach) {
    std::vector<std::string> screens;
    // Seventy names, one to a line, do not fit on one page, so the page has to break in the middle
    // of the list. Looking for the last name below shows that the list goes on to its end after
    // the breaks.
    for (int i = 0; i < 70; ++i) screens.push_back("Screen " + std::to_string(i));
    ReportFixture f({make_entry(wednesday + 10 * 3600, 100, screens)});
    std::string report = f.run(f.request(ReportOption::technical_only, {0}));
    EXPECT_EQ(page_numbers(report), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_NE(report.find("Screen 69\r\n"), std::string::npos);
    expect_every_page_headed(report);
    expect_golden("long_section", report);
}

TEST(ReportWriter, EntryBeyondTheEndIsSkipped) {
    ReportFixture f(
        {make_entry(wednesday + 10 * 3600, 100, {"A"}), make_entry(saturday, 200, {}, "LAST_FS")});
    ReportOutcome outcome;
    std::string report = f.run(f.request(ReportOption::technical_with_cost, {0, 7}), &outcome);
    EXPECT_TRUE(outcome.ok());
    // The count is of entries reported, not of entries in the file, which holds two, nor of the
    // two indexes asked for. The missing index 7 is no failure.
    EXPECT_EQ(outcome.reported_count, 1);
    EXPECT_NE(report.find(" Total Abends Logged                    : 1\r\n"), std::string::npos);
    // The walk to the missing entry read the file to its end: the overview names the server
    // of the record read last.
    EXPECT_NE(report.find(" File Server                            : LAST_FS\r\n"),
              std::string::npos);
    expect_every_page_headed(report);
    expect_golden("beyond_end", report);
}

TEST(ReportWriter, EmptyCostFileGivesZeroAmounts) {
    ReportFixture f({make_entry(wednesday + 10 * 3600, 3725), make_entry(saturday, 600)});
    // A cost file that was read and holds no categories is a success with an empty list, unlike
    // the failure with ENOENT used further down. The cost sections are still printed, one for the
    // Wednesday entry and one for the Saturday entry.
    std::string report =
        f.run(f.request(ReportOption::cost_only, {0, 1}, CostCategories::success({})));
    EXPECT_NE(report.find(" Actual Cost Of Peak Downtime" + std::string(32, ' ') + "   $" +
                          std::string(8, ' ') + "0.00\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("Non-Peak Downtime Cost Analysis"), std::string::npos);
    expect_golden("empty_cost_file", report);
}

TEST(ReportWriter, NoReachableEntries) {
    ReportFixture f({make_entry(wednesday, 5)});
    ReportOutcome outcome;
    // Without an entry the technical report has no page at all, not even a header, and the run
    // still succeeds.
    EXPECT_EQ(f.run(f.request(ReportOption::technical_only, {3}), &outcome), "");
    EXPECT_TRUE(outcome.ok());
    // A cost report always has its overview page, even for no entries: the count is 0 and the
    // dates show time 0, which is midnight on January 1, 1970.
    std::string report = f.run(f.request(ReportOption::cost_only, {3, 4}));
    EXPECT_NE(report.find(" Total Abends Logged                    : 0\r\n"), std::string::npos);
    EXPECT_NE(report.find("Thursday  January 01, 1970  12:00:00 AM"), std::string::npos);
    EXPECT_NE(report.find("0 Seconds \r\n"), std::string::npos);
    // This text is also the tail of the non-peak heading, so one search shows that both cost
    // sections are absent.
    EXPECT_EQ(report.find("Peak Downtime Cost Analysis"), std::string::npos);
    EXPECT_EQ(page_numbers(report), std::vector<std::string>{"1"});
    expect_golden("no_entries_cost_only", report);
}

TEST(ReportWriter, MissingCostFileEndsTheRunAfterTheEstimate) {
    ReportFixture f({make_entry(wednesday + 10 * 3600, 3725)});
    ReportOutcome outcome;
    std::string report =
        f.run(f.request(ReportOption::cost_only, {0}, CostCategories::failure(ENOENT)), &outcome);
    // The missing cost file comes to light only when the actual costs are due. What was written
    // before stays written: the report stops in the middle of a page, after the estimated
    // downtime, which needs no cost categories. For that reason the check for a form feed on every
    // page is not made here.
    EXPECT_EQ(outcome.failure, ReportFailure::cost_file);
    EXPECT_EQ(outcome.bytes_written, report.size());
    const std::string tail = std::string(25, ' ') + "30 Minutes 0 Seconds \r\n";
    // Must hold before the next line, where the subtraction would wrap around for a shorter report
    // and substr would throw.
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    EXPECT_NE(report.find("Peak Downtime Cost Analysis"), std::string::npos);
}

TEST(ReportWriter, MissingCostFileDoesNotMatterWithoutCostSections) {
    ReportFixture f({make_entry(wednesday, 5)});
    ReportOutcome outcome;
    // Index 9 does not exist, so no cost section is due and the failed cost file is never
    // reported.
    f.run(f.request(ReportOption::cost_only, {9}, CostCategories::failure(ENOENT)), &outcome);
    EXPECT_TRUE(outcome.ok());
}

TEST(ReportWriter, UnopenableHistoryFileFails) {
    ReportFixture f({});
    ReportRequest request = f.request(ReportOption::technical_only, {0});
    request.history_path += ".missing";
    ReportOutcome outcome;
    EXPECT_EQ(f.run(request, &outcome), "");
    EXPECT_EQ(outcome.failure, ReportFailure::history_open);
    EXPECT_EQ(outcome.error, ENOENT);
}

TEST(ReportWriter, WriteErrorIsAFailure) {
    ReportFixture f({make_entry(wednesday, 5)});
    vigilor::testing::TempDir dir;
    int fd = ::open((dir / "out.txt").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    platform::inject_failure(platform::FileOp::write, ENOSPC);
    ReportPageState state;
    FdSink out(fd);
    // The sink gathers bytes in a buffer, so the failing write may come as late as a flush. The
    // outcome returned by write_report has to carry the error in that case too.
    ReportOutcome outcome = write_report(f.request(ReportOption::technical_only, {0}), state, out);
    // The injected failure is set outside this test's objects, so it is cleared before anything
    // that could leave the test early.
    platform::clear_injected_failures();
    ::close(fd);
    EXPECT_EQ(outcome.failure, ReportFailure::write_error);
    EXPECT_EQ(outcome.error, ENOSPC);
}

// The sink's buffer is filled exactly, overrun, skipped by a piece larger than itself, and
// flushed in the middle: the file holds the pieces in order, each byte once.
TEST(ReportWriter, TheFileSinkDeliversEveryPieceInOrderWhateverItsSize) {
    constexpr std::size_t buffer = FdSink::buffer_limit;
    // The flush after the second piece meets a different state in each case: an exactly full
    // buffer after 1 and buffer - 1, five bytes past the end after buffer - 5 and 10, and seven
    // bytes after an empty piece. Cases of a single piece are never flushed by the test.
    const std::vector<std::vector<std::size_t>> cases = {
        {buffer},         {1, buffer - 1, 1},       {buffer - 5, 10, buffer + 7, 3},
        {3 * buffer + 1}, {7, 0, 2 * buffer, 0, 9},
    };
    for (const auto& pieces : cases) {
        vigilor::testing::TempDir dir;
        const auto path = dir / "out.txt";
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::string expected;
        {
            // Nothing flushes after the last piece. What the sink still holds has to reach the
            // file by the time it goes out of scope, and its block ends before the descriptor is
            // closed and the file is read.
            FdSink out(fd);
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                std::string piece(pieces[i], static_cast<char>('a' + i));
                // Each piece has its own letter and a capital at its end, so bytes lost, repeated
                // or swapped between pieces show up in the comparison. An empty piece has no last
                // byte to change.
                if (!piece.empty()) piece.back() = static_cast<char>('A' + i);
                out.write(piece);
                expected += piece;
                if (i == 1) {
                    EXPECT_EQ(out.flush(), 0);
                }
            }
            // Counts the bytes taken by the sink, including those that still wait in its buffer.
            EXPECT_EQ(out.bytes_written(), expected.size());
        }
        ::close(fd);
        std::ifstream in(path, std::ios::binary);
        const std::string got{std::istreambuf_iterator<char>(in), {}};
        // Comparing inside EXPECT_TRUE keeps a failure to the sizes; EXPECT_EQ would print strings
        // of several buffers' length.
        EXPECT_TRUE(got == expected) << "pieces " << ::testing::PrintToString(pieces) << ": "
                                     << got.size() << " bytes, " << expected.size() << " expected";
    }
}

TEST(ReportWriter, LeavesTheSharedBuffersAsThePassLeftThem) {
    ReportFixture f({make_entry(wednesday, 5, {}, "ONE"), make_entry(saturday, 5, {}, "TWO")});
    history::AbendRecord current;
    std::int64_t selected = -1;
    ReportPageState state;
    StringSink out;
    // Index 9 drives the walk to the end of the file, so the shared record ends up holding the
    // second entry although it was not asked for, and the selection holds the last index asked
    // for, found or not.
    write_report(f.request(ReportOption::technical_only, {0, 9}), state, out,
                 {&current, &selected});
    EXPECT_EQ(current.server_name, "TWO");
    EXPECT_EQ(selected, 9);
    // The same value the summary test sets by hand before it writes a section that must open with
    // a header.
    EXPECT_EQ(state.lines_on_page, -1);
}

// Entries of 2, 0 and 5 saved screens, a damaged count, and a final fragment.
std::string awkward_history() {
    std::string bytes = testing::history_bytes({
        make_entry(wednesday + 9 * 3600, 10, {"A1", "A2"}),
        make_entry(wednesday + 20 * 3600, 20),
        make_entry(saturday + 10 * 3600, 30, {"C1", "C2", "C3", "C4", "C5"}),
        make_entry(saturday + 11 * 3600, 40, {"D1"}),
    });
    // The first 300 bytes of one more record, placed at index 4. It counts as an entry: a walk
    // past the end finds five.
    Entry fragment = make_entry(saturday + 12 * 3600, 50, {}, "FRAGMENT");
    std::string tail = testing::history_bytes({fragment});
    return bytes + tail.substr(0, 300);
}

TEST(ReportWriter, ForwardWalkGivesTheBytesOfAWalkFromTheStart) {
    // Besides rising indexes there are a step back, a repeat, indexes past the end and a negative
    // one, where a walk that goes on from its last position could differ from one that starts
    // afresh.
    const std::vector<std::vector<std::int64_t>> index_sets = {
        {0, 1, 2, 3, 4}, {2}, {0, 2, 9}, {1, 3}, {3, 1}, {2, 2}, {4}, {9, 10}, {-1, 0},
    };
    for (ReportOption option : {ReportOption::technical_only, ReportOption::cost_only,
                                ReportOption::technical_with_cost}) {
        for (const auto& indexes : index_sets) {
            ReportFixture f({});
            testing::write_file(f.history_path(), awkward_history());
            ReportRequest forward = f.request(option, indexes);
            std::string a = f.run(forward);
            ReportRequest from_start = f.request(option, indexes);
            from_start.walk = WalkMode::from_start;
            std::string b = f.run(from_start);
            EXPECT_EQ(a, b) << "option " << static_cast<int>(option) << ", "
                            << ::testing::PrintToString(indexes);
            // Equal reports could both be wrong, so the sets that begin with entry 2 are also
            // checked for its five screens in order. The cost report lists no screens.
            if (option != ReportOption::cost_only && indexes.front() == 2) {
                EXPECT_NE(a.find("C1\r\nC2\r\nC3\r\nC4\r\nC5\r\n"), std::string::npos);
            }
        }
    }
}

// The console names its entries by their rows, the command line by a walk that takes entries as
// they come: both give the bytes of the walk to each index.
TEST(ReportWriter, RowsAndATakingWalkGiveTheBytesOfTheWalkToEachIndex) {
    // Strictly rising sets only: a walk that takes entries as they come meets each one once and in
    // file order, so it cannot give {3, 1} or {2, 2}.
    const std::vector<std::vector<std::int64_t>> index_sets = {
        {0, 1, 2, 3, 4}, {2}, {1, 3}, {4}, {0, 2, 9}, {9, 10}, {},
    };
    for (ReportOption option : {ReportOption::technical_only, ReportOption::cost_only,
                                ReportOption::technical_with_cost}) {
        for (const auto& indexes : index_sets) {
            SCOPED_TRACE(::testing::PrintToString(indexes) + " option " +
                         std::to_string(static_cast<int>(option)));
            ReportFixture f({});
            testing::write_file(f.history_path(), awkward_history());
            const std::string walked = f.run(f.request(option, indexes));

            ReportRequest taking = f.request(option, {});
            taking.take = [&](std::int64_t index, const history::RecordBytes&) {
                return std::find(indexes.begin(), indexes.end(), index) != indexes.end();
            };
            // The walk ends at this index. For the empty set, -1 ends it before the first entry.
            taking.last_index = indexes.empty() ? -1 : indexes.back();
            ReportOutcome outcome;
            EXPECT_EQ(f.run(taking, &outcome), walked);
            // The number of entries is known only when the walk runs into the end of the file. {0,
            // 2, 9} does and gives 5; {4} stops at the last entry without looking further and
            // leaves -1.
            EXPECT_EQ(outcome.entries_in_file, !indexes.empty() && indexes.back() > 4 ? 5 : -1);

            if (!indexes.empty() && indexes.back() > 4) continue;  // no row lists an entry 9
            const auto listed = testing::listed_rows(f.history_path());
            std::vector<history::EntryRow> rows;
            for (std::int64_t i : indexes) rows.push_back(listed.at(static_cast<std::size_t>(i)));
            ReportRequest by_rows = f.request(option, {});
            by_rows.entry_rows = rows;
            if (!rows.empty()) {
                EXPECT_EQ(f.run(by_rows, &outcome), walked);
            }
            // Runs for the empty set as well, where a list of no rows has to pass.
            EXPECT_TRUE(check_entry_rows(f.history_path().string(), rows).ok());
        }
    }
}

// A row whose record is no longer the one listed ends the run; the check before it says so
// without writing anything.
TEST(ReportWriter, ARowOfAnotherFileIsAChangedHistory) {
    ReportFixture f({make_entry(wednesday, 5, {"A"}), make_entry(saturday, 5)});
    const auto rows = testing::listed_rows(f.history_path());
    // The new file has the same length and the same first entry; just the second downtime goes
    // from 5 to 6. The first row alone therefore still passes, and both rows together do not.
    testing::write_file(f.history_path(), testing::history_bytes({make_entry(wednesday, 5, {"A"}),
                                                                  make_entry(saturday, 6)}));
    EXPECT_TRUE(check_entry_rows(f.history_path().string(), {rows.data(), 1}).ok());
    EXPECT_EQ(check_entry_rows(f.history_path().string(), rows).failure,
              ReportFailure::history_changed);
    ReportRequest request = f.request(ReportOption::technical_with_cost, {});
    request.entry_rows = rows;
    ReportOutcome outcome;
    // The returned report is not looked at, since the run may have written the unchanged first
    // entry before it met the changed one.
    f.run(request, &outcome);
    EXPECT_EQ(outcome.failure, ReportFailure::history_changed);
    EXPECT_EQ(check_entry_rows(f.history_path().string() + ".gone", rows).failure,
              ReportFailure::history_open);
}

// A failed read is not the end of the history: whichever read fails, the run fails with its
// errno, and a run without a failure gives the whole report.
TEST(ReportWriter, AFailedReadFailsTheReportWhicheverReadItIs) {
    ReportFixture f({});
    testing::write_file(f.history_path(), awkward_history());
    const auto listed = testing::listed_rows(f.history_path());
    for (ReportOption option : {ReportOption::technical_only, ReportOption::cost_only,
                                ReportOption::technical_with_cost}) {
        for (int how = 0; how < 3; ++how) {
            SCOPED_TRACE("option " + std::to_string(static_cast<int>(option)) + ", way " +
                         std::to_string(how));
            // The three ways name the same entries 0, 2 and 3: by index, by listed row, and by a
            // walk that takes everything but entry 1 up to index 3.
            ReportRequest request = f.request(option, how == 0 ? std::vector<std::int64_t>{0, 2, 3}
                                                               : std::vector<std::int64_t>{});
            const std::vector<history::EntryRow> rows = {listed[0], listed[2], listed[3]};
            if (how == 1) request.entry_rows = rows;
            if (how == 2) {
                request.take = [](std::int64_t index, const history::RecordBytes&) {
                    return index != 1;
                };
                request.last_index = 3;
            }
            const std::string whole = f.run(request);
            int failures = 0;
            // Lets one more read succeed in each round before the failure. The loop ends when a
            // run finishes before reaching the injected failure, so failures counts the reads of a
            // whole run. The limit of 100 stops a run that would never succeed.
            for (int after = 0;; ++after) {
                ASSERT_LT(after, 100);
                platform::inject_failure(platform::FileOp::read, EIO, after);
                ReportOutcome outcome;
                const std::string report = f.run(request, &outcome);
                platform::clear_injected_failures();
                if (outcome.ok()) {
                    EXPECT_EQ(report, whole) << after;
                    break;
                }
                ++failures;
                EXPECT_EQ(outcome.failure, ReportFailure::read_error) << after;
                EXPECT_EQ(outcome.error, EIO) << after;
            }
            // At least the first record (with A1 in the technical sections), A2 or the second
            // record, read before the walk knows the entries' size, and the read of the rest, in
            // a block or a record at a time as that size says.
            EXPECT_GE(failures, 3);
        }
    }
}

// The summary copies the itemized list a buffer at a time: lines longer than a piece, and lines
// across the buffer's ends, are copied whole and counted one line per piece of at most 127 bytes.
TEST(ReportWriter, SummaryCopiesTheItemizedListInPiecesWhateverItsLength) {
    std::string text;
    std::size_t pieces = 0;
    for (std::size_t i = 0; text.size() < 100000; ++i) {
        const std::size_t length = (i * 37) % 300;  // 0 to 299 bytes before the LF
        text += std::string(length, static_cast<char>('a' + i % 26)) + "\n";
        // Rounds up the line with its LF to pieces of 127 bytes: a length of 126 makes 127 bytes
        // and one piece, 127 makes 128 bytes and two, and 299 makes 300 bytes and three.
        pieces += (length + 1 + 126) / 127;
    }
    text += "no line end";
    pieces += 1;
    ItemizedList itemized;
    itemized.write(text);
    ReportPageState state;
    StringSink out;
    ReportPage page(out, state, "Company - Admin", "Banner");
    state.lines_on_page = -1;
    write_summary_section(itemized, page);

    // The body: the report without its headers and footers.
    std::string body, report = out.bytes();
    const std::string header_end = "\xBE\r\n", footer = "Banner\r\n\f\r\n";
    const std::string company_line = std::string(32, ' ') + "Company - Admin\r\n";
    std::size_t pages = 0;
    // Cuts one page per round: the body runs from the end of the header to the company line, which
    // is searched backwards from the banner and form feed that close the page. The next page
    // starts right after them.
    for (std::size_t at = 0; at < report.size(); ++pages) {
        const std::size_t from = report.find(header_end, at) + header_end.size();
        const std::size_t to = report.find(footer, from);
        ASSERT_NE(to, std::string::npos);
        const std::size_t company = report.rfind(company_line, to);
        body += report.substr(from, company - from);
        at = to + footer.size();
    }
    const std::string heading =
        std::string(30, ' ') + "Itemized Abend List\r\n" + std::string(77, '=') + "\r\n";
    ASSERT_EQ(body.substr(0, heading.size()), heading);
    body.erase(0, heading.size());
    // After the last piece the eject pads the page with empty lines.
    const auto differ = std::mismatch(text.begin(), text.end(), body.begin(), body.end());
    // Reaching the end of text means that the body begins with the whole list, byte for byte.
    ASSERT_EQ(differ.first, text.end()) << "first difference at " << differ.first - text.begin();
    EXPECT_EQ(body.find_first_not_of("\r\n", text.size()), std::string::npos);
    // The first page takes 49 pieces after its heading, every later one 51.
    EXPECT_EQ(pages, 1 + (pieces - 49 + 50) / 51);
}

TEST(ReportWriter, DamagedScreenCountListsOnlyTheScreensThere) {
    Entry e = make_entry(wednesday, 5, {"ONLY"});
    std::string bytes = testing::history_bytes({e});
    // The count is stored with its lowest byte first, so this is the highest one: a count of 1
    // becomes 0x7F000001, or 2130706433, still positive as a signed number. The listing has to end
    // with the file, not with the count.
    bytes[history::field::screen_count + 3] = 0x7F;  // about two thousand million screens
    ReportFixture f({});
    testing::write_file(f.history_path(), bytes);
    std::string report = f.run(f.request(ReportOption::technical_only, {0}));
    EXPECT_NE(report.find("ABEND <====\r\nONLY\r\n\r\n\r\n"), std::string::npos);
}

TEST(ReportWriter, CutOffScreensListWhatIsThere) {
    const std::string whole =
        testing::history_bytes({make_entry(wednesday, 5, {"FIRST", "SECOND", "THIRD"})});
    // The offset where the second saved screen starts, after the record and one whole screen. A
    // saved screen begins with its name, so three bytes more leave SEC, which is listed as it
    // stands, while a cut at the offset itself leaves no line for it.
    const std::size_t second = history::record_size + history::saved_screen_size;
    const struct {
        std::size_t size;
        const char* listed;
    } cases[] = {
        {second + 100, "FIRST\r\nSECOND\r\n\r\n\r\n"},  // inside the second image
        {second + 3, "FIRST\r\nSEC\r\n\r\n\r\n"},       // inside the second name
        {second, "FIRST\r\n\r\n\r\n"},
    };
    for (const auto& c : cases) {
        ReportFixture f({});
        testing::write_file(f.history_path(), whole.substr(0, c.size));
        std::string report = f.run(f.request(ReportOption::technical_only, {0}));
        EXPECT_NE(report.find(std::string("ABEND <====\r\n") + c.listed), std::string::npos)
            << c.size;
    }
}

// Registers print as "%08ld": eight columns with zeros, the sign among them, wider values whole.
TEST(ReportWriter, RegistersPrintInEightColumnsWithTheirSign) {
    const struct {
        std::int32_t value;
        const char* printed;
    } cases[] = {
        {0, "00000000"},          {7, "00000007"},           {-1, "-0000001"},
        {12345678, "12345678"},   {-1234567, "-1234567"},    {123456789, "123456789"},
        {-12345678, "-12345678"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
    };
    for (const auto& c : cases) {
        Entry e = make_entry(wednesday, 60);
        e.record.eax = c.value;
        ReportFixture f({e});
        std::string report = f.run(f.request(ReportOption::technical_only, {0}));
        // The label before the value and the line end after it pin the width on both sides, so one
        // zero or space too many fails.
        EXPECT_NE(report.find(std::string("EAX              : ") + c.printed + "\r\n"),
                  std::string::npos)
            << c.value;
    }
}

}  // namespace
}  // namespace vigilor::reports
