// Little-endian field access and wrapping 32-bit arithmetic for file records.
// Records are decoded field by field at their offsets; no struct is ever laid over file bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace vigilor::platform {

inline std::uint16_t get_u16(std::span<const std::uint8_t> b, std::size_t off) {
    return static_cast<std::uint16_t>(b[off] | (b[off + 1] << 8));
}
inline std::int16_t get_i16(std::span<const std::uint8_t> b, std::size_t off) {
    return static_cast<std::int16_t>(get_u16(b, off));
}
inline std::uint32_t get_u32(std::span<const std::uint8_t> b, std::size_t off) {
    return static_cast<std::uint32_t>(b[off]) | (static_cast<std::uint32_t>(b[off + 1]) << 8) |
           (static_cast<std::uint32_t>(b[off + 2]) << 16) |
           (static_cast<std::uint32_t>(b[off + 3]) << 24);
}
inline std::int32_t get_i32(std::span<const std::uint8_t> b, std::size_t off) {
    return static_cast<std::int32_t>(get_u32(b, off));
}
inline float get_f32(std::span<const std::uint8_t> b, std::size_t off) {
    std::uint32_t u = get_u32(b, off);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

inline void put_u16(std::span<std::uint8_t> b, std::size_t off, std::uint16_t v) {
    b[off] = static_cast<std::uint8_t>(v);
    b[off + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put_i16(std::span<std::uint8_t> b, std::size_t off, std::int16_t v) {
    put_u16(b, off, static_cast<std::uint16_t>(v));
}
inline void put_u32(std::span<std::uint8_t> b, std::size_t off, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put_i32(std::span<std::uint8_t> b, std::size_t off, std::int32_t v) {
    put_u32(b, off, static_cast<std::uint32_t>(v));
}
inline void put_f32(std::span<std::uint8_t> b, std::size_t off, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    put_u32(b, off, u);
}

// A text field: the bytes up to its first NUL, or the whole field when it holds none.
inline std::string get_text(std::span<const std::uint8_t> b, std::size_t off, std::size_t width) {
    const auto* p = b.data() + off;
    const void* nul = std::memchr(p, 0, width);
    std::size_t n =
        nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p) : width;
    return std::string(reinterpret_cast<const char*>(p), n);
}
// Writes a text into a field of `width` bytes: at most width-1 bytes and the NUL; the bytes
// after the NUL are left as they were.
inline void put_text(std::span<std::uint8_t> b, std::size_t off, std::size_t width,
                     std::string_view text) {
    if (width == 0) return;
    std::size_t n = text.size() < width - 1 ? text.size() : width - 1;
    std::memcpy(b.data() + off, text.data(), n);
    b[off + n] = 0;
}

// 32-bit arithmetic as the file's 32-bit fields wrap: defined for every value.
inline std::int32_t wrap_add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrap_sub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t wrap_mul32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace vigilor::platform
