// Any bytes as a reason or a process name: the normalized text is no longer than the input,
// holds no decimal digit, no double, leading or trailing space, normalizes to itself, and the
// id computed without building the texts is the id of the texts. Typed as an id's first
// digits, it names exactly the ids that begin with them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "history/fault_signature.h"

namespace h = vigilor::history;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string text = h::normalize_fault_text(input);
    if (text.size() > input.size()) std::abort();
    if (text.find_first_of("0123456789") != std::string::npos) std::abort();
    if (text.find("  ") != std::string::npos) std::abort();
    if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) std::abort();
    if (h::normalize_fault_text(text) != text) std::abort();
    // Typed as a --group value: 6 to 12 digits that name the ids they begin.
    if (const auto typed = h::parse_signature_prefix(input)) {
        if (typed->digits < 6 || typed->digits > 12 || typed->digits != size) std::abort();
        const h::SignatureId first = typed->value << (4 * (12 - typed->digits));
        std::string lower(input);
        for (char& c : lower)
            if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!typed->matches(first) || h::format_signature_id(first).compare(0, size, lower) != 0)
            std::abort();
    }

    // The first byte splits the rest into reason and process, the second is the exception.
    if (size < 2) return 0;
    const std::size_t split = std::min<std::size_t>(data[0], size - 2);
    const std::string_view reason = input.substr(2, split);
    const std::string_view process = input.substr(2 + split);
    // The byte as a signed number, -128 to 127.
    const std::int32_t exception = static_cast<std::int32_t>(data[1]) - (data[1] & 0x80 ? 256 : 0);
    const auto parts = h::fault_signature(exception, reason, process);
    const h::SignatureId id = h::signature_id(exception, reason, process);
    if (id != h::signature_id(exception, parts.reason, parts.process)) std::abort();
    if (id >> 48) std::abort();
    const std::string digits = h::format_signature_id(id);
    const auto prefix = h::parse_signature_prefix(digits);
    if (!prefix || !prefix->matches(id)) std::abort();
    return 0;
}
