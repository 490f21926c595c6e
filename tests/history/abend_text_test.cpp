/*
 * Checks the texts made from an ABEND record: the one-line row of a list, the halt message and the
 * listing of registers. The row tests compare fixed strings first, then hold the rows made through
 * a RowDays cache against strftime, and last check which texts a row's time and bar may hold. The
 * message and register tests compare against fixed strings, at the limits of the numbers and field
 * widths too. Time zone is state of the whole process: two row tests change TZ and must set it
 * back to UTC, since the expected times elsewhere are UTC.
 */
#include "history/abend_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <ctime>

#include "platform/cp437_fold.h"
#include "tests/history/history_fixture.h"

namespace vigilor::history {
namespace {

using testing::make_record;

// 20:05:03 UTC on 2 March 1994 (the tests run with TZ=UTC).
constexpr std::int32_t march_2_1994_2005 = 762638703;
// The same day's midnight, 72303 seconds (20 h 5 min 3 s) before the time above; cases add hours
// and minutes to it.
constexpr std::int32_t march_2_1994_midnight = 762566400;

// Splits at each newline and keeps what follows the last one, so "a\nb\n" gives "a", "b" and an
// empty string, and an empty text gives one empty line. The result is never empty.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    out.push_back(text.substr(start));
    return out;
}

TEST(RowText, TimeBarAndReasonCutTo72) {
    struct Case {
        std::int32_t time;
        std::string reason, expected;
    };
    // The time takes 29 characters and the spaced bar 3, so 40 of these 79 letters fit into a row
    // of 72.
    const std::string r79(79, 'r');
    const Case cases[] = {
        {march_2_1994_2005, "R", "Wed Mar 02, 1994  08:05:03 PM \xB3 R"},
        {march_2_1994_midnight + 30 * 60, "", "Wed Mar 02, 1994  12:30:00 AM \xB3 "},
        {march_2_1994_2005, r79, "Wed Mar 02, 1994  08:05:03 PM \xB3 " + std::string(40, 'r')},
        {0, "x", "Thu Jan 01, 1970  12:00:00 AM \xB3 x"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_row_text(c.time, c.reason), c.expected);
    EXPECT_EQ(format_row_text(march_2_1994_2005, r79).size(), 72u);

    // The overload that takes an encoded record must find the time and the reason in its bytes and
    // make the same row.
    AbendRecord r = make_record("From bytes");
    EXPECT_EQ(format_row_text(encode_record(r)), "Wed Mar 02, 1994  08:05:03 PM \xB3 From bytes");
}

// The rows a list makes through the day cache against the row of strftime in the C locale, in
// zones with and without summer time: every hour of the day (12 AM and 12 PM included), every
// weekday and month of two years, each second around a change of summer time, the clock's
// extremes, and reasons empty, short and past the cut. The row is appended to what `out` holds.
TEST(RowText, MadeByHandAsStrftimeMakesIt) {
    const std::string long_reason(79, 'r');
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        // Held in 64 bits so that adding steps and offsets cannot overflow; each value is narrowed
        // to the record's 32 bits when used.
        std::vector<std::int64_t> times = {INT32_MIN, -1, 0, INT32_MAX};
        // A step is two hours and 11 seconds, so minutes and seconds drift, and after some 327
        // steps (27 days) the odd hours come up as well.
        for (std::int64_t t = 788918400; t < 851990400; t += 7211) times.push_back(t);
        // Europe's change to summer time on 31 March 1996 (01:00 UTC) and back on 27 October.
        for (std::int64_t change : {828234000, 846378000})
            for (std::int64_t d = -5400; d < 5400; d += 17) times.push_back(change + d);
        // A new cache for each zone, made after tzset, so that no day worked out under one zone
        // serves the next.
        RowDays days;
        // Counts every mismatch but reports only the first four, as the count rises before it is
        // compared; the check after the loop fails for the rest.
        std::size_t wrong = 0;
        for (std::int64_t t : times) {
            const auto time = static_cast<std::int32_t>(t);
            for (const std::string& reason : {std::string(), std::string("R"), long_reason}) {
                // The x stands for text already in the output: appending must leave it alone and
                // not count it towards the row's limit, hence the 1 added to the limit below.
                std::string want = "x";
                want += platform::format_local_time(time, "%a %b %d, %Y  %I:%M:%S %p");
                want.resize(std::max<std::size_t>(want.size(), 26), ' ');
                want += " \xB3 ";
                want += reason;
                want.resize(std::min<std::size_t>(want.size(), 1 + row_text_limit));
                std::string made = "x";
                append_row_text(made, time, reason, days);
                if (made != want && ++wrong < 5) ADD_FAILURE() << zone << " " << t << ": " << made;
                if (format_row_text(time, reason) != want.substr(1) && ++wrong < 5)
                    ADD_FAILURE() << zone << " " << t << " one-off";
            }
            // A row's start alone, and its date, from the same cache: what the list's type-ahead
            // and find make.
            const std::string row = format_row_text(time, long_reason);
            // The start may come out longer than asked, but never shorter, and must agree with the
            // full row. Lengths 17 and 20 lie on either side of the date's 18 characters.
            for (const std::size_t head : {std::size_t{1}, std::size_t{17}, std::size_t{20}}) {
                std::string start;
                append_row_text(start, time, long_reason, days, head);
                if ((start.size() < head || row.compare(0, start.size(), start) != 0) &&
                    ++wrong < 5)
                    ADD_FAILURE() << zone << " " << t << " head " << head << ": " << start;
            }
            // The 18 characters include the two spaces after the year: "Wed Mar 02, 1994  ".
            const std::string_view date = days.date(time);
            if ((date.size() != 18 || row.compare(0, date.size(), date) != 0) && ++wrong < 5)
                ADD_FAILURE() << zone << " " << t << " date " << date;
        }
        EXPECT_EQ(wrong, 0u) << zone;
    }
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

// Every text that starts in a row's time or bar, of any length, is one such a row may hold at the
// column where it starts; texts whose bytes no time's row has at those columns are not.
TEST(RowText, WhatTheTimeOfARowMayHold) {
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    RowDays days;
    std::size_t wrong = 0;
    // Steps of 90 days, 29 minutes and 37 seconds give 552 rows over nearly the whole 32-bit
    // range, at changing dates and times of day.
    for (std::int64_t t = INT32_MIN; t < INT32_MAX - 7777777; t += 7777777) {
        std::string row;
        append_row_text(row, static_cast<std::int32_t>(t), "Page Fault", days);
        // The bar stands at index 30, so this is 32, the column where the reason begins.
        const std::size_t head = row.find('\xB3') + 2;
        // Bit s of the mask says that the text may start in column s. Texts of up to 12 bytes from
        // the last columns run on into the reason, which must not rule them out.
        for (std::size_t start = 0; start < head; ++start)
            for (std::size_t n = 1; start + n <= row.size() && n <= 12; ++n)
                if (((row_head_starts(platform::fold_cp437(row.substr(start, n))) >> start) & 1) ==
                        0 &&
                    ++wrong < 5)
                    ADD_FAILURE() << row.substr(start, n) << " at " << start;
    }
    EXPECT_EQ(wrong, 0u);
    // "page" and "limit" could stand in a reason, but the question is only whether a text can
    // start in the time or bar. "sun  " fails because one space follows the weekday, not two.
    for (const char* text : {"zebra", "limit", "page", "7 m", "\xB3x", "sun  ", "x m"})
        EXPECT_FALSE(row_head_may_hold(platform::fold_cp437(text))) << text;
    // A yes means that the bytes fit the columns, not that such a time exists: 2039 lies past the
    // last 32-bit year, and second 60 passes too.
    for (const char* text : {"", "2039", " 7", "sat jan 01", "12:59:60 pm \xB3 x"})
        EXPECT_TRUE(row_head_may_hold(platform::fold_cp437(text))) << text;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

TEST(AbendMessage, WholeTextOfOneEntry) {
    // The reason already ends in "Processor Exception", and the note is still added after it: the
    // exception number decides, not the text.
    AbendRecord r = make_record("Page Fault Processor Exception");
    r.exception_number = 14;
    r.error_code = 2;
    // The stack's 80 bytes stand 15 on the first line, 16 on each of the next four and one on the
    // last, each followed by a space.
    const std::string expected =
        "System halted Wednesday  March 02, 1994   8:05:03 pm\n"
        "Abend: Page Fault Processor Exception Processor Exception (Error code 00000002)\n"
        "       OS Version: Novell NetWare v3.12 (250 user) 8/12/93\n"
        "       Running Process: Server 01 Process\n"
        "       Stack: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E \n"
        "              0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E \n"
        "              1F 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E \n"
        "              2F 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E \n"
        "              3F 40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E \n"
        "              4F \n"
        "Press \"Y\" to copy diagnostic image to diskette.  Otherwise\n"
        "Power off and back on to restart.\n";
    EXPECT_EQ(format_abend_message(r), expected);
}

TEST(AbendMessage, HaltLineAndExceptionNote) {
    struct Case {
        std::int32_t time, exception_number, error_code;
        std::string line1, line2;
    };
    // The note goes with numbers below 32, negative ones included. The error code is signed
    // decimal, zero-filled to eight characters with the sign counted, so -1 gives -0000001, while
    // the 11 characters of the lowest value stay uncut.
    const Case cases[] = {
        {march_2_1994_2005, 13, 0, "System halted Wednesday  March 02, 1994   8:05:03 pm",
         "Abend: R Processor Exception (Error code 00000000)"},
        {march_2_1994_2005, 14, 2, "System halted Wednesday  March 02, 1994   8:05:03 pm",
         "Abend: R Processor Exception (Error code 00000002)"},
        {march_2_1994_midnight + 10 * 3600 + 15 * 60, 32, -1,
         "System halted Wednesday  March 02, 1994  10:15:00 am", "Abend: R (Error code -0000001)"},
        {march_2_1994_midnight + 30 * 60, 31, 0,
         "System halted Wednesday  March 02, 1994  12:30:00 am",
         "Abend: R Processor Exception (Error code 00000000)"},
        {march_2_1994_midnight + 9 * 3600, -7, 0,
         "System halted Wednesday  March 02, 1994   9:00:00 am",
         "Abend: R Processor Exception (Error code 00000000)"},
        {march_2_1994_midnight + 9 * 3600, INT32_MAX, INT32_MIN,
         "System halted Wednesday  March 02, 1994   9:00:00 am",
         "Abend: R (Error code -2147483648)"},
    };
    for (const auto& c : cases) {
        AbendRecord r = make_record("R", 0, c.time);
        r.exception_number = c.exception_number;
        r.error_code = c.error_code;
        auto lines = lines_of(format_abend_message(r));
        // Stops here if lines are lacking, as the indexing below would read past the end.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.line1);
        EXPECT_EQ(lines[1], c.line2);
    }
}

TEST(AbendMessage, FullWidthFieldsStayInTheirLines) {
    AbendRecord r = make_record(std::string(80, 'R'));
    r.running_process = std::string(258, 'P');
    r.os_version_3 = std::string(50, '3');
    auto lines = lines_of(format_abend_message(r));
    // "Abend: " is 7 characters, so 87 covers the label and all 80 of the reason; what follows is
    // left open.
    EXPECT_EQ(lines[1].substr(0, 87), "Abend: " + std::string(80, 'R'));
    EXPECT_EQ(lines[3], "       Running Process: " + std::string(258, 'P') + " Process");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 50), std::string(50, '3'));
}

TEST(RegisterRows, ThirteenRowsInDisplayOrderWithSignedValues) {
    AbendRecord r;
    r.exception_number = 14;
    r.error_code = 2;
    r.info_flags = 3;
    r.edi = -1;
    r.esi = INT32_MIN;
    r.ebp = INT32_MAX;
    r.esp = 4;
    r.ebx = 5;
    r.edx = 6;
    r.ecx = 7;
    r.eax = 8;
    r.eip = 123456789;
    r.eflags = 0x246;
    // Values are decimal, not hexadecimal: 0x246 shows as 00000582. Each field holds a different
    // number, so two rows swapped would show.
    const std::vector<std::string> expected = {
        "Exception Number     00000014",    "Error Code           00000002",
        "Info Flags           00000003",    "EDI                  -0000001",
        "ESI                  -2147483648", "EBP                  2147483647",
        "ESP                  00000004",    "EBX                  00000005",
        "EDX                  00000006",    "ECX                  00000007",
        "EAX                  00000008",    "EIP                  123456789",
        "EFLAGS               00000582",
    };
    EXPECT_EQ(format_register_rows(r), expected);
    EXPECT_EQ(format_register_value(-1), "-0000001");
    EXPECT_EQ(format_register_value(-12), "-0000012");
}

}  // namespace
}  // namespace vigilor::history
