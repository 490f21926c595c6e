/*
 * Pins down the conversions between the texts and numbers a profile stores and what the console
 * shows or selects. Day strings become letters or names and are built from names, an entry becomes
 * a list row, times go both ways, and modem values map to positions in choice lists. Each test
 * calls the functions on literal input, with no file or shared state, so their order does not
 * matter.
 */
#include "paging/pager_entry.h"

#include <gtest/gtest.h>

#include "paging/choices.h"

namespace vigilor::paging {
namespace {

TEST(DayString, LettersShowTheDaysOnCall) {
    // Position decides the day, from Sunday at 0 to Saturday at 6, and only "1" switches it on. In
    // "x1y1z1?" the ones stand at 1, 3 and 5, giving M, W and F. A short string counts as off for
    // the rest, and an eighth character is ignored.
    struct Case {
        const char* days;
        const char* letters;
    } cases[] = {{"0111110", " MTWTF "}, {"1000001", "S     S"}, {"1111111", "SMTWTFS"},
                 {"0000000", "       "}, {"", "       "},        {"11", "SM     "},
                 {"x1y1z1?", " M W F "}, {"01111101", " MTWTF "}};
    for (const Case& c : cases) EXPECT_EQ(day_letters(c.days), c.letters) << "days: " << c.days;
}

TEST(DayString, FromNamesDependsOnlyOnWhichDays) {
    EXPECT_EQ(day_string_from_names({}), "0000000");
    EXPECT_EQ(day_string_from_names({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"}),
              "0111110");
    // Letter case and repeats make no difference: Saturday sets position 6 twice.
    EXPECT_EQ(day_string_from_names({"saturday", "SUNDAY", "Saturday"}), "1000001");
    EXPECT_EQ(day_string_from_names({"Friday", "Monday"}),
              day_string_from_names({"Monday", "Friday"}));
    EXPECT_EQ(day_string_from_names({"Someday"}), "0000000");
}

TEST(DayString, NamesInWeekOrder) {
    EXPECT_EQ(day_names("1000011"), (std::vector<std::string>{"Sunday", "Friday", "Saturday"}));
    EXPECT_TRUE(day_names("").empty());
    // Only a full name matches, in any letter case.
    EXPECT_EQ(weekday_index("wednesday"), 3);
    EXPECT_EQ(weekday_index("Wed"), -1);
}

TEST(PagerRow, PadsEachColumnAndCutsNothing) {
    PagerEntry e{"Alice Smith", "555-0100", "1234", "08:05", "17:30", "0111110"};
    // The second value, 555-0100, has no column in the row.
    EXPECT_EQ(pager_row(e), "Alice Smith               1234        MTWTF  08:05 17:30");
    // The columns are 25, 10, 7, 5 and 5 wide with one blank between them, so an empty entry still
    // gives 56 characters.
    EXPECT_EQ(pager_row(PagerEntry{}), std::string(25, ' ') + " " + std::string(10, ' ') + " " +
                                           std::string(7, ' ') + " " + std::string(5, ' ') + " " +
                                           std::string(5, ' '));
    e.pager_number = "123456789012345";  // longer than its column: widens the row
    EXPECT_EQ(pager_row(e), "Alice Smith               123456789012345  MTWTF  08:05 17:30");
}

TEST(OnCallTime, StoredAsTwoDigitHourAndMinute) {
    // Seconds are dropped when stored, so they come back as 0.
    EXPECT_EQ(on_call_text({8, 5, 59}), "08:05");
    EXPECT_EQ(on_call_text({17, 30, 0}), "17:30");
    EXPECT_EQ(on_call_time("08:05"), (platform::TimeOfDay{8, 5, 0}));
    EXPECT_EQ(on_call_time("17:30"), (platform::TimeOfDay{17, 30, 0}));
    EXPECT_EQ(on_call_time(""), (platform::TimeOfDay{0, 0, 0}));
    // The minute is lost without the two-digit form.
    EXPECT_EQ(on_call_time("9:5"), (platform::TimeOfDay{9, 0, 0}));
    EXPECT_EQ(on_call_time("x"), (platform::TimeOfDay{0, 0, 0}));
}

// The results are positions in the list, not values, and -1 means no entry matches. Parity ignores
// letter case but needs the whole word.
TEST(Choices, FileValuesSelectEntriesByTheirText) {
    EXPECT_EQ(port_choice(1), 0);
    EXPECT_EQ(port_choice(4), 3);
    EXPECT_EQ(port_choice(5), -1);
    EXPECT_EQ(port_choice(0), -1);
    EXPECT_EQ(baud_choice(300), 0);
    EXPECT_EQ(baud_choice(19200), 6);
    EXPECT_EQ(baud_choice(600), -1);
    EXPECT_EQ(baud_choice(-300), -1);
    EXPECT_EQ(word_length_choice(8), 1);
    EXPECT_EQ(word_length_choice(9), -1);
    EXPECT_EQ(parity_choice("ODD"), 1);
    EXPECT_EQ(parity_choice("even"), 2);
    EXPECT_EQ(parity_choice("Ev"), -1);
    EXPECT_EQ(stop_bits_choice(2), 1);
    EXPECT_EQ(stop_bits_choice(0), -1);
}

TEST(Choices, SaveTakesTheNumberOfTheChosenText) {
    EXPECT_EQ(port_number("COM3"), 3);
    for (std::size_t i = 0; i < baud_choices.size(); ++i) {
        // Must list the same rates in the same order as baud_choices, since the loop runs to that
        // list's size.
        static constexpr int rates[] = {300, 1200, 2400, 4800, 9600, 14400, 19200};
        EXPECT_EQ(leading_number(baud_choices[i]), rates[i]);
        EXPECT_EQ(baud_choice(leading_number(baud_choices[i])), static_cast<int>(i));
    }
    EXPECT_EQ(leading_number("7"), 7);
}

}  // namespace
}  // namespace vigilor::paging
