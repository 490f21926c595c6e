// The unload password file the server module reads: the scrambled password bytes alone, 0 to
// 127 of them, no terminator. Each character is stored as (code + addend) mod 256.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/console_files.h"
#include "platform/result.h"
#include "platform/wipe.h"

namespace vigilor::password {

constexpr std::string_view password_dos_path = files::unload_password_path;
constexpr std::size_t max_password_length = 127;
constexpr std::string_view addend_variable = "VIGILOR_SCRAMBLE_ADDEND";
// The addend the server module unscrambles with unless VIGILOR_SCRAMBLE_ADDEND says otherwise.
// With 0xFB every byte from 0x20 to 0xFF lands on 0x1B-0xFA, so no typed character (nor a
// lower-case letter written by another tool) is ever stored as NUL, LF, CR or 0x1A.
constexpr std::uint8_t default_scramble_addend = 0xFB;
// A new password file is readable by the group the server module runs in, by no one else.
constexpr mode_t new_password_file_mode = 0640;

// Whether an addend keeps every character the dialogue can produce (printable CP437
// 0x21-0x7E and 0x80-0xFF, letters in upper case, blanks as underscores) away from NUL, LF, CR
// and 0x1A: those bytes would end or cut the line that the file is read back as.
bool addend_is_safe(std::uint8_t addend);

struct AddendSetting {
    std::optional<std::uint8_t> addend;  // empty when the setting is not usable
    std::string problem;                 // what to tell the user when it is not
};
// Parses a setting: decimal or 0x hex, 0-255, and safe. An absent value gives the default.
AddendSetting parse_addend_setting(const char* value);
// VIGILOR_SCRAMBLE_ADDEND from the environment.
AddendSetting scramble_addend_setting();

std::string scramble(std::string_view text, std::uint8_t addend);
std::string unscramble(std::string_view bytes, std::uint8_t addend);

// The stored password as the dialogue reads it: the first line of the file (up to LF, 0x1A, a
// NUL or 127 bytes; a CR before the LF is dropped), unscrambled. Empty when there is no file.
// Nothing when a file is there but cannot be read (no read right, not a regular file, a read
// error): the old password cannot be checked then.
std::optional<std::string> read_stored_password(const std::filesystem::path& path,
                                                std::uint8_t addend);
// The same reading over bytes already in memory.
std::string decode_stored_password(std::string_view file_bytes, std::uint8_t addend);

// Writes the scrambled password (at most 127 characters) in place of the file: the read-only
// attribute is cleared first, the file saved whole through the platform's save policy (an
// existing file keeps its owner, mode, ACLs and links; a new one gets 0640), then made read-only
// and hidden. On failure the old file is as it
// was, its read-only attribute included.
platform::Status write_password_file(const std::filesystem::path& path, std::string_view password,
                                     std::uint8_t addend);

// The two texts are equal once the letters a-z are turned into A-Z.
bool passwords_match(std::string_view a, std::string_view b);

// A password's buffers are wiped with platform::wipe.
using platform::wipe;

}  // namespace vigilor::password
