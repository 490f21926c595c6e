#include "history/fault_signature.h"

#include <array>
#include <charconv>
#include <cstddef>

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

enum : std::uint8_t { digit_kind = 1, hex_kind = 2, word_kind = 4 };

// Each code folded as the browser's find folds it, and what the folded code is, in tables the
// scan reads inline (a history of a million entries passes some fifty million bytes through).
struct ByteTables {
    std::array<std::uint8_t, 256> folded{};
    std::array<std::uint8_t, 256> kind{};
};

const ByteTables& byte_tables() {
    static const ByteTables tables = [] {
        ByteTables t;
        for (std::size_t c = 0; c < 256; ++c) {
            const std::uint8_t f = platform::fold_cp437(static_cast<std::uint8_t>(c));
            t.folded[c] = f;
            t.kind[c] = static_cast<std::uint8_t>((is_digit(f) ? digit_kind : 0) |
                                                  (is_hex(f) ? hex_kind : 0) |
                                                  (is_word(f) ? word_kind : 0));
        }
        return t;
    }();
    return tables;
}

// Writes the normalized text to `out`, which has room for text.size() bytes (it is never
// longer), and returns its size. One pass: a word's bytes are written as they come and taken
// back for one "#" when the whole word turns out to be a hexadecimal number.
std::size_t normalize_into(std::string_view text, char* out) {
    const ByteTables& t = byte_tables();
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0, o = 0;
    while (i < n) {
        if (!(t.kind[s[i]] & word_kind)) {
            const std::uint8_t c = t.folded[s[i++]];
            if (c != ' ')
                out[o++] = static_cast<char>(c);
            else if (o > 0 && out[o - 1] != ' ')
                out[o++] = ' ';
            continue;
        }
        const std::size_t word = i, word_out = o;
        unsigned all = hex_kind, any = 0;  // over the word's bytes
        while (i < n) {
            const unsigned k = t.kind[s[i]];
            if (!(k & word_kind)) break;
            const std::uint8_t c = t.folded[s[i]];
            if (c == '0' && i + 2 < n && t.folded[s[i + 1]] == 'x' &&
                (t.kind[s[i + 2]] & hex_kind)) {
                // "0x" and its digits; the word holds an x, so it is no hexadecimal number.
                i += 2;
                while (i < n && (t.kind[s[i]] & hex_kind)) ++i;
                out[o++] = '#';
                all = 0;
            } else if (k & digit_kind) {
                while (i < n && (t.kind[s[i]] & digit_kind)) ++i;
                out[o++] = '#';
                any |= digit_kind;
            } else {
                out[o++] = static_cast<char>(c);
                all &= k;
                ++i;
            }
        }
        if (all && any && i - word >= 4) {
            o = word_out;
            out[o++] = '#';
        }
    }
    if (o > 0 && out[o - 1] == ' ') --o;
    return o;
}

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

std::uint64_t fnv1a(const char* bytes, std::size_t size) {
    std::uint64_t h = fnv_offset;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ static_cast<std::uint8_t>(bytes[i])) * fnv_prime;
    return h;
}

// The hashed bytes, class NUL reason NUL process, laid out in `out` (room for all of them
// before normalizing): their size.
std::size_t signature_bytes(std::int32_t exception_number, std::string_view reason,
                            std::string_view process, char* out) {
    const ClassText c(exception_number);
    std::size_t o = c.view().copy(out, c.size);
    out[o++] = '\0';
    o += normalize_into(reason, out + o);
    out[o++] = '\0';
    return o + normalize_into(process, out + o);
}

}  // namespace

std::string normalize_fault_text(std::string_view text) {
    std::string out(text.size(), '\0');
    out.resize(normalize_into(text, out.data()));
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
    // A record's texts fit the stack; longer ones (a caller's own) take the heap.
    constexpr std::size_t on_stack = 512;
    const std::size_t room = 16 + abend_reason.size() + running_process.size();
    char stack[on_stack];
    std::string heap;
    char* bytes = stack;
    if (room > on_stack) {
        heap.resize(room);
        bytes = heap.data();
    }
    const std::size_t size =
        signature_bytes(exception_number, abend_reason, running_process, bytes);
    return fnv1a(bytes, size) >> (64 - 4 * signature_id_digits);
}

SignatureId signature_id(const RecordBytes& record) {
    return signature_id(record.exception_number(), record.abend_reason(), record.running_process());
}

SignatureId signature_id(const AbendRecord& record) {
    return signature_id(record.exception_number, record.abend_reason, record.running_process);
}

void append_signature_id(std::string& out, SignatureId id) {
    static constexpr char hex[] = "0123456789abcdef";
    char digits[signature_id_digits];
    for (std::size_t i = signature_id_digits; i-- > 0; id >>= 4) digits[i] = hex[id & 0xF];
    out.append(digits, sizeof digits);
}

std::string format_signature_id(SignatureId id) {
    std::string out;
    append_signature_id(out, id);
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
