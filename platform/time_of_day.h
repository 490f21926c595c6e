// time_of_day: hour (0-23), minute, second as three 16-bit signed integers, the value of the
// kit's time fields and of the site configuration's four times.
#pragma once

#include <cstdint>

namespace vigilor::platform {

struct TimeOfDay {
    std::int16_t hour = 0;
    std::int16_t minute = 0;
    std::int16_t second = 0;
    bool operator==(const TimeOfDay&) const = default;
};

}  // namespace vigilor::platform
