// Duration and date texts of the reports, as tables.
#include <gtest/gtest.h>

#include <climits>

#include "platform/local_time.h"
#include "reports/date_text.h"
#include "reports/duration_text.h"

namespace vigilor::reports {
namespace {

// The two forms differ at the end: print_duration closes the seconds with a period,
// format_duration with a space. Where no seconds part is printed, both end in the space after the
// minutes.
struct DurationCase {
    std::int32_t seconds;
    const char* printed;    // print_duration
    const char* formatted;  // format_duration
};

TEST(DurationText, ReadsDaysHoursMinutesSecondsAsTheComparisonsSay) {
    // Middle parts that are zero are left out, while a zero seconds part is printed: 3 * 12 * 3600
    // is 129600, more than 86400, so one day comes off and 43200 gives 12 hours and 0 seconds
    // without minutes. INT32_MAX is 24855 days and 11647 seconds, which make 3 hours, 14 minutes
    // and 7 seconds.
    const DurationCase cases[] = {
        {0, "0 Seconds.", "0 Seconds "},
        {59, "59 Seconds.", "59 Seconds "},
        {61, "1 Minutes 1 Seconds.", "1 Minutes 1 Seconds "},
        {120, "2 Minutes 0 Seconds.", "2 Minutes 0 Seconds "},
        // "More than": the exact unit falls to the next smaller one.
        {3600, "60 Minutes 0 Seconds.", "60 Minutes 0 Seconds "},
        {86400, "24 Hours 0 Seconds.", "24 Hours 0 Seconds "},
        {3725, "1 Hours 2 Minutes 5 Seconds.", "1 Hours 2 Minutes 5 Seconds "},
        {86400 + 3600 + 60 + 1, "1 Days 1 Hours 1 Minutes 1 Seconds.",
         "1 Days 1 Hours 1 Minutes 1 Seconds "},
        {3 * 12 * 3600, "1 Days 12 Hours 0 Seconds.", "1 Days 12 Hours 0 Seconds "},
        // A remainder of exactly 60 seconds is one more minute and no seconds part.
        {60, "1 Minutes ", "1 Minutes "},
        {3660, "1 Hours 1 Minutes ", "1 Hours 1 Minutes "},
        {86400 + 7200 + 60, "1 Days 2 Hours 1 Minutes ", "1 Days 2 Hours 1 Minutes "},
        // Negative downtimes are negative seconds only.
        {-5, "-5 Seconds.", "-5 Seconds "},
        {-100000, "-100000 Seconds.", "-100000 Seconds "},
        {INT32_MIN, "-2147483648 Seconds.", "-2147483648 Seconds "},
        {INT32_MAX, "24855 Days 3 Hours 14 Minutes 7 Seconds.",
         "24855 Days 3 Hours 14 Minutes 7 Seconds "},
    };
    for (const auto& c : cases) {
        StringSink out;
        print_duration(out, c.seconds);
        EXPECT_EQ(out.bytes(), c.printed) << c.seconds;
        EXPECT_EQ(format_duration(c.seconds), c.formatted) << c.seconds;
    }
}

// The function is part of the row, so one loop can compare different forms of the same time.
struct DateCase {
    std::int32_t time;
    std::string (*text)(std::int32_t);
    const char* expected;
};

TEST(DateText, FormsInTheCLocaleWithTheirEdits) {
    // The texts hold where local time is UTC: time 0 reads as midnight. short_stamp_text puts AM
    // or PM behind a 24-hour clock, giving 14:05:09PM, and calendar_text pads the day to 01 where
    // day_text prints 1.
    const DateCase cases[] = {
        // 1994-03-02 20:05:03: blanked hour zero, lower-case pm.
        {762638703, long_date_text, "Wednesday  March 02, 1994   8:05:03 pm"},
        {762638703, long_date_text_unedited, "Wednesday  March 02, 1994  08:05:03 PM"},
        // 09:00:00, 00:30:00 and 10:15:00 of 1994-05-01.
        {767782800, long_date_text, "Sunday  May 01, 1994   9:00:00 am"},
        {767782800 - 8 * 3600 - 1800, long_date_text, "Sunday  May 01, 1994  12:30:00 am"},
        {767782800 + 4500, long_date_text, "Sunday  May 01, 1994  10:15:00 am"},
        {788018709, short_stamp_text, "Wed December 21 1994  14:05:09PM"},
        {788018709 - 14 * 3600, short_stamp_text, "Wed December 21 1994  00:05:09AM"},
        {786290709, calendar_text, "Thu Dec 01 14:05:09 1994"},
        {786290709, day_text, "Thu Dec 1, 1994"},
        {788018709, day_text, "Wed Dec 21, 1994"},
        {0, long_date_text_unedited, "Thursday  January 01, 1970  12:00:00 AM"},
        {0, calendar_text, "Thu Jan 01 00:00:00 1970"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text(c.time), c.expected) << c.time;
}

// The report's own date formatter against strftime, over the whole 32-bit calendar: every
// weekday, month, hour and both halves of the day, before and after 1970.
TEST(DateText, HandWrittenFormsMatchStrftime) {
    // The counter has 64 bits because the last step passes INT32_MAX. A step is a week and
    // 3:17:13, or 616633 seconds, so the hour moves each time and the weekday about every seventh
    // time, over some 7000 times in all.
    for (std::int64_t t = INT32_MIN; t <= INT32_MAX; t += 7 * 86400 + 3 * 3600 + 17 * 60 + 13) {
        const auto time = static_cast<std::int32_t>(t);
        std::string edited = platform::format_local_time(time, "%A  %B %d, %Y  %I:%M:%S %p");
        // The time and its AM or PM take 11 characters, so this is the tens digit of the hour:
        // 08:05:03 loses its zero, 12:05:03 stays as it is.
        if (edited[edited.size() - 11] == '0') edited[edited.size() - 11] = ' ';
        edited[edited.size() - 2] = static_cast<char>(edited[edited.size() - 2] + ('a' - 'A'));
        edited[edited.size() - 1] = static_cast<char>(edited[edited.size() - 1] + ('a' - 'A'));
        // ASSERT ends the test at the first difference; a wrong format would otherwise report
        // thousands.
        ASSERT_EQ(long_date_text(time), edited) << time;
        ASSERT_EQ(long_date_text_unedited(time),
                  platform::format_local_time(time, "%A  %B %d, %Y  %I:%M:%S %p"))
            << time;
        ASSERT_EQ(short_stamp_text(time),
                  platform::format_local_time(time, "%a %B %d %Y  %H:%M:%S%p"))
            << time;
    }
}

}  // namespace
}  // namespace vigilor::reports
