#include "history/signature_cache.h"

#include <bit>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/bytes.h"

namespace vigilor::history {

namespace {

constexpr std::uint64_t mix_factor = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
    return (std::rotl(h, 5) ^ word) * mix_factor;
}

std::uint64_t load64(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

constexpr bool little_endian = std::endian::native == std::endian::little;

// The first `n` bytes (0 to 8) of a word as it lies in memory, the others zero.
std::uint64_t first_bytes(std::uint64_t word, std::size_t n) {
    if (n >= 8) return word;
    if (n == 0) return 0;
    if constexpr (little_endian)
        return word & ((std::uint64_t{1} << (8 * n)) - 1);
    else
        return word & ~((std::uint64_t{1} << (64 - 8 * n)) - 1);
}

// A quick hash of a text, eight bytes at a time, and the text's size: only the cache's table
// reads it. Its last word holds its last bytes and zero bytes after them, whether the text
// comes as a view or as a record's field (hash_field).
struct TextHash {
    std::uint64_t hash = 0;
    std::size_t size = 0;
};

// The words of a text in two lanes, even and odd, so that a long text's multiplies overlap;
// `tail(i)` gives the text's bytes from i on (fewer than 8) and zero bytes after them.
template <typename Tail>
std::uint64_t hash_words(const char* text, std::size_t n, Tail tail) {
    std::uint64_t even = 0, odd = 0;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        even = mix(even, load64(text + i));
        odd = mix(odd, load64(text + i + 8));
    }
    if (i + 8 <= n) {
        even = mix(even, load64(text + i));
        i += 8;
        if (i < n) odd = mix(odd, tail(i));
    } else if (i < n) {
        even = mix(even, tail(i));
    }
    return mix(even ^ std::rotl(odd, 29), n);
}

TextHash hash_text(std::string_view text) {
    const std::size_t n = text.size();
    return {hash_words(text.data(), n,
                       [&](std::size_t i) {
                           char last[8] = {};
                           text.copy(last, n - i, i);
                           return load64(last);
                       }),
            n};
}

// Where a record's text field of `width` bytes at `field` ends: at its first NUL or at the end
// of the field. Looks at 16 bytes at a time, up to 15 past the field, which the record holds
// (no text field ends within 16 bytes of the record's end).
std::size_t field_size(const std::uint8_t* field, std::size_t width) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t i = 0; i < width; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + i));
        const auto nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        if (nul != 0) return std::min(width, i + static_cast<std::size_t>(std::countr_zero(nul)));
    }
    return width;
#else
    const void* nul = std::memchr(field, 0, width);
    return nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - field) : width;
#endif
}

// hash_text of a record's text field, which ends at its first NUL or at the end of the field.
// Its last word is read whole (up to 7 bytes past the text, within the record) and the bytes
// after the text are masked off.
TextHash hash_field(const std::uint8_t* field, std::size_t width) {
    const std::size_t n = field_size(field, width);
    const auto* text = reinterpret_cast<const char*>(field);
    return {
        hash_words(text, n, [&](std::size_t i) { return first_bytes(load64(text + i), n - i); }),
        n};
}

// Two texts of the same size alike, eight bytes at a time (the last 8 once more when the size is
// no multiple of 8).
bool same_bytes(const char* a, const char* b, std::size_t n) {
    if (n < 8) return std::string_view(a, n) == std::string_view(b, n);
    std::uint64_t diff = 0;
    for (std::size_t i = 0; i + 8 <= n; i += 8) diff |= load64(a + i) ^ load64(b + i);
    return (diff | (load64(a + n - 8) ^ load64(b + n - 8))) == 0;
}

// The table's hash of a key, from its texts' hashes (made side by side: no dependence between
// them) and the class.
std::uint64_t key_hash(std::int32_t exception_class, std::uint64_t reason, std::uint64_t process) {
    // The words' high bits reach only the high bits of the products: a finish that folds
    // them down (MurmurHash3's), so that the low bits that place a key depend on every byte.
    std::uint64_t h = reason ^ std::rotl(process, 32) ^ static_cast<std::uint32_t>(exception_class);
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

std::uint64_t key_hash(std::int32_t exception_class, std::string_view reason,
                       std::string_view process) {
    return key_hash(exception_class, hash_text(reason).hash, hash_text(process).hash);
}

// The table's hash of a record's key and the sizes of its two texts, from its bytes.
struct RecordHash {
    std::uint64_t hash = 0;
    std::size_t reason_size = 0, process_size = 0;
};

RecordHash hash_record(const std::uint8_t* b) {
    const TextHash reason = hash_field(b + field::abend_reason, field::abend_reason_width);
    const TextHash process = hash_field(b + field::running_process, field::running_process_width);
    static_assert(field::running_process + field::running_process_width + 16 <= record_size);
    const std::int32_t exception_number =
        platform::get_i32(std::span<const std::uint8_t>(b, record_size), field::exception_number);
    const std::int32_t exception = exception_number < 32 ? exception_number : 32;
    return {key_hash(exception, reason.hash, process.hash), reason.size, process.size};
}

constexpr std::uint64_t tag_bits = 0xFFF0000000000000ull;
constexpr unsigned key_shift = 32;
constexpr std::uint64_t key_bits = 0x000FFFFF00000000ull;
static_assert(SignatureCache::default_text_limit / 8 < (key_bits >> key_shift));

}  // namespace

std::uint64_t SignatureCache::place_of(std::int32_t exception_number, std::string_view abend_reason,
                                       std::string_view running_process) {
    return key_hash(exception_number < 32 ? exception_number : 32, abend_reason, running_process);
}

SignatureCache::Head SignatureCache::head(std::uint32_t key) const {
    Head k;
    std::memcpy(&k, arena_.data() + key, sizeof k);
    return k;
}

void SignatureCache::set_value(const Found& found, std::uint32_t value) {
    if (found.key != no_key) slots_[found.slot] = (slots_[found.slot] & ~0xFFFFFFFFull) | value;
}

void SignatureCache::clear_values() {
    for (std::uint64_t& slot : slots_) slot &= ~0xFFFFFFFFull;
}

SignatureCache::Found SignatureCache::find(std::int32_t exception_number,
                                           std::string_view abend_reason,
                                           std::string_view running_process) {
    if (!looking_)
        return {signature_id(exception_number, abend_reason, running_process),
                no_key,
                0,
                0,
                abend_reason,
                running_process};
    const std::int32_t exception = exception_number < 32 ? exception_number : 32;
    return look_up(key_hash(exception, abend_reason, running_process), exception_number,
                   abend_reason, running_process);
}

SignatureCache::Found SignatureCache::find(const RecordBytes& record) {
    const std::int32_t exception_number = record.exception_number();
    if (!looking_) return find(exception_number, record.abend_reason(), record.running_process());
    const RecordHash h = hash_record(record.bytes().data());
    return look_up(record, h.hash, h.reason_size, h.process_size);
}

SignatureCache::Found SignatureCache::find(const HistoryReader& reader) {
    const RecordBytes& record = reader.record_bytes();
    const auto block = reader.block_from_record();
    if (!looking_ || !block) return find(record);
    // The hash made of the block's bytes at the record's offset under the record's generation
    // is of the bytes the record was copied from.
    const RecordHash h = next_.generation == block->generation && next_.offset == block->offset
                             ? RecordHash{next_.hash, next_.reason_size, next_.process_size}
                             : hash_record(record.bytes().data());
    next_.generation = 0;
    // The next record, when the block holds it whole: its hash now, its slot on the way.
    const std::int32_t screens = record.screen_count();
    if (screens >= 0) {
        const std::uint64_t after =
            record_size + static_cast<std::uint64_t>(screens) * saved_screen_size;
        if (block->bytes.size() >= record_size && block->bytes.size() - record_size >= after) {
            const RecordHash n = hash_record(block->bytes.data() + after);
            next_ = {block->offset + after, block->generation, n.hash, n.reason_size,
                     n.process_size};
            if (!slots_.empty()) __builtin_prefetch(&slots_[n.hash & (slots_.size() - 1)]);
        }
    }
    return look_up(record, h.hash, h.reason_size, h.process_size);
}

SignatureCache::Found SignatureCache::look_up(const RecordBytes& record, std::uint64_t hash,
                                              std::size_t reason_size, std::size_t process_size) {
    const std::uint8_t* b = record.bytes().data();
    return look_up(hash, record.exception_number(),
                   {reinterpret_cast<const char*>(b + field::abend_reason), reason_size},
                   {reinterpret_cast<const char*>(b + field::running_process), process_size});
}

SignatureCache::Found SignatureCache::look_up(std::uint64_t h, std::int32_t exception_number,
                                              std::string_view abend_reason,
                                              std::string_view running_process) {
    const std::int32_t exception = exception_number < 32 ? exception_number : 32;
    if (full_ && ++tried_ >= std::max(key_limit_, 1024u)) {
        looking_ = 2 * missed_ < tried_;
        tried_ = missed_ = 0;
    }
    bool too_far = false;
    if (!slots_.empty()) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t probes = 0;
        for (std::size_t at = h & mask; slots_[at] != 0; at = (at + 1) & mask) {
            if (++probes > probe_limit) {
                too_far = true;
                break;
            }
            const std::uint64_t slot = slots_[at];
            if ((slot & tag_bits) != (h & tag_bits)) continue;
            const auto key = static_cast<std::uint32_t>(((slot & key_bits) >> key_shift) - 1) * 8;
            const Head k = head(key);
            const char* texts = arena_.data() + key + sizeof(Head);
            if (k.exception_class == exception && k.reason_size == abend_reason.size() &&
                k.process_size == running_process.size() &&
                same_bytes(texts, abend_reason.data(), k.reason_size) &&
                same_bytes(texts + k.reason_size, running_process.data(), k.process_size))
                return {k.id, key,          static_cast<std::uint32_t>(slot),
                        at,   abend_reason, running_process};
        }
    }
    const SignatureId id = signature_id(exception_number, abend_reason, running_process);
    // Texts that all share one place (a file made to) are not kept past the limit.
    if (too_far) return {id, no_key, 0, 0, abend_reason, running_process};
    const std::size_t size =
        (sizeof(Head) + abend_reason.size() + running_process.size() + 7) & ~std::size_t{7};
    if (full_ || keys_ >= key_limit_ || abend_reason.size() > 0xFFFF ||
        running_process.size() > 0xFFFF || arena_.size() + size > text_limit_) {
        full_ = true;
        ++missed_;
        return {id, no_key, 0, 0, abend_reason, running_process};
    }
    if (10 * (keys_ + 1) > 7 * slots_.size()) {
        // Grow and place every key again, from its texts (a slot holds only the high bits of
        // the hash, its place came from the low ones).
        std::vector<std::uint64_t> grown(std::max<std::size_t>(1024, 2 * slots_.size()), 0);
        const std::size_t mask = grown.size() - 1;
        for (const std::uint64_t slot : slots_) {
            if (slot == 0) continue;
            const auto key = static_cast<std::uint32_t>(((slot & key_bits) >> key_shift) - 1) * 8;
            std::size_t at = key_hash(head(key).exception_class, this->abend_reason(key),
                                      this->running_process(key)) &
                             mask;
            while (grown[at] != 0) at = (at + 1) & mask;
            grown[at] = slot;
        }
        slots_ = std::move(grown);
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = h & mask;
    for (std::size_t probes = 0; slots_[at] != 0; at = (at + 1) & mask)
        if (++probes >= probe_limit) return {id, no_key, 0, 0, abend_reason, running_process};
    const auto key = static_cast<std::uint32_t>(arena_.size());
    slots_[at] = (h & tag_bits) | (std::uint64_t{key / 8 + 1} << key_shift);
    const Head k{id, exception, static_cast<std::uint16_t>(abend_reason.size()),
                 static_cast<std::uint16_t>(running_process.size())};
    arena_.append(reinterpret_cast<const char*>(&k), sizeof k);
    arena_.append(abend_reason).append(running_process);
    arena_.resize(key + size, '\0');
    ++keys_;
    return {id, key, 0, at, abend_reason, running_process};
}

std::string_view SignatureCache::abend_reason(std::uint32_t key) const {
    return std::string_view(arena_).substr(key + sizeof(Head), head(key).reason_size);
}

std::string_view SignatureCache::running_process(std::uint32_t key) const {
    const Head k = head(key);
    return std::string_view(arena_).substr(key + sizeof(Head) + k.reason_size, k.process_size);
}

}  // namespace vigilor::history
