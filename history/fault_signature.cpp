#include "history/fault_signature.h"

#include <array>
#include <charconv>

#include "platform/cp437_fold.h"

namespace vigilor::history {

namespace {

constexpr std::uint64_t fnv_offset = 0xCBF29CE484222325ull;
constexpr std::uint64_t fnv_prime = 0x100000001B3ull;

constexpr bool is_digit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}
// On folded bytes: capitals are already small letters.
constexpr bool is_hex(std::uint8_t c) {
    return is_digit(c) || (c >= 'a' && c <= 'f');
}
// Letters are a-z and the letters of code page 437 (0x80-0x9A, 0xA0-0xA5 and sharp s).
constexpr bool is_word(std::uint8_t c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0x80 && c <= 0x9A) ||
           (c >= 0xA0 && c <= 0xA5) || c == 0xE1;
}

// Each code folded as the browser's find folds it, in a table the scan reads inline (a history
// of a million entries passes some fifty million bytes through it).
const std::array<std::uint8_t, 256>& fold_table() {
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (std::size_t c = 0; c < t.size(); ++c)
            t[c] = platform::fold_cp437(static_cast<std::uint8_t>(c));
        return t;
    }();
    return table;
}

// Walks the folded text once and hands each byte of the normalized text to `emit`; spaces are
// held back until a byte after them is emitted, which collapses runs and trims both ends.
template <typename Emit>
void normalize(std::string_view text, Emit&& emit) {
    const std::size_t n = text.size();
    const auto& fold = fold_table();
    auto at = [&](std::size_t i) { return fold[static_cast<std::uint8_t>(text[i])]; };
    bool any = false, space = false;
    auto put = [&](std::uint8_t c) {
        if (space && any) emit(static_cast<std::uint8_t>(' '));
        space = false;
        any = true;
        emit(c);
    };
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = at(i);
        if (c == '0' && i + 2 < n && at(i + 1) == 'x' && is_hex(at(i + 2))) {
            i += 2;
            while (i < n && is_hex(at(i))) ++i;
            put('#');
            continue;
        }
        if (is_word(c) && (i == 0 || !is_word(at(i - 1)))) {
            std::size_t end = i;
            bool all_hex = true, digit = false;
            for (; end < n && is_word(at(end)); ++end) {
                all_hex = all_hex && is_hex(at(end));
                digit = digit || is_digit(at(end));
            }
            if (all_hex && digit && end - i >= 4) {
                i = end;
                put('#');
                continue;
            }
        }
        if (is_digit(c)) {
            while (i < n && is_digit(at(i))) ++i;
            put('#');
            continue;
        }
        if (c == ' ') {
            space = true;
        } else {
            put(c);
        }
        ++i;
    }
}

struct Fnv {
    std::uint64_t h = fnv_offset;
    void add(std::uint8_t c) { h = (h ^ c) * fnv_prime; }
    void add(std::string_view s) {
        for (char c : s) add(static_cast<std::uint8_t>(c));
    }
};

// The class without a string: a number of up to 11 characters, or "software".
struct ClassText {
    char buf[16];
    std::size_t size = 0;
    explicit ClassText(std::int32_t exception_number) {
        if (exception_number < 32) {
            auto r = std::to_chars(buf, buf + sizeof buf, exception_number);
            size = static_cast<std::size_t>(r.ptr - buf);
        } else {
            constexpr std::string_view software = "software";
            software.copy(buf, software.size());
            size = software.size();
        }
    }
    std::string_view view() const { return {buf, size}; }
};

}  // namespace

std::string normalize_fault_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    normalize(text, [&](std::uint8_t c) { out += static_cast<char>(c); });
    return out;
}

std::string exception_class(std::int32_t exception_number) {
    return std::string(ClassText(exception_number).view());
}

FaultSignature fault_signature(std::int32_t exception_number, std::string_view abend_reason,
                               std::string_view running_process) {
    return {exception_class(exception_number), normalize_fault_text(abend_reason),
            normalize_fault_text(running_process)};
}

SignatureId signature_id(std::int32_t exception_number, std::string_view abend_reason,
                         std::string_view running_process) {
    Fnv fnv;
    fnv.add(ClassText(exception_number).view());
    fnv.add(0);
    normalize(abend_reason, [&](std::uint8_t c) { fnv.add(c); });
    fnv.add(0);
    normalize(running_process, [&](std::uint8_t c) { fnv.add(c); });
    return fnv.h >> (64 - 4 * signature_id_digits);
}

SignatureId signature_id(const RecordBytes& record) {
    return signature_id(record.exception_number(), record.abend_reason(), record.running_process());
}

SignatureId signature_id(const AbendRecord& record) {
    return signature_id(record.exception_number, record.abend_reason, record.running_process);
}

std::string format_signature_id(SignatureId id) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(signature_id_digits, '0');
    for (std::size_t i = signature_id_digits; i-- > 0; id >>= 4) out[i] = hex[id & 0xF];
    return out;
}

std::optional<SignaturePrefix> parse_signature_prefix(std::string_view text) {
    if (text.size() < signature_prefix_min_digits || text.size() > signature_id_digits)
        return std::nullopt;
    SignaturePrefix prefix;
    for (char ch : text) {
        const auto c = platform::fold_cp437(static_cast<std::uint8_t>(ch));
        if (!is_hex(c)) return std::nullopt;
        const unsigned digit = is_digit(c) ? c - '0' : c - 'a' + 10u;
        prefix.value = (prefix.value << 4) | digit;
    }
    prefix.digits = text.size();
    return prefix;
}

}  // namespace vigilor::history
