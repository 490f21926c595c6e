/*
 * Splits a count of seconds into days, hours, minutes and seconds in one fixed-size buffer; both
 * public functions share that text and differ only in what follows "Seconds".
 */
#include "reports/duration_text.h"

#include "reports/short_text.h"

namespace vigilor::reports {

namespace {

// Every duration of a 32-bit count fits: "24855 Days 3 Hours 14 Minutes 7 Seconds.".
using DurationText = ShortText<64>;

void append_unit(DurationText& text, std::int32_t count, std::string_view unit) {
    text.append_number(count);
    text.append(unit);
}

DurationText duration_text(std::int32_t s, std::string_view seconds_ending) {
    DurationText text;
    // The tests are strict, so a count equal to one unit stays in the smaller one: 86400 reads "24
    // Hours 0 Seconds" and 3600 reads "60 Minutes 0 Seconds", each with its ending.
    if (s > 86400) {
        append_unit(text, s / 86400, " Days ");
        s %= 86400;
    }
    if (s > 3600) {
        append_unit(text, s / 3600, " Hours ");
        s %= 3600;
    }
    if (s > 60) {
        append_unit(text, s / 60, " Minutes ");
        s %= 60;
    }
    if (s == 60) {
        text.append("1 Minutes ");
    } else {
        append_unit(text, s, " Seconds");
        text.append(seconds_ending);
    }
    return text;
}

}  // namespace

void print_duration(Sink& out, std::int32_t seconds) {
    out.write(duration_text(seconds, ".").view());
}

std::string format_duration(std::int32_t seconds) {
    return duration_text(seconds, " ").str();
}

}  // namespace vigilor::reports
