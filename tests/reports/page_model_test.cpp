// The page model: the header box, the accounting's three cases, footers, ejects and centring.
#include "reports/page_model.h"

#include <gtest/gtest.h>

#include <string>

namespace vigilor::reports {
namespace {

// The page writes into the sink and updates the state, so both are declared before it and exist
// when it is constructed.
struct PageFixture : ::testing::Test {
    StringSink out;
    ReportPageState state;
    ReportPage page{out, state, "Acme - Pat", "(C) Maker"};

    PageFixture() {
        state.report_date_stamp = "Wed December 21 1994  14:05:09PM";
        page.set_server_name("FS1");
    }
    // The empty lines an eject is expected to pad a page with.
    std::string lines(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "\r\n";
        return s;
    }
};

// Both texts are centred on 80 columns: 10 characters leave 70, hence 35 spaces, and 9 leave 71,
// whose half is rounded down to 35. The form feed that ends the page has a line end of its own.
std::string footer() {
    return std::string(35, ' ') + "Acme - Pat\r\n" + std::string(35, ' ') + "(C) Maker\r\n\f\r\n";
}

// Builds the expected five-line box. The caller passes the title line complete, with borders and
// line end, so that each test spells out its own centring.
std::string header(const std::string& title_line, std::int64_t page_number) {
    std::string h = "\xD5" + std::string(75, '\xCD') + "\xB8\r\n";
    h += title_line;
    h += "\xB3" + std::string(30, ' ') + "File Server FS1" + std::string(30, ' ') + "\xB3\r\n";
    std::string stamp = "Wed December 21 1994  14:05:09PM";
    stamp.resize(63, ' ');
    std::string number = std::to_string(page_number);
    // Pads the number to three places, which keeps the line at 77: 2 + 63 + 7 + 3 + 2. A longer
    // number would be cut here, so the test of wide numbers searches for its text instead.
    number.resize(3, ' ');
    h += "\xB3 " + stamp + "Page : " + number + " \xB3\r\n";
    h += "\xD4" + std::string(75, '\xCD') + "\xBE\r\n";
    return h;
}

TEST_F(PageFixture, HeaderBoxIs77WideWithTheOddSpaceOnTheLeft) {
    write_page_header(page, "ABC");
    // The box is 75 wide inside; three characters leave 72, or 36 on each side.
    std::string title = "\xB3" + std::string(36, ' ') + "ABC" + std::string(36, ' ') + "\xB3\r\n";
    EXPECT_EQ(out.bytes(), header(title, 1));
    // The state holds the number of the next header, so writing page 1 leaves 2.
    EXPECT_EQ(state.page_number, 2);
    std::size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        std::size_t end = out.bytes().find("\r\n", start);
        EXPECT_EQ(end - start, 77u) << "line " << i;
        start = end + 2;
    }
}

// One space is left of the 75, and it goes to the left.
TEST_F(PageFixture, TitleOf74CharactersHasOneSpaceOnTheLeftAndNoneOnTheRight) {
    std::string title(74, 'T');
    write_page_header(page, title);
    EXPECT_NE(out.bytes().find("\xB3 " + title + "\xB3\r\n"), std::string::npos);
}

// 40000 is beyond a signed 16-bit count, and five digits are printed whole rather than cut to the
// three places.
TEST_F(PageFixture, WidePageNumbersKeepCounting) {
    state.page_number = 40000;
    write_page_header(page, "X");
    EXPECT_NE(out.bytes().find("Page : 40000 \xB3"), std::string::npos);
    EXPECT_EQ(state.page_number, 40001);
}

// A call on a fresh state writes the header and counts its 5 lines before adding its own. Fullness
// is judged on the count before the addition, so 54 + 3 is accepted and the following call finds
// 57 and ends the page.
TEST_F(PageFixture, AccountingWritesHeaderThenCountsThenEndsAFullPage) {
    count_report_lines(page, 0, "T");
    EXPECT_EQ(state.lines_on_page, 5);
    std::size_t after_header = out.bytes().size();
    count_report_lines(page, 49, "T");
    EXPECT_EQ(state.lines_on_page, 54);
    count_report_lines(page, 3, "T");  // below 55: still counted
    EXPECT_EQ(state.lines_on_page, 57);
    EXPECT_EQ(out.bytes().size(), after_header);
    count_report_lines(page, 1, "T");  // full: the footer, the count is not added
    // At -1 no page is open, and the next group has to start with a header.
    EXPECT_EQ(state.lines_on_page, -1);
    EXPECT_EQ(out.bytes().substr(after_header), footer());
}

TEST_F(PageFixture, EjectPadsTo56LinesBeforeTheFooter) {
    count_report_lines(page, 0, "T");
    count_report_lines(page, 25, "T");
    ASSERT_EQ(state.lines_on_page, 30);
    std::size_t before = out.bytes().size();
    eject_report_page(page, "T");
    // 5 header lines and 25 counted ones make 30, which leaves 26 to reach 56.
    EXPECT_EQ(out.bytes().substr(before), lines(26) + footer());
    EXPECT_EQ(state.lines_on_page, -1);
}

// 5 + 49 + 8 is 62, already past 56, so there is nothing to pad.
TEST_F(PageFixture, EjectOfAnOverfullPageWritesOnlyTheFooter) {
    count_report_lines(page, 0, "T");
    count_report_lines(page, 49, "T");
    count_report_lines(page, 8, "T");  // 62: still below the accounting of the next group
    std::size_t before = out.bytes().size();
    eject_report_page(page, "T");
    EXPECT_EQ(out.bytes().substr(before), footer());
}

TEST_F(PageFixture, GroupAfterAFooterOpensTheNextPageWithItsHeader) {
    count_report_lines(page, 0, "T");
    count_report_lines(page, 50, "T");
    std::size_t before = out.bytes().size();
    count_report_lines(page, 1, "T");  // the page is full: its footer
    // The text is passed before the call that counts it, yet the new header must come out ahead of
    // it. The count then ends at 6: 5 header lines and the group's one.
    page.write("group\r\n");
    count_report_lines(page, 1, "T");
    std::string expected =
        footer() +
        header(std::string("\xB3") + std::string(37, ' ') + "T" + std::string(37, ' ') + "\xB3\r\n",
               2) +
        "group\r\n";
    EXPECT_EQ(out.bytes().substr(before), expected);
    // The group is counted on the page it stands on.
    EXPECT_EQ(state.lines_on_page, 6);
}

// The last count call has already ended the page and left -1. An eject that ignored this would
// print a page with nothing but a header or footer.
TEST_F(PageFixture, EjectRightAfterAFooterWritesNoEmptyPage) {
    count_report_lines(page, 0, "T");
    count_report_lines(page, 55, "T");
    count_report_lines(page, 1, "T");
    std::size_t before = out.bytes().size();
    eject_report_page(page, "T");
    EXPECT_EQ(out.bytes().size(), before);
    // The next section starts cleanly with its own header.
    count_report_lines(page, 0, "Next");
    EXPECT_NE(out.bytes().find("Next", before), std::string::npos);
    // Two headers were written, so the next number is 3.
    EXPECT_EQ(state.page_number, 3);
}

TEST_F(PageFixture, EjectEndsALineLeftOpen) {
    count_report_lines(page, 0, "T");
    // No line end follows this text, so the eject has to close the line before an empty line can
    // appear.
    page.write("0 Seconds.");
    eject_report_page(page, "T");
    EXPECT_NE(out.bytes().find("0 Seconds.\r\n\r\n"), std::string::npos);
}

// The line is 80 wide: two characters leave 78, hence 39 spaces, and three leave 77, hence 38. No
// spaces are added on the right.
TEST(PrintCentred, PadsWithTheFloorOfHalfTheRest) {
    const struct {
        std::string text;
        bool line_end;
        std::string expected;
    } cases[] = {
        {"ab", true, std::string(39, ' ') + "ab\r\n"},
        {"abc", false, std::string(38, ' ') + "abc"},
        {"", true, std::string(40, ' ') + "\r\n"},
        {std::string(80, 'x'), true, std::string(80, 'x') + "\r\n"},
        // Too long for the line: written whole, from column 0.
        {std::string(101, 'y'), false, std::string(101, 'y')},
    };
    for (const auto& c : cases) {
        StringSink out;
        print_centred(out, c.text, c.line_end);
        EXPECT_EQ(out.bytes(), c.expected) << c.text;
    }
}

TEST(StampReportDate, UsesTheLocalTimeOfTheClock) {
    ReportPageState state;
    // The value is 50709 seconds after midnight UTC on December 21, which is 14:05:09, so the
    // expected text holds where local time is UTC. The hour stays in 24-hour form beside the PM.
    stamp_report_date(state, 788018709);
    EXPECT_EQ(state.report_date_stamp, "Wed December 21 1994  14:05:09PM");
}

}  // namespace
}  // namespace vigilor::reports
