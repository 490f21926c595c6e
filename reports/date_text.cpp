#include "reports/date_text.h"

#include <cctype>

#include "platform/local_time.h"
#include "reports/report_sink.h"

namespace vigilor::reports {

namespace {
constexpr const char* long_form = "%A  %B %d, %Y  %I:%M:%S %p";
}

std::string long_date_text(std::int32_t calendar_time) {
    std::string text = platform::format_local_time(calendar_time, long_form);
    if (text.size() >= 11 && text[text.size() - 11] == '0') text[text.size() - 11] = ' ';
    for (std::size_t i = text.size() >= 2 ? text.size() - 2 : 0; i < text.size(); ++i)
        text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    return text;
}

std::string long_date_text_unedited(std::int32_t calendar_time) {
    return platform::format_local_time(calendar_time, long_form);
}

std::string short_stamp_text(std::int32_t calendar_time) {
    return platform::format_local_time(calendar_time, "%a %B %d %Y  %H:%M:%S%p");
}

std::string calendar_text(std::int32_t calendar_time) {
    return platform::format_local_time(calendar_time, "%a %b %d %H:%M:%S %Y");
}

std::string day_text(std::int32_t calendar_time) {
    std::tm tm = platform::local_tm(calendar_time);
    return platform::format_tm(tm, "%a %b ") + format_text("%d", tm.tm_mday) +
           platform::format_tm(tm, ", %Y");
}

}  // namespace vigilor::reports
