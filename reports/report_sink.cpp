/*
 * Formats text into strings and carries report bytes to a file descriptor through a fixed buffer.
 * FdSink::write fills the buffer, flush empties it through deliver, and deliver keeps the first
 * errno, after which further bytes are dropped.
 */
#include "reports/report_sink.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/fd.h"
#include "platform/file_io.h"

namespace vigilor::reports {

namespace {

std::string vformat(const char* format, va_list args) {
    char small[256];
    va_list copy;
    // The first vsnprintf consumes `copy`, leaving `args` unread for the second one.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the closing NUL: 255 characters fit, 256 need the second pass.
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, static_cast<std::size_t>(n));
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

}  // namespace

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

void FdSink::write(std::string_view bytes) {
    if (error_ || bytes.empty()) return;
    // Counted when accepted, so after a failed delivery the count can exceed what was written.
    written_ += bytes.size();
    if (bytes.size() <= buffer_limit - used_) {
        std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        if (used_ == buffer_limit) flush();
        return;
    }
    // Older bytes go out first to keep the order.
    flush();
    if (bytes.size() >= buffer_limit) {
        deliver(bytes);
    } else {
        std::memcpy(buffer_.get(), bytes.data(), bytes.size());
        used_ = bytes.size();
    }
}

void FdSink::deliver(std::string_view bytes) {
    if (error_ || bytes.empty()) return;
    int injected = 0;
    std::size_t room = platform::file_seam().write_room(bytes.size(), &injected);
    error_ = platform::write_all(fd_, bytes.substr(0, room));
    // A real write error wins over the injected one.
    if (!error_) error_ = injected;
}

int FdSink::flush() {
    deliver(std::string_view(buffer_.get(), used_));
    used_ = 0;
    return error_;
}

}  // namespace vigilor::reports
