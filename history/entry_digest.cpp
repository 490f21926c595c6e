/*
 * Folds an entry's record and then its screens, in reading order, into one running digest and byte
 * count.
 */
#include "history/entry_digest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>

namespace vigilor::history {
namespace {

// Each piece's own digest, folded into the running one in order.
std::uint64_t chain(std::uint64_t digest, std::span<const std::uint8_t> piece) {
    // The rotation makes the order of pieces count; the multiplier is odd, so the product loses no
    // bits.
    return (std::rotl(digest, 23) ^ record_digest(piece)) * 0x9E3779B185EBCA87ull;
}

}  // namespace

std::optional<EntryDigest> read_whole_entry(HistoryReader& reader, std::uint64_t limit,
                                            const std::function<void(const SavedScreen&)>& visit) {
    EntryDigest whole;
    auto take = [&](std::span<const std::uint8_t> bytes) {
        // The length never passes `limit`, so the subtraction cannot wrap: with limit 100 and 90
        // covered, a 40-byte piece adds its first 10.
        const std::uint64_t n = std::min<std::uint64_t>(bytes.size(), limit - whole.length);
        if (n == 0) return;
        whole.digest = chain(whole.digest, bytes.first(static_cast<std::size_t>(n)));
        whole.length += n;
    };
    take(reader.record_bytes().bytes().first(reader.record_length()));
    std::array<std::uint8_t, saved_screen_size> screen;
    for (;;) {
        const long long n = reader.read_screen_bytes(screen);
        if (n < 0) return std::nullopt;
        if (n == 0) return whole;
        const std::span<const std::uint8_t> got(screen.data(), static_cast<std::size_t>(n));
        take(got);
        // Screens past `limit` are still visited, though they no longer change the digest.
        if (visit) visit(decode_screen(got));
    }
}

}  // namespace vigilor::history
