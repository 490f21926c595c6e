/*
 * Converts report bytes to the chosen encoding and line ends as they stream through, holding back
 * a CR until the byte after it is known.
 */
#include "cli/report_text.h"

#include "platform/cp437.h"

namespace vigilor::cli {

void ConvertingSink::put(unsigned char c, bool ends_line) {
    if (c == '\r' && ends_line) {
        if (!form_.lf) piece_ += '\r';
        return;
    }
    // LF and form feed stay control characters in UTF-8; a CR that ends no line is converted like
    // other bytes.
    if (!form_.utf8 || c == '\n' || c == '\f') {
        piece_ += static_cast<char>(c);
        return;
    }
    platform::append_utf8(piece_, platform::cp437_to_unicode(c));
}

void ConvertingSink::write(std::string_view bytes) {
    accepted_ += bytes.size();
    if (form_.as_written()) {
        inner_.write(bytes);
        return;
    }
    piece_.clear();
    if (pending_cr_ && !bytes.empty()) {
        put('\r', bytes.front() == '\n');
        pending_cr_ = false;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        // The next piece decides: "A\r" followed by "\n" is one line end, even across two writes.
        if (c == '\r' && i + 1 == bytes.size()) {
            pending_cr_ = true;
            break;
        }
        put(c, c == '\r' && bytes[i + 1] == '\n');
    }
    inner_.write(piece_);
}

int ConvertingSink::flush() {
    // No LF can follow now, so the held CR is written as an ordinary byte.
    if (pending_cr_) {
        piece_.clear();
        put('\r', false);
        pending_cr_ = false;
        inner_.write(piece_);
    }
    return inner_.flush();
}

std::string convert_report_text(std::string_view bytes, TextForm form) {
    reports::StringSink out;
    ConvertingSink converting(out, form);
    converting.write(bytes);
    converting.flush();
    return std::move(out.bytes());
}

}  // namespace vigilor::cli
