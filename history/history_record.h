// The two records of ABEND.HST, decoded and encoded field by field at their offsets: the
// 740-byte ABEND record and the 4080-byte saved screen. The file itself is a plain sequence of
// entries (one record, then `screen_count` saved screens) with no header, count or trailer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vigilor::history {

constexpr std::size_t record_size = 740;
constexpr std::size_t screen_name_size = 80;
constexpr std::size_t screen_image_size = 4000;
constexpr std::size_t saved_screen_size = screen_name_size + screen_image_size;
constexpr std::size_t stack_size = 80;
static_assert(saved_screen_size == 4080);

// Byte offsets and widths inside the ABEND record.
namespace field {
constexpr std::size_t server_name = 0, server_name_width = 48;
constexpr std::size_t abend_time = 48;
constexpr std::size_t restore_time = 52;
constexpr std::size_t abend_reason = 56, abend_reason_width = 80;
constexpr std::size_t os_version_1 = 136, os_version_1_width = 80;
constexpr std::size_t os_version_2 = 216, os_version_2_width = 80;
constexpr std::size_t os_version_3 = 296, os_version_3_width = 50;
// The server leaves the span up to the stack bytes to the process name; its text ends at its
// NUL or at the end of the span.
constexpr std::size_t running_process = 346, running_process_width = 258;
constexpr std::size_t stack_bytes = 604;
constexpr std::size_t screen_count = 684;
constexpr std::size_t exception_number = 688;
constexpr std::size_t info_flags = 692;
constexpr std::size_t error_code = 696;
constexpr std::size_t edi = 700, esi = 704, ebp = 708, esp = 712;
constexpr std::size_t ebx = 716, edx = 720, ecx = 724, eax = 728;
constexpr std::size_t eip = 732, eflags = 736;
static_assert(running_process + running_process_width == stack_bytes);
static_assert(stack_bytes + stack_size == screen_count);
static_assert(eflags + 4 == record_size);
}  // namespace field

// One ABEND as the server module recorded it. Texts are CP437, each ended at its NUL or at the
// end of its field, whichever comes first.
struct AbendRecord {
    std::string server_name;
    std::int32_t abend_time = 0;
    std::int32_t restore_time = 0;
    std::string abend_reason;
    std::string os_version_1;
    std::string os_version_2;
    std::string os_version_3;
    std::string running_process;
    std::array<std::uint8_t, stack_size> stack_bytes{};
    std::int32_t screen_count = 0;
    std::int32_t exception_number = 0;
    std::int32_t info_flags = 0;
    std::int32_t error_code = 0;
    std::int32_t edi = 0, esi = 0, ebp = 0, esp = 0;
    std::int32_t ebx = 0, edx = 0, ecx = 0, eax = 0;
    std::int32_t eip = 0, eflags = 0;

    bool operator==(const AbendRecord&) const = default;
};

// One server screen saved with an ABEND: 25 rows of 80 cells, character byte then attribute
// byte, the layout of the console's own screen model.
struct SavedScreen {
    std::string screen_name;
    std::array<std::uint8_t, screen_image_size> screen_image{};
};

// The 740 bytes of one record as read. A fragment shorter than a record (the server module is
// still writing it) is held with its missing part cleared to zero bytes.
class RecordBytes {
  public:
    RecordBytes() = default;
    // Takes up to 740 bytes; the rest of the record stays zero.
    explicit RecordBytes(std::span<const std::uint8_t> bytes);
    std::span<const std::uint8_t, record_size> bytes() const { return bytes_; }
    std::span<std::uint8_t, record_size> mutable_bytes() { return bytes_; }

    // The fields the listing walk needs, read straight from the bytes.
    std::string_view server_name() const;
    std::int32_t abend_time() const;
    std::int32_t screen_count() const;
    std::string_view abend_reason() const;
    std::string_view running_process() const;
    std::int32_t exception_number() const;
    // restore_time - abend_time, as downtime() gives it of the decoded record.
    std::int32_t downtime() const;

  private:
    std::array<std::uint8_t, record_size> bytes_{};
};

AbendRecord decode_record(const RecordBytes& bytes);

// The texts of a record a reader asks decode_record_into for (the numbers and stack bytes are
// decoded too unless `times_only` is given: they cost a load each).
enum RecordTexts : unsigned {
    no_texts = 0,
    server_name_text = 1,
    abend_reason_text = 2,
    os_version_texts = 4,
    running_process_text = 8,
    all_texts = 15,
    // Of the numbers only the ABEND and restore times and the screen count: the registers, the
    // exception number, the error code and the stack bytes are zero.
    times_only = 16,
    // Nothing decoded: the record is left as it was (a walk that reads what it needs from the
    // record's bytes gives this, and its entries' records stay as they were made).
    bytes_only = 32,
};
// Decodes into `record`, reusing the room its strings already hold (a walk over a million
// entries allocates nothing per entry); a text not in `texts` is left empty.
void decode_record_into(const RecordBytes& bytes, AbendRecord& record, unsigned texts = all_texts);
// The record's bytes: each text is cut to its field's width less one and ended with a NUL,
// the bytes after it are zero.
RecordBytes encode_record(const AbendRecord& record);

// Up to 4080 bytes; a short screen has its missing part cleared.
SavedScreen decode_screen(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, saved_screen_size> encode_screen(const SavedScreen& screen);

// A value below 32 (negative ones included) is an exception of the processor.
bool is_processor_exception(const AbendRecord& record);

// restore_time - abend_time as the server's 32-bit arithmetic gives it, for every value.
std::int32_t downtime(const AbendRecord& record);

// Screen names compare equal when they differ only in the case of the letters a-z.
bool screen_name_matches(std::string_view a, std::string_view b);

// A 64-bit digest of a record's bytes as read: a listed row keeps it to know, when it reads its
// record again, that the bytes at its offset are still the record it listed. Not a secret: it
// tells a replaced or rewritten file from the one that was listed, nothing more.
// It takes the widest of its two ways that the processor runs, chosen once per process: digests
// of the two ways differ, and a process compares only digests it made itself.
std::uint64_t record_digest(std::span<const std::uint8_t> bytes);
// The two ways (the tests try both): one in plain words for any processor, and one in 32-byte
// vectors where the processor has AVX2 (wide_digest_runs); the wide one takes spans under 64
// bytes the plain way.
std::uint64_t record_digest_plain(std::span<const std::uint8_t> bytes);
std::uint64_t record_digest_wide(std::span<const std::uint8_t> bytes);
bool wide_digest_runs();

}  // namespace vigilor::history
