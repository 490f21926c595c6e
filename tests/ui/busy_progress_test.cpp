// The busy notice's progress: nothing for short work, then the percentage of the bytes done,
// redrawn at most ten times a second.
#include <gtest/gtest.h>

#include "tests/ui/kit_fixture.h"

namespace vigilor::ui::testing {
namespace {

std::string notice_row(const Screen& s) {
    const int r = row_of(s, "Working, Please Wait ...");
    return r < 0 ? std::string() : s.row_text(r);
}

TEST_F(KitTest, BusyProgressShowsOnlyForLongWorkAndAtMostTenTimesASecond) {
    backend.set_monotonic_ms(1000);
    kit().show_busy();
    const std::string plain = notice_row(backend.shown());
    ASSERT_FALSE(plain.empty());
    const auto image_before = backend.shown().image();

    // Short work: the notice as it always was.
    backend.set_monotonic_ms(1299);
    kit().busy_progress(500, 1000);
    EXPECT_EQ(backend.shown().image(), image_before);

    const struct {
        std::int64_t ms;
        std::uint64_t done;
        const char* shown;
    } steps[] = {
        {1300, 510, "Working, Please Wait ...  51% "},
        {1350, 700, "Working, Please Wait ...  51% "},  // a twentieth of a second later
        {1400, 720, "Working, Please Wait ...  72% "},
        {1450, 720, "Working, Please Wait ...  72% "},  // no further on: the clock is not read
        {5000, 1000, "Working, Please Wait ... 100% "},
    };
    for (const auto& step : steps) {
        backend.set_monotonic_ms(step.ms);
        kit().busy_progress(step.done, 1000);
        EXPECT_NE(notice_row(backend.shown()).find(step.shown), std::string::npos)
            << step.ms << ": " << notice_row(backend.shown());
    }

    // Closing the notice gives back what lay under it, and a new notice starts plain again.
    kit().hide_busy();
    kit().refresh();
    EXPECT_TRUE(notice_row(backend.shown()).empty());
    kit().show_busy();
    EXPECT_EQ(notice_row(backend.shown()), plain);
    kit().busy_progress(10, 0);  // nothing to count
    kit().hide_busy();
    kit().busy_progress(999, 1000);  // no notice, nothing drawn
    kit().refresh();
    EXPECT_TRUE(notice_row(backend.shown()).empty());
}

}  // namespace
}  // namespace vigilor::ui::testing
