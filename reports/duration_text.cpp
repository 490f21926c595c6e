#include "reports/duration_text.h"

namespace vigilor::reports {

namespace {

std::string duration_text(std::int32_t s, const char* seconds_ending) {
    std::string text;
    if (s > 86400) {
        text += format_text("%d Days ", s / 86400);
        s %= 86400;
    }
    if (s > 3600) {
        text += format_text("%d Hours ", s / 3600);
        s %= 3600;
    }
    if (s > 60) {
        text += format_text("%d Minutes ", s / 60);
        s %= 60;
    }
    if (s == 60)
        text += "1 Minutes ";
    else
        text += format_text("%d Seconds%s", s, seconds_ending);
    return text;
}

}  // namespace

void print_duration(Sink& out, std::int32_t seconds) {
    out.write(duration_text(seconds, "."));
}

std::string format_duration(std::int32_t seconds) {
    return duration_text(seconds, " ");
}

}  // namespace vigilor::reports
