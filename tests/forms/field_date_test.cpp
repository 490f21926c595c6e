// The date field: what it takes as a date, its range message, the further check a form gives
// it, and the local days it stands for.
#include "ui/field_date.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/forms/form_fixture.h"

namespace vigilor::ui {
namespace {

TEST(FieldDate, TakesRealDaysOfTheYearsTheHistoryReaches) {
    // Both limits are tested with their neighbours: 1970-01-01 and 2038-01-19 are taken, the day
    // before and the day after refused. February 29 passes in 2024 and fails in 2023. Blanks
    // around the date are ignored, but month and day need two digits and the dashes are required.
    const struct {
        const char* text;
        std::optional<CalendarDate> date;
    } cases[] = {
        {"2026-12-25", CalendarDate{2026, 12, 25}},
        {" 1996-01-09 ", CalendarDate{1996, 1, 9}},
        {"2024-02-29", CalendarDate{2024, 2, 29}},
        {"1970-01-01", first_field_date},
        {"2038-01-19", last_field_date},
        {"2023-02-29", std::nullopt},
        {"2026-04-31", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-00-10", std::nullopt},
        {"1969-12-31", std::nullopt},
        {"2038-01-20", std::nullopt},
        {"2026-1-01", std::nullopt},
        {"20260101", std::nullopt},
        {"2026-01-0x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_date(c.text), c.date) << c.text;
    EXPECT_EQ(format_date({1996, 1, 9}), "1996-01-09");
}

TEST(FieldDate, LocalDaysFollowTheZoneRules) {
    const char* old = ::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    ::tzset();
    // 2026-03-08 loses an hour at 02:00 local time; 2026-11-01 gains one.
    EXPECT_EQ(local_day_start({2026, 3, 8}), 1772946000);  // 05:00 UTC
    // The end of a day is its last second, so the 23-hour day gives 82799 and the 25-hour day
    // below 89999. Adding a fixed 86400 to the start would miss both.
    EXPECT_EQ(local_day_end({2026, 3, 8}) - local_day_start({2026, 3, 8}), 23 * 3600 - 1);
    EXPECT_EQ(local_day_end({2026, 11, 1}) - local_day_start({2026, 11, 1}), 25 * 3600 - 1);
    // One second past the end of a day is the start of the next, here across the year's end.
    EXPECT_EQ(local_day_end({2026, 12, 31}) + 1, local_day_start({2027, 1, 1}));
    // old is tested for null but no longer read. It tells an unset TZ from an empty one, which
    // saved alone cannot. The checks above are EXPECTs, which do not leave the test, so this
    // restoring is reached even when one fails.
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

class DateFieldForm : public testing::FormFixture {};

TEST_F(DateFieldForm, RefusedDatesKeepTheEditWithTheRangeMessage) {
    // The cursor stands at the end of the kept text: two Backspaces take off "30" and leave
    // "2025-02-" for the new day.
    const std::vector<int> to_28 = testing::keys({key_backspace, key_backspace, "28"});
    // Eight Deletes from the start remove the eight characters of "1996-1-9".
    const std::vector<int> emptied =
        testing::keys({key_home, key_delete, key_delete, key_delete, key_delete, key_delete,
                       key_delete, key_delete, key_delete});
    const struct {
        const char* typed;
        const char* message;
        // Keys that edit the refused text, which works only if the field kept it. For 1969-12-31
        // they go to the third character, delete the 6 and type a 9, giving 1999-12-31.
        std::vector<int> repair;
        std::string expected;
    } cases[] = {
        {"2025-02-30", "Enter A Date From 1970-01-01 To 2038-01-19", to_28, "2025-02-28"},
        {"1969-12-31", "Enter A Date From 1970-01-01 To 2038-01-19",
         testing::keys({key_home, key_right, key_right, key_delete, "9"}), "1999-12-31"},
        // Emptied, the field holds no date.
        {"1996-1-9", "Enter A Date From 1970-01-01 To 2038-01-19", emptied, ""},
        {"2026-03-01", "Enter A Date From 1970-01-01 To 2025-12-31",
         testing::keys({key_home, key_right, key_right, key_right, key_delete, "5"}), "2025-03-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        reset();
        auto form = Form::create(*kit, "Dates", place_centre, place_centre, 3, 50, -1);
        FieldSpec spec = testing::field_at(FieldType::date, 0, 10);
        // A form's own rule: nothing after the last day of 2025.
        spec.check = [](const std::string& value) -> std::optional<std::string> {
            // Comparing text gives date order because year, month and day have fixed widths,
            // largest unit first. 2026-03-01 lies within the field's own range, so this rule alone
            // refuses it, with its own last day in the message.
            if (value > "2025-12-31") return date_range_message(first_field_date, {2025, 12, 31});
            return std::nullopt;
        };
        form->define(spec);
        // For the check lambda below, which runs inside form->run while form still owns the
        // object.
        Form* f = form.get();
        // Letters are not typed into a date.
        script(testing::keys({key_enter, "x", c.typed, key_enter}));
        backend->check([&](const Screen& s) {
            EXPECT_TRUE(testing::shows(s, c.message));
            EXPECT_TRUE(testing::shows(s, "<<< INFORM >>>"));
        });
        backend->key(key_escape);
        backend->check([&](const Screen&) {
            // After the message is closed the field is still being edited. The refused date lives
            // in the edit alone: the field's value is still empty and counts as unchanged.
            EXPECT_TRUE(f->editing());
            EXPECT_FALSE(f->changed(0));
            EXPECT_EQ(f->text(0), "");
        });
        script(c.repair);
        // Enter now accepts the repaired date and Escape leaves the form.
        script(testing::keys({key_enter, key_escape}));
        form->run([](Form&) { return 0; });
        EXPECT_EQ(form->text(0), c.expected);
        // Holds for the emptied field as well, though its text ends as it began.
        EXPECT_TRUE(form->changed(0));
        // One bell for the whole exchange, with its refused letter and its refused date.
        EXPECT_EQ(backend->bells(), 1);
    }
}

}  // namespace
}  // namespace vigilor::ui
