// The printer device "LPT1": the bytes go to the file or device named by VIGILOR_LPT1, or to the
// print spooler `lp`, started directly with an argument vector (never through a shell).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/result.h"

namespace vigilor::platform {

// "LPT1" in any letter case.
bool is_printer_name(std::string_view name);

// Sends the bytes to the printer; a failure (no lp, the spooler refused) comes back.
Status print_bytes(std::span<const std::uint8_t> bytes);

}  // namespace vigilor::platform
