// An ABEND's fault signature: what stays the same when the same fault recurs. Two entries have
// one signature when their exception class, reason and running process are equal once the
// variable parts (addresses, numbers, letter case) are taken out. The id made of it is kept by
// users (in alerts, tickets, scripts), so the rule below is versioned: this is rule "sig1", and
// any change to it, however small, is a new rule with a new name.
//
// sig1:
//  - exception class: `exception_number` below 32 (negatives included) is a processor exception
//    and the class is that number in decimal ("14", "-1"); otherwise the class is "software".
//  - reason and running process, each normalized: letter case folded (a-z and the code page 437
//    pairs, as the browser's find folds them); then, scanning left to right, a "0x" followed by
//    hexadecimal digits (with those digits), a word (a maximal run of letters, digits and "_")
//    of 4 or more hexadecimal digits holding at least one decimal digit, and any other run of
//    decimal digits each become one "#"; runs of spaces become one space and the ends are
//    trimmed. "Page Fault at 0x0012AB40" is "page fault at #", "Server 03" is "server #".
//  - id: 64-bit FNV-1a over class, NUL, reason, NUL, process (NUL cannot occur in a record's
//    text), written as 16 lowercase hexadecimal digits of which the first 12 are the id.
// Nothing in it depends on the build, the machine, the file's order or the time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "history/history_record.h"

namespace vigilor::history {

constexpr std::string_view signature_rule_name = "sig1";
constexpr std::size_t signature_id_digits = 12;
// The fewest leading digits of an id that a user may type to name it.
constexpr std::size_t signature_prefix_min_digits = 6;

// The texts of a record (RecordTexts) that its signature reads.
constexpr unsigned signature_texts = abend_reason_text | running_process_text;

// The id: the first 48 bits of the hash, so that its 12 hexadecimal digits are the value's.
using SignatureId = std::uint64_t;

// A reason or a process name with its variable parts taken out (sig1).
std::string normalize_fault_text(std::string_view text);

// "14" for a processor exception, "software" for any other.
std::string exception_class(std::int32_t exception_number);

struct FaultSignature {
    std::string exception_class;
    std::string reason;   // normalized
    std::string process;  // normalized
};
FaultSignature fault_signature(std::int32_t exception_number, std::string_view abend_reason,
                               std::string_view running_process);

// The id of the signature, computed without building its texts.
SignatureId signature_id(std::int32_t exception_number, std::string_view abend_reason,
                         std::string_view running_process);
SignatureId signature_id(const RecordBytes& record);
SignatureId signature_id(const AbendRecord& record);

// The 12 lowercase hexadecimal digits of an id, appended to `out` (nothing else allocated).
void append_signature_id(std::string& out, SignatureId id);
// The same as a string of their own.
std::string format_signature_id(SignatureId id);

// The leading digits of an id as a user types them (either letter case), 6 to 12 of them.
struct SignaturePrefix {
    SignatureId value = 0;
    std::size_t digits = 0;
    bool matches(SignatureId id) const {
        return (id >> (4 * (signature_id_digits - digits))) == value;
    }
};
std::optional<SignaturePrefix> parse_signature_prefix(std::string_view text);

}  // namespace vigilor::history
