#include "history/history_record.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VIGILOR_WIDE_DIGEST 1
#include <immintrin.h>
#else
#define VIGILOR_WIDE_DIGEST 0
#endif

#include "platform/ascii_case.h"
#include "platform/bytes.h"

namespace vigilor::history {

namespace p = vigilor::platform;

namespace {

// The view points into `b`, so it is valid no longer than those bytes are. `off + width` must lie
// inside `b`; nothing here checks it. A field filled to its last byte has no NUL, and then the
// whole width is the text.
std::string_view text_view(std::span<const std::uint8_t> b, std::size_t off, std::size_t width) {
    const auto* start = b.data() + off;
    const void* nul = std::memchr(start, 0, width);
    std::size_t n =
        nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - start) : width;
    return {reinterpret_cast<const char*>(start), n};
}

struct Register {
    std::int32_t AbendRecord::*member;
    std::size_t offset;
};
// Every 32-bit field after the stack bytes, in storage order.
constexpr Register int_fields[] = {
    {&AbendRecord::screen_count, field::screen_count},
    {&AbendRecord::exception_number, field::exception_number},
    {&AbendRecord::info_flags, field::info_flags},
    {&AbendRecord::error_code, field::error_code},
    {&AbendRecord::edi, field::edi},
    {&AbendRecord::esi, field::esi},
    {&AbendRecord::ebp, field::ebp},
    {&AbendRecord::esp, field::esp},
    {&AbendRecord::ebx, field::ebx},
    {&AbendRecord::edx, field::edx},
    {&AbendRecord::ecx, field::ecx},
    {&AbendRecord::eax, field::eax},
    {&AbendRecord::eip, field::eip},
    {&AbendRecord::eflags, field::eflags},
    {&AbendRecord::abend_time, field::abend_time},
    {&AbendRecord::restore_time, field::restore_time},
};

struct Text {
    std::string AbendRecord::*member;
    std::size_t offset;
    std::size_t width;
    unsigned which;  // its RecordTexts bit
};
constexpr Text text_fields[] = {
    {&AbendRecord::server_name, field::server_name, field::server_name_width, server_name_text},
    {&AbendRecord::abend_reason, field::abend_reason, field::abend_reason_width, abend_reason_text},
    {&AbendRecord::os_version_1, field::os_version_1, field::os_version_1_width, os_version_texts},
    {&AbendRecord::os_version_2, field::os_version_2, field::os_version_2_width, os_version_texts},
    {&AbendRecord::os_version_3, field::os_version_3, field::os_version_3_width, os_version_texts},
    {&AbendRecord::running_process, field::running_process, field::running_process_width,
     running_process_text},
};

// The digest's mixing: the 128-bit product of two words folded to 64 bits, four lanes of 16
// bytes a step, each lane's state entering the next product; the last 16 bytes (read where they
// end, so that they overlap what went before) and the length are folded in at the end.
__extension__ typedef unsigned __int128 product;
constexpr std::uint64_t key_0 = 0xa0761d6478bd642full;
constexpr std::uint64_t key_1 = 0xe7037ed1a0b428dbull;
constexpr std::uint64_t key_2 = 0x8ebc6af09c88c6e3ull;
constexpr std::uint64_t key_3 = 0x589965cc75374cc3ull;

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    const product r = static_cast<product>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}
// In the host's byte order: a digest is compared only with one made by the same process.
std::uint64_t word_at(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
std::uint64_t word_at_4(const std::uint8_t* p) {
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

}  // namespace

std::uint64_t record_digest_plain(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    const std::uint64_t seed = mix(n ^ key_0, key_1);
    std::uint64_t lane[4] = {seed ^ key_0, seed ^ key_1, seed ^ key_2, seed ^ key_3};
    for (; n > 64; p += 64, n -= 64) {
        lane[0] = mix(word_at(p) ^ key_0, word_at(p + 8) ^ lane[0]);
        lane[1] = mix(word_at(p + 16) ^ key_1, word_at(p + 24) ^ lane[1]);
        lane[2] = mix(word_at(p + 32) ^ key_2, word_at(p + 40) ^ lane[2]);
        lane[3] = mix(word_at(p + 48) ^ key_3, word_at(p + 56) ^ lane[3]);
    }
    for (; n > 16; p += 16, n -= 16) lane[0] = mix(word_at(p) ^ key_1, word_at(p + 8) ^ lane[0]);
    // 1 to 16 bytes are left (none of an empty span).
    std::uint64_t a = 0, b = 0;
    if (bytes.size() >= 16) {
        a = word_at(p + n - 16);
        b = word_at(p + n - 8);
    } else if (n >= 8) {
        a = word_at(p);
        b = word_at(p + n - 8);
    } else if (n >= 4) {
        a = word_at_4(p);
        b = word_at_4(p + n - 4);
    } else if (n > 0) {
        a = (std::uint64_t{p[0]} << 16) | (std::uint64_t{p[n / 2]} << 8) | p[n - 1];
    }
    lane[0] = mix(a ^ key_1, b ^ lane[0]);
    return mix(mix(lane[0] ^ lane[1], lane[2] ^ lane[3]) ^ key_2, bytes.size() ^ key_3);
}

#if VIGILOR_WIDE_DIGEST
namespace {

// One 32-byte piece into four 64-bit sums: each word keyed, the product of its two halves, and
// the word itself added to its neighbour's sum, so that a bit of it changes that sum by exactly
// its own value whatever the product does.
__attribute__((target("avx2"))) __m256i add_piece(__m256i sums, const std::uint8_t* p,
                                                  __m256i key) {
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i keyed = _mm256_xor_si256(words, key);
    const __m256i halves = _mm256_mul_epu32(keyed, _mm256_srli_epi64(keyed, 32));
    const __m256i swapped = _mm256_shuffle_epi32(words, 0x4e);  // the words of each 16 bytes
    return _mm256_add_epi64(sums, _mm256_add_epi64(halves, swapped));
}

__attribute__((target("avx2"))) __m256i keys(std::uint64_t a, std::uint64_t b, std::uint64_t c,
                                             std::uint64_t d) {
    return _mm256_set_epi64x(static_cast<long long>(d), static_cast<long long>(c),
                             static_cast<long long>(b), static_cast<long long>(a));
}

}  // namespace

// 64 bytes a step into two vectors of sums, keyed by the step, the last 64 bytes (read where they
// end, so that they overlap what went before) into two more with keys of their own; the vectors
// folded into four words, which are folded as the plain way folds its lanes, and the length last.
__attribute__((target("avx2"))) std::uint64_t record_digest_wide(
    std::span<const std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    if (n < 64) return record_digest_plain(bytes);
    const std::uint8_t* p = bytes.data();
    const __m256i k0 = keys(key_0, key_1, key_2, key_3), k1 = keys(key_2, key_3, key_0, key_1);
    const __m256i k2 = keys(key_1, key_0, key_3, key_2), k3 = keys(key_3, key_2, key_1, key_0);
    __m256i s0 = k1, s1 = k0;
    // Each step's keys are the last step's plus an odd constant: the sums add, and added with
    // one key at every step, two pieces that trade places (or a piece moved by 64 bytes over
    // pieces like each other, blank screen cells) would leave them as they were.
    const __m256i step = _mm256_set1_epi64x(static_cast<long long>(0x9E3779B97F4A7C15ull));
    __m256i key_a = k0, key_b = k1;
    for (std::size_t at = 0; at + 64 < n; at += 64) {
        s0 = add_piece(s0, p + at, key_a);
        s1 = add_piece(s1, p + at + 32, key_b);
        key_a = _mm256_add_epi64(key_a, step);
        key_b = _mm256_add_epi64(key_b, step);
    }
    const __m256i s2 = add_piece(k3, p + n - 64, k2), s3 = add_piece(k2, p + n - 32, k3);
    // The last pieces' sums turned by 29 bits: a bit read twice changes two sums by the same
    // amount at the same place, which would cancel in the sums' XOR; turned, it cannot.
    const __m256i last = _mm256_xor_si256(s2, s3);
    const __m256i turned =
        _mm256_or_si256(_mm256_slli_epi64(last, 29), _mm256_srli_epi64(last, 35));
    const __m256i folded = _mm256_xor_si256(_mm256_xor_si256(s0, s1), turned);
    alignas(32) std::uint64_t lane[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lane), folded);
    return mix(mix(lane[0] ^ key_0, lane[1] ^ key_1) ^ mix(lane[2] ^ key_2, lane[3] ^ key_3),
               n ^ key_3);
}

bool wide_digest_runs() {
    static const bool runs = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return runs;
}
#else
std::uint64_t record_digest_wide(std::span<const std::uint8_t> bytes) {
    return record_digest_plain(bytes);
}

bool wide_digest_runs() {
    return false;
}
#endif

std::uint64_t record_digest(std::span<const std::uint8_t> bytes) {
    static const auto digest = wide_digest_runs() ? record_digest_wide : record_digest_plain;
    return digest(bytes);
}

RecordBytes::RecordBytes(std::span<const std::uint8_t> bytes) {
    std::copy_n(bytes.begin(), std::min(bytes.size(), record_size), bytes_.begin());
}

std::int32_t RecordBytes::abend_time() const {
    return p::get_i32(bytes_, field::abend_time);
}
std::int32_t RecordBytes::screen_count() const {
    return p::get_i32(bytes_, field::screen_count);
}
std::string_view RecordBytes::server_name() const {
    return text_view(bytes_, field::server_name, field::server_name_width);
}
std::string_view RecordBytes::abend_reason() const {
    return text_view(bytes_, field::abend_reason, field::abend_reason_width);
}
std::string_view RecordBytes::running_process() const {
    return text_view(bytes_, field::running_process, field::running_process_width);
}
std::int32_t RecordBytes::exception_number() const {
    return p::get_i32(bytes_, field::exception_number);
}
std::int32_t RecordBytes::downtime() const {
    return p::wrap_sub32(p::get_i32(bytes_, field::restore_time), abend_time());
}

AbendRecord decode_record(const RecordBytes& record_bytes) {
    AbendRecord r;
    decode_record_into(record_bytes, r);
    return r;
}

void decode_record_into(const RecordBytes& record_bytes, AbendRecord& r, unsigned texts) {
    if (texts & bytes_only) return;
    auto b = record_bytes.bytes();
    for (const auto& t : text_fields) {
        if (texts & t.which)
            (r.*t.member).assign(text_view(b, t.offset, t.width));
        else
            (r.*t.member).clear();
    }
    if (texts & times_only) {
        // A record reused from entry to entry keeps none of the last one's numbers.
        for (const auto& f : int_fields) r.*f.member = 0;
        r.stack_bytes.fill(0);
        r.abend_time = p::get_i32(b, field::abend_time);
        r.restore_time = p::get_i32(b, field::restore_time);
        r.screen_count = p::get_i32(b, field::screen_count);
        return;
    }
    for (const auto& f : int_fields) r.*f.member = p::get_i32(b, f.offset);
    std::copy_n(b.begin() + field::stack_bytes, stack_size, r.stack_bytes.begin());
}

// Decoding a record and encoding it again need not give the same bytes: whatever followed a text's
// NUL is dropped, and a text that filled its field, such as a 48-character server name, comes back
// as 47 characters and a NUL.
RecordBytes encode_record(const AbendRecord& r) {
    RecordBytes out;
    auto b = out.mutable_bytes();
    for (const auto& t : text_fields) p::put_text(b, t.offset, t.width, r.*t.member);
    for (const auto& f : int_fields) p::put_i32(b, f.offset, r.*f.member);
    std::copy(r.stack_bytes.begin(), r.stack_bytes.end(), b.begin() + field::stack_bytes);
    return out;
}

SavedScreen decode_screen(std::span<const std::uint8_t> bytes) {
    // Padding to full size first keeps the fixed offsets below in range. An input of 100 bytes
    // gives the 80-byte name and 20 image bytes; the other 3980 stay zero.
    std::array<std::uint8_t, saved_screen_size> whole{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), saved_screen_size), whole.begin());
    SavedScreen s;
    s.screen_name = std::string(text_view(whole, 0, screen_name_size));
    std::copy_n(whole.begin() + screen_name_size, screen_image_size, s.screen_image.begin());
    return s;
}

std::array<std::uint8_t, saved_screen_size> encode_screen(const SavedScreen& screen) {
    std::array<std::uint8_t, saved_screen_size> out{};
    p::put_text(out, 0, screen_name_size, screen.screen_name);
    std::copy(screen.screen_image.begin(), screen.screen_image.end(),
              out.begin() + screen_name_size);
    return out;
}

bool is_processor_exception(const AbendRecord& record) {
    return record.exception_number < 32;
}

std::int32_t downtime(const AbendRecord& record) {
    return p::wrap_sub32(record.restore_time, record.abend_time);
}

bool screen_name_matches(std::string_view a, std::string_view b) {
    return platform::equal_ignoring_ascii_case(a, b);
}

}  // namespace vigilor::history
