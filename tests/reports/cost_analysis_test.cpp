// Peak classing, the report totals, the estimated downtime and the cents a money line prints.
#include "reports/cost_analysis.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include "tests/reports/report_fixture.h"

namespace vigilor::reports {
namespace {

using testing::make_entry;
using testing::make_site;

constexpr std::int32_t wednesday = 787968000;  // 1994-12-21 00:00 UTC
// Adding whole days keeps midnight UTC, so an offset such as 10 * 3600 on either constant reads
// directly as a clock hour.
constexpr std::int32_t saturday = wednesday + 3 * 86400;

// The end bound includes its whole hour: with an end of 17:15, 17:59:59 is still peak and 18:00:00
// is not. Saturday 10:00 lies within the hours and fails on the day alone.
TEST(IsPeakEntry, ComparesOnlyHoursAndTheBusinessDayByte) {
    const siteconfig::SiteConfig site = make_site();  // 8:30 to 17:15, Monday to Friday
    const struct {
        std::int32_t time;
        bool peak;
    } cases[] = {
        {wednesday + 8 * 3600 + 5 * 60, true},  // 8:05, before 8:30 but the hour is 8
        {wednesday + 17 * 3600 + 59 * 60 + 59, true}, {wednesday + 18 * 3600, false},
        {wednesday + 7 * 3600 + 59 * 60, false},      {saturday + 10 * 3600, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_peak_entry(c.time, site), c.peak) << c.time;
}

// An hour must be at least the start hour and at most the end hour. With 22 and 6 none is both, so
// a window across midnight is not split in two. Wednesday is a business day here, so the hours
// alone decide.
TEST(IsPeakEntry, NoHourPassesWhenTheStartHourIsAfterTheEndHour) {
    siteconfig::SiteConfig site = make_site();
    site.set_peak_start({22, 0, 0});
    site.set_peak_end({6, 0, 0});
    for (int h = 0; h < 24; ++h) EXPECT_FALSE(is_peak_entry(wednesday + h * 3600, site)) << h;
}

TEST(IsPeakEntry, OnlyADayByteOfOneIsABusinessDay) {
    siteconfig::SiteConfig site = make_site();
    site.set_peak_day(siteconfig::wednesday, 0);
    EXPECT_FALSE(is_peak_entry(wednesday + 10 * 3600, site));
    site.set_peak_day(siteconfig::wednesday, 2);
    EXPECT_FALSE(is_peak_entry(wednesday + 10 * 3600, site));
    // The same time passes once the byte is 1, which shows that the two refusals above came from
    // the byte and not from the hour.
    site.set_peak_day(siteconfig::wednesday, 1);
    EXPECT_TRUE(is_peak_entry(wednesday + 10 * 3600, site));
}

TEST(AddToReportTotals, FirstAndLastFollowPassOrderAndClassesSplit) {
    const siteconfig::SiteConfig site = make_site();
    ReportTotals totals;
    add_to_report_totals(totals, make_entry(wednesday + 10 * 3600, 100).record, site);
    add_to_report_totals(totals, make_entry(saturday + 10 * 3600, 50).record, site);
    // Tuesday 00:00 is earlier than both other entries but is added last, so it becomes the last
    // abend time. Its hour, 0, makes it non-peak on a weekday: 50 + 7 = 57 seconds beside the 100
    // of peak.
    add_to_report_totals(totals, make_entry(wednesday - 86400, 7).record, site);
    EXPECT_EQ(totals.reported_count, 3);
    EXPECT_EQ(totals.first_abend_time, wednesday + 10 * 3600);
    EXPECT_EQ(totals.last_abend_time, wednesday - 86400);  // not the latest time
    EXPECT_EQ(totals.total_downtime, 157);
    EXPECT_EQ(totals.peak_count, 1);
    EXPECT_EQ(totals.peak_downtime, 100);
    EXPECT_EQ(totals.nonpeak_count, 2);
    EXPECT_EQ(totals.nonpeak_downtime, 57);
}

// Saturday is non-peak, so the one second goes to both the overall and the non-peak sum, and each
// steps from INT32_MAX to INT32_MIN. Signed overflow is undefined in C++, so the addition can't be
// a plain one on std::int32_t.
TEST(AddToReportTotals, SumsWrapInsteadOfOverflowing) {
    const siteconfig::SiteConfig site = make_site();
    ReportTotals totals;
    totals.total_downtime = INT32_MAX;
    totals.nonpeak_downtime = INT32_MAX;
    add_to_report_totals(totals, make_entry(saturday, 1).record, site);
    EXPECT_EQ(totals.total_downtime, INT32_MIN);
    EXPECT_EQ(totals.nonpeak_downtime, INT32_MIN);
}

// money_line_amount is the double of the text "%.2f" writes for the amount, sign of a zero
// included: at exact halves (0.125), just either side of a half-cent, negative amounts that
// print "-0.00", large amounts and those past the quick way, and the not finite.
TEST(MoneyLineAmount, IsTheValueOfTheTextAMoneyLinePrints) {
    std::vector<double> amounts = {0.0,
                                   -0.0,
                                   0.125,
                                   0.375,
                                   -0.125,
                                   2.675,
                                   1.005,
                                   -0.004,
                                   -0.005,
                                   0.005,
                                   27001.015,
                                   4.9999999999999996e-3,
                                   999999999999.995,
                                   1e12,
                                   -1e12,
                                   1.2345678901234567e15,
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity()};
    // Either side of every half-cent of a few ranges, and amounts of every size.
    for (long long k = -20000; k <= 20000; k += 7) {
        // For k = 6 this is 0.065. Most such values have no exact double, so the neighbours on
        // both sides are tried too, where the rounding may turn the other way.
        const double half = (static_cast<double>(k) + 0.5) / 100.0;
        amounts.insert(amounts.end(),
                       {half, std::nextafter(half, 1e300), std::nextafter(half, -1e300)});
    }
    // The fixed seed gives the same sequence in each run, so a failing amount comes up again.
    std::mt19937_64 random(27);
    for (int i = 0; i < 20000; ++i) {
        // The exponent runs from -2 to 12, so the scales go from a cent to 1e12.
        const double scale = std::pow(10.0, static_cast<double>(random() % 15) - 2.0);
        // The shift leaves 53 bits, which a double holds exactly; dividing by 2^53 gives a value
        // from 0 up to but not including 1.
        const double unit = static_cast<double>(random() >> 11) / 9007199254740992.0;
        amounts.push_back((random() % 2 ? -1.0 : 1.0) * unit * scale);
    }
    for (double amount : amounts) {
        // The largest double has 309 digits before the point, so 400 characters hold it with sign,
        // cents and terminator.
        char printed[400];
        std::snprintf(printed, sizeof printed, "%.2f", amount);
        const double expected = std::strtod(printed, nullptr);
        const double got = money_line_amount(amount);
        char again[400], exact[40];
        std::snprintf(again, sizeof again, "%.2f", got);
        // Seventeen significant digits identify a double exactly, so a failure message names the
        // very amount.
        std::snprintf(exact, sizeof exact, "%.17g", amount);
        EXPECT_STREQ(again, printed) << exact;
        // Zero equals minus zero under ==, so the sign is compared separately: -0.004 prints
        // "-0.00" and must give minus zero. For infinities the text comparison above is the whole
        // check.
        if (std::isfinite(amount)) {
            EXPECT_TRUE(got == expected && std::signbit(got) == std::signbit(expected))
                << exact << " prints " << printed;
        }
    }
    // NaN is unequal even to itself, so it is tested apart from the loop.
    EXPECT_TRUE(std::isnan(money_line_amount(std::numeric_limits<double>::quiet_NaN())));
}

TEST(EstimatedDowntime, CountTimesResponseIn32Bits) {
    siteconfig::SiteConfig site = make_site();
    ReportTotals totals;
    totals.peak_count = 2;
    totals.nonpeak_count = 3;
    EXPECT_EQ(estimated_downtime(CostClass::peak, totals, site), 2 * 30 * 60);
    EXPECT_EQ(estimated_downtime(CostClass::nonpeak, totals, site), 3 * 12 * 3600);
    site.set_offsite_response_hours(32767);
    totals.nonpeak_count = 1000;
    // The product is 117961200000, past 32 bits, so the LL is needed to compute it whole. Its low
    // 32 bits, 1997083008, are what the function must return.
    const std::int64_t wide = 1000LL * 32767 * 3600;
    EXPECT_EQ(estimated_downtime(CostClass::nonpeak, totals, site),
              static_cast<std::int32_t>(static_cast<std::uint32_t>(wide)));
}

}  // namespace
}  // namespace vigilor::reports
