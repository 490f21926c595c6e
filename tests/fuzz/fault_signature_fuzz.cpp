// Any bytes as a reason or a process name: the normalized text is the one a plain scan made
// from the rule gives, no longer than the input, holds no decimal digit, no double, leading or
// trailing space, normalizes to itself, and the id computed without building the texts is the
// id of the texts. Typed as an id's first digits, it names exactly the ids that begin with
// them. As the bytes of a record, the cache gives each text's id as the rule does, met once or
// again, and keeps the texts as the record holds them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "history/fault_signature.h"
#include "history/signature_cache.h"
#include "platform/cp437_fold.h"

namespace h = vigilor::history;

namespace {

// The rule, scanned as it reads: position by position, a word looked at whole where it starts.
bool digit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}
bool hex(std::uint8_t c) {
    return digit(c) || (c >= 'a' && c <= 'f');
}
bool word(std::uint8_t c) {
    return digit(c) || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0x80 && c <= 0x9A) ||
           (c >= 0xA0 && c <= 0xA5) || c == 0xE1;
}

std::string plain_normalize(std::string_view raw) {
    const std::string t = vigilor::platform::fold_cp437(raw);
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(t[i]); };
    std::string out;
    bool space = false;
    auto put = [&](char c) {
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    };
    std::size_t i = 0;
    while (i < t.size()) {
        if (at(i) == '0' && i + 2 < t.size() && at(i + 1) == 'x' && hex(at(i + 2))) {
            for (i += 2; i < t.size() && hex(at(i)); ++i) {
            }
            put('#');
            continue;
        }
        if (word(at(i)) && (i == 0 || !word(at(i - 1)))) {
            std::size_t end = i;
            bool all_hex = true, any_digit = false;
            for (; end < t.size() && word(at(end)); ++end) {
                all_hex = all_hex && hex(at(end));
                any_digit = any_digit || digit(at(end));
            }
            if (all_hex && any_digit && end - i >= 4) {
                i = end;
                put('#');
                continue;
            }
        }
        if (digit(at(i))) {
            while (i < t.size() && digit(at(i))) ++i;
            put('#');
            continue;
        }
        if (at(i) == ' ')
            space = true;
        else
            put(t[i]);
        ++i;
    }
    return out;
}

void check_cache(const std::uint8_t* data, std::size_t size) {
    const h::RecordBytes record({data, std::min(size, h::record_size)});
    const h::SignatureId id = h::signature_id(record);
    // Room for one key: the second record met is computed, not kept.
    h::SignatureCache cache(1);
    for (int pass = 0; pass < 2; ++pass) {
        const auto found = cache.find(record);
        if (found.id != id || found.key == h::SignatureCache::no_key) std::abort();
        if (found.abend_reason != record.abend_reason() ||
            found.running_process != record.running_process())
            std::abort();
        if (cache.abend_reason(found.key) != record.abend_reason() ||
            cache.running_process(found.key) != record.running_process())
            std::abort();
        const auto again =
            cache.find(record.exception_number(), record.abend_reason(), record.running_process());
        if (again.key != found.key || again.id != id) std::abort();
    }
    const std::string other = std::string(record.abend_reason()) + "!";
    const auto more = cache.find(record.exception_number(), other, record.running_process());
    if (more.key != h::SignatureCache::no_key ||
        more.id != h::signature_id(record.exception_number(), other, record.running_process()))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string text = h::normalize_fault_text(input);
    if (text != plain_normalize(input)) std::abort();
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
    check_cache(data, size);
    return 0;
}
