// When bytes read as an ABEND history: the plausibility rule of one record, and of a whole file.
// The server module writes records of one shape, so a record that breaks the rule is damage (a
// file overwritten in place, a block of another file), and a file whose every record keeps it is
// a history, whatever its name: the typed-destination guard refuses to write over one, and the
// command line tells a damaged tail from the end of the history by it.
//
// A record is plausible when, of the bytes that were read of it (740, or fewer for a last record
// the server module is still writing):
// - `server_name` is a text of 1 to 47 characters ended by its NUL inside the 48-byte field, none
//   of them a control character (below 0x20, or 0x7F); a fragment that ends inside the field
//   needs no NUL yet, but the characters it holds are checked;
// - `screen_count` lies from 0 to plausible_screen_limit (a fragment that ends before it is not
//   asked);
// - the two times may be any value of their 32 bits: every value is a calendar time the
//   server's 32-bit clock can give, from 1901-12-13 to 2038-01-19, so no bound is drawn on them.
// The texts after the name, the stack bytes and the registers are not looked at: the server
// leaves bytes after a NUL undefined, and a register holds any value.
#pragma once

#include <cstdint>
#include <span>

namespace vigilor::history {

// The most saved screens the rule takes for one entry: far more screens than a server shows,
// far fewer than a stray 32-bit value gives.
constexpr std::int32_t plausible_screen_limit = 1024;

// Whether `bytes`, the bytes read at a record's offset (up to 740; fewer for a last record still
// being written), keep the rule above. No bytes keep nothing.
bool is_plausible_record(std::span<const std::uint8_t> bytes);

// Whether the open file `fd` reads as a history: it is a regular file that holds at least one
// whole record, and the walk from its first byte meets a plausible record at every entry until
// it reaches the end of the file on an entry boundary or inside a last entry still being written
// (a record cut short after the first, or saved screens that run past the end). A read error, or a
// file that cannot be looked at, reads as no history. The walk reads one record an entry and stops
// at the size the file had when it started, so it ends on a file that grows under it.
bool reads_as_history(int fd);

}  // namespace vigilor::history
