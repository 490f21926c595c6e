// The printer device "LPT1": the bytes go to the file or device named by VIGILOR_LPT1, or to the
// print spooler `lp`, started directly with an argument vector (never through a shell).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace vigilor::platform {

// "LPT1" in any letter case.
bool is_printer_name(std::string_view name);

// Asked again and again while the printer takes no bytes (out of paper, a spooler that does not
// read yet); it may wait a moment for a key. True abandons the print.
using PrinterWait = std::function<bool()>;

// Sends the bytes to the printer; a failure (no lp, the spooler refused, a FIFO that nobody
// reads) comes back, ECANCELED when `waiting` abandoned the print. A printer that takes no
// bytes is waited for without a time limit: with no `waiting`, until it takes them. A
// VIGILOR_LPT1 that is a regular file is appended to, job after job, as a printer prints them.
//
// When the spooler refuses the job, `refusal` (if given) says how: its exit status, or the
// signal that ended it, and the first line of its error output.
struct SpoolerRefusal {
    bool refused = false;
    int exit_status = -1;  // -1 when a signal ended it
    int signal = 0;
    std::string first_error_line;  // as lp wrote it (UTF-8), at most 200 bytes
};
Status print_bytes(std::span<const std::uint8_t> bytes, const PrinterWait& waiting = {},
                   SpoolerRefusal* refusal = nullptr);

// "lp ended with status 1: lp: The printer or class does not exist." (UTF-8), or "" when the
// spooler refused nothing.
std::string describe_refusal(const SpoolerRefusal& refusal);

}  // namespace vigilor::platform
