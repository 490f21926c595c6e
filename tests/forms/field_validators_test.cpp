// The typing rules of the number and time fields, checked on the validators alone.
#include <gtest/gtest.h>
#include <locale.h>

#include <optional>
#include <string>

#include "ui/field_number.h"
#include "ui/field_time.h"

namespace vigilor::ui {
namespace {

using platform::TimeOfDay;

// One text with its inclusive range; a value without content means that the text must be refused.
struct IntegerCase {
    std::string text;
    int min, max;
    std::optional<int> value;
};

TEST(IntegerField, ParsesOnlyValuesInRange) {
    const IntegerCase cases[] = {
        {"", -32768, 32767, 0},
        {"0", -32768, 32767, 0},
        {"32767", -32768, 32767, 32767},
        {"-32768", -32768, 32767, -32768},
        {"32768", -32768, 32767, {}},
        {"-32769", -32768, 32767, {}},
        {"99999", -32768, 32767, {}},
        {"-", -32768, 32767, {}},
        {"1-2", -32768, 32767, {}},
        {"12a", -32768, 32767, {}},
        {"5", 1, 4, {}},
        {"4", 1, 4, 4},
        {"", 1, 4, {}},                  // empty is 0, outside a narrower range
        {"70000", -100000, 100000, {}},  // a range wider than 16 bits still ends at 16 bits
        {"007", -32768, 32767, 7},
    };
    for (const auto& c : cases) {
        // Names the text and the range in any failure, since the loop gives each case the same
        // line.
        SCOPED_TRACE("text \"" + c.text + "\" range " + std::to_string(c.min) + ".." +
                     std::to_string(c.max));
        const auto value = parse_integer(c.text, c.min, c.max);
        // Stops before the dereference below: past this point both sides hold a value or neither
        // does.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_EQ(*value, *c.value);
        }
    }
}

// Checks text that may still be incomplete. A lone "-" is allowed here as the start of a number,
// while parse_integer refuses it as a final value.
TEST(IntegerField, PartialTextTakesSignFirstAndDigits) {
    EXPECT_TRUE(integer_text_allowed("-"));
    EXPECT_TRUE(integer_text_allowed("-12"));
    EXPECT_FALSE(integer_text_allowed("1-"));
    EXPECT_FALSE(integer_text_allowed("--1"));
    EXPECT_FALSE(integer_text_allowed("1.5"));
    EXPECT_FALSE(integer_text_allowed(" 1"));
}

TEST(FloatField, TwoDecimalsAtMost) {
    EXPECT_TRUE(float_text_allowed("12.34"));
    EXPECT_TRUE(float_text_allowed("-.5"));
    // The point may stand before its decimals are typed, and in "-.5" it needs no digit in front.
    EXPECT_TRUE(float_text_allowed("12."));
    EXPECT_FALSE(float_text_allowed("12.345"));
    EXPECT_FALSE(float_text_allowed("1.2.3"));
    // Exponents are refused although common number parsers would take them.
    EXPECT_FALSE(float_text_allowed("1e5"));
    EXPECT_FALSE(float_text_allowed("1-"));
}

TEST(FloatField, ParsesFiniteSinglePrecisionValues) {
    EXPECT_EQ(parse_float(""), 0.0F);
    EXPECT_EQ(parse_float("12.5"), 12.5F);
    EXPECT_EQ(parse_float("-0.25"), -0.25F);
    // Single precision cannot hold .89 at this size; the nearest value is 1234567.875. The literal
    // rounds the same way, so exact equality is right.
    EXPECT_EQ(parse_float("1234567.89"), 1234567.89F);
    EXPECT_FALSE(parse_float("-"));
    EXPECT_FALSE(parse_float("."));
    // A 1 with 39 zeros is 1e39, above the single-precision maximum of about 3.4e38; it must be
    // refused and not become infinity.
    EXPECT_FALSE(parse_float("1" + std::string(39, '0')));  // beyond the single-precision range
    // Two decimals, and no separators between thousands.
    EXPECT_EQ(format_float(1234567.0F), "1234567.00");
    EXPECT_EQ(format_float(0.0F), "0.00");
    EXPECT_EQ(format_float(-2.5F), "-2.50");
}

TEST(ClockFormat, FollowsTheLocaleTimeFormat) {
    // The hour's conversion decides between the 12-hour and 24-hour clock, and the punctuation
    // right after it gives the separator: "%l.%M.%S %p" yields 12 hours and a point. Flags as in
    // "%-H" are skipped. The last two rows, an empty format and a lone percent sign, must end in
    // the default without reading past the string.
    struct Case {
        const char* t_fmt;
        ClockFormat clock;
    } const cases[] = {
        {"%H:%M:%S", {false, ':'}},    // C, de_DE
        {"%r", {true, ':'}},           // en_US
        {"%I:%M:%S %p", {true, ':'}},  // C's T_FMT_AMPM
        {"%l.%M.%S %p", {true, '.'}},
        {"%H.%M.%S", {false, '.'}},  // fi_FI
        {"%T", {false, ':'}},
        {"%k h %M", {false, ':'}},  // no punctuation after the hour:
                                    // the default separator
        {"%-H:%M", {false, ':'}},
        {"", {false, ':'}},
        {"%", {false, ':'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t_fmt);
        EXPECT_EQ(clock_format_from_time_format(c.t_fmt), c.clock);
    }
}

// Works through LC_ALL, which overrides the other locale variables, so the result does not depend
// on the environment of the test run. The variable is left at C.
TEST(ClockFormat, CLocaleIs24HourWithColon) {
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(host_clock_format(), (ClockFormat{false, ':'}));
    ::setenv("LC_ALL", "no_such_locale.UTF-8", 1);  // not installed: falls back to C
    EXPECT_EQ(host_clock_format(), (ClockFormat{false, ':'}));
    ::setenv("LC_ALL", "C", 1);
}

TEST(ClockFormat, TwelveHourLocaleWhereInstalled) {
    // Asks whether the locale exists at all. host_clock_format falls back to C when it does not,
    // and the 12-hour check would then fail for no fault in the code.
    locale_t installed = newlocale(LC_TIME_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    if (installed == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "en_US.UTF-8 is not installed";
    // It served just as a probe; the check below goes through the environment variable.
    freelocale(installed);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(host_clock_format(), (ClockFormat{true, ':'}));
    ::setenv("LC_ALL", "C", 1);
}

TEST(TimeField, ShowsHourAndMinute) {
    const ClockFormat h24{false, ':'}, h12{true, ':'}, dot{false, '.'};
    // The 25 seconds are dropped, not rounded.
    EXPECT_EQ(format_time_of_day({16, 39, 25}, h24), "16:39");
    EXPECT_EQ(format_time_of_day({8, 5, 0}, h24), "08:05");
    EXPECT_EQ(format_time_of_day({16, 39, 25}, h12), "04:39 PM");
    // Hour 0 is written as 12 AM, while noon keeps its 12 and becomes PM.
    EXPECT_EQ(format_time_of_day({0, 0, 0}, h12), "12:00 AM");
    EXPECT_EQ(format_time_of_day({12, 30, 0}, h12), "12:30 PM");
    EXPECT_EQ(format_time_of_day({17, 30, 0}, dot), "17.30");
}

// One typed text and the clock it is read with; a value without content means that it must be
// refused.
struct TimeCase {
    std::string text;
    bool twelve_hour;
    std::optional<TimeOfDay> value;
};

TEST(TimeField, ParsesTypedTimesKeepingTheSecond) {
    // The typed text has no seconds, so the caller passes in the second to keep and gets it back
    // in the result.
    const std::int16_t second = 42;
    // Without a separator the last two digits are the minutes, so 805 and 0805 are both 8:05,
    // while a single 8 is a full hour. On the 12-hour clock 12 AM becomes hour 0 and 12 PM stays
    // 12; with A or P given, the hours 0 and 13 are refused.
    const TimeCase cases[] = {
        {"16:39", false, TimeOfDay{16, 39, second}},
        {"8:05", false, TimeOfDay{8, 5, second}},
        {"8.05", false, TimeOfDay{8, 5, second}},
        {"0805", false, TimeOfDay{8, 5, second}},
        {"805", false, TimeOfDay{8, 5, second}},
        {"8", false, TimeOfDay{8, 0, second}},
        {" 23:59 ", false, TimeOfDay{23, 59, second}},
        {"0:00", false, TimeOfDay{0, 0, second}},
        {"24:00", false, {}},
        {"23:60", false, {}},
        {"", false, {}},
        {":30", false, {}},
        {"12:", false, {}},
        {"123:00", false, {}},
        {"12:345", false, {}},
        {"12:30 X", false, {}},
        {"04:39 PM", true, TimeOfDay{16, 39, second}},
        {"4:39P", true, TimeOfDay{16, 39, second}},
        {"12:00 AM", true, TimeOfDay{0, 0, second}},
        {"12:15 P", true, TimeOfDay{12, 15, second}},
        {"11:59 pm", true, TimeOfDay{23, 59, second}},
        {"13:00 PM", true, {}},
        {"0:30 AM", true, {}},
        {"16:39", true, TimeOfDay{16, 39, second}},  // no A or P: the 24-hour clock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"" + (c.twelve_hour ? " 12h" : " 24h"));
        // The clock's separator is a colon in every case, yet "8.05" is accepted: the separator
        // matters for display, not for reading.
        const auto value = parse_time_of_day(c.text, ClockFormat{c.twelve_hour, ':'}, second);
        // As with the integers, guards the dereference of the expected value below.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_EQ(*value, *c.value);
        }
    }
}

// Judges one character without its neighbours; whether the whole text is a time is left to
// parse_time_of_day. A and P are accepted on the 12-hour clock alone.
TEST(TimeField, TypedCharacters) {
    const ClockFormat h24{false, ':'}, h12{true, '.'};
    EXPECT_TRUE(time_char_allowed('7', h24));
    EXPECT_TRUE(time_char_allowed(':', h24));
    EXPECT_FALSE(time_char_allowed('A', h24));
    EXPECT_TRUE(time_char_allowed('A', h12));
    EXPECT_TRUE(time_char_allowed('P', h12));
    // The point is this clock's own separator.
    EXPECT_TRUE(time_char_allowed('.', h12));
    EXPECT_FALSE(time_char_allowed('x', h12));
}

}  // namespace
}  // namespace vigilor::ui
