#include "password/password_file.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/ascii_case.h"
#include "platform/file_io.h"
#include "platform/save_file.h"
#include "platform/typed_character.h"

namespace vigilor::password {
namespace {

bool producible(unsigned code) {
    if (code >= 'a' && code <= 'z') return false;  // typed letters become capitals
    if (code == ' ') return false;                 // typed blanks become underscores
    return platform::is_typed_character(static_cast<int>(code));
}

bool line_breaking(std::uint8_t b) {
    return b == 0x00 || b == 0x0A || b == 0x0D || b == 0x1A;
}

// The whole text must be digits: a sign, a blank or a bare "0x" gives nothing. At most 8 digits
// are taken, leading zeros included, so even 0xFFFFFFFF fits the 32-bit value without wrapping
// before the caller's range check.
std::optional<unsigned> parse_number(std::string_view s) {
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty() || s.size() > 8) return std::nullopt;
    unsigned value = 0;
    for (char c : s) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        if (digit >= static_cast<unsigned>(base)) return std::nullopt;
        value = value * static_cast<unsigned>(base) + digit;
    }
    return value;
}

}  // namespace

// Tries each producible code with the sum cut to 8 bits, as scramble stores it. For example, 0xE9
// is refused because "!" (0x21) would become 0x10A, stored as 0x0A, an LF.
bool addend_is_safe(std::uint8_t addend) {
    for (unsigned code = 0; code < 256; ++code) {
        if (producible(code) && line_breaking(static_cast<std::uint8_t>(code + addend)))
            return false;
    }
    return true;
}

AddendSetting parse_addend_setting(const char* value) {
    // Only an unset variable takes the default; one set to an empty text fails in parse_number and
    // is reported as a problem.
    if (value == nullptr) return {default_scramble_addend, {}};
    std::string text(value);
    auto number = parse_number(text);
    if (!number || *number > 255) {
        return {std::nullopt, std::string(addend_variable) + " \"" + text +
                                  "\" Is Not A Number From 0 To 255 (Decimal Or 0x Hex)"};
    }
    auto addend = static_cast<std::uint8_t>(*number);
    if (!addend_is_safe(addend)) {
        return {std::nullopt, std::string(addend_variable) + " " + text +
                                  " Would Store Characters As NUL, LF, CR Or 0x1A"};
    }
    return {addend, {}};
}

AddendSetting scramble_addend_setting() {
    return parse_addend_setting(std::getenv(std::string(addend_variable).c_str()));
}

std::string scramble(std::string_view text, std::uint8_t addend) {
    std::string out(text);
    // The sum wraps at 256: with 0xFB, "A" (0x41) gives 0x13C and is stored as 0x3C. Subtracting
    // 0xFB from 0x3C wraps back to 0x41.
    for (char& c : out) c = static_cast<char>(static_cast<std::uint8_t>(c) + addend);
    return out;
}

std::string unscramble(std::string_view bytes, std::uint8_t addend) {
    std::string out(bytes);
    for (char& c : out) c = static_cast<char>(static_cast<std::uint8_t>(c) - addend);
    return out;
}

std::string decode_stored_password(std::string_view file_bytes, std::uint8_t addend) {
    std::string_view line = file_bytes.substr(0, max_password_length);
    // The end marks are sought in the scrambled bytes, since they are stored unshifted. A CR alone
    // does not end the line.
    for (std::size_t i = 0; i < line.size(); ++i) {
        auto b = static_cast<std::uint8_t>(line[i]);
        if (b == 0x00 || b == 0x0A || b == 0x1A) {
            line = line.substr(0, i);
            break;
        }
    }
    // A text line ends in CR LF as well as LF.
    if (line.size() < file_bytes.size() && !line.empty() && line.back() == '\r' &&
        file_bytes[line.size()] == '\n') {
        // With 126 characters, CR and LF, the cut at 127 keeps the CR and leaves the LF just
        // outside the line, which is why the test looks at file_bytes.
        line.remove_suffix(1);
    }
    return unscramble(line, addend);
}

std::optional<std::string> read_stored_password(const std::filesystem::path& path,
                                                std::uint8_t addend) {
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    if (type == std::filesystem::file_type::not_found) return std::string();
    if (type != std::filesystem::file_type::regular) return std::nullopt;
    auto file = platform::ReadFile::open(path);
    if (!file) {
        // The file can vanish between the status check and the open; that still counts as missing.
        if (file.error == ENOENT) return std::string();
        return std::nullopt;
    }
    // One byte more than a line holds, to see the LF of a CR LF at the end of a full line.
    char buf[max_password_length + 1];
    long long n = file.value.read_at(0, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    if (n == 0) return std::string();
    std::string result =
        decode_stored_password(std::string_view(buf, static_cast<std::size_t>(n)), addend);
    // Writing through volatile keeps the compiler from dropping the clearing of a buffer that is
    // not read again.
    volatile char* p = buf;
    for (std::size_t i = 0; i < sizeof buf; ++i) p[i] = 0;
    return result;
}

platform::Status write_password_file(const std::filesystem::path& path, std::string_view password,
                                     std::uint8_t addend) {
    std::string bytes = scramble(password.substr(0, max_password_length), addend);
    // Noted before the attribute is cleared, so that a failed save puts it back only where it was
    // set.
    const bool was_read_only = platform::is_read_only(path);
    // A missing file has no attribute to clear; any failure shows up in the replacement.
    (void)platform::set_read_only(path, false);
    platform::Status st = platform::save_file(path, bytes, new_password_file_mode);
    wipe(bytes);
    if (!st) {
        if (was_read_only) (void)platform::set_read_only(path, true);
        return st;
    }
    // The server module reads the file whatever these attributes come to.
    (void)platform::set_read_only(path, true);
    (void)platform::set_hidden(path, true);
    return st;
}

bool passwords_match(std::string_view a, std::string_view b) {
    return platform::equal_ignoring_ascii_case(a, b);
}

}  // namespace vigilor::password
