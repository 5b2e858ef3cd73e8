#pragma once
// Small readers for the format parsers: fixed-offset compares that never look
// past the bytes given, and big- and little-endian words (le:: from
// fat_records.h for the little-endian ones).

#include "engine/fat/fat_records.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace be {
inline std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint32_t get32(const unsigned char* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
} // namespace be

// True when `length` bytes hold `n` bytes at `offset` equal to `bytes`.
inline bool bytes_at(const unsigned char* data, std::int64_t length, std::int64_t offset, const void* bytes,
                     std::size_t n)
{
    return data && offset >= 0 && length >= offset && static_cast<std::uint64_t>(length - offset) >= n &&
           std::memcmp(data + offset, bytes, n) == 0;
}

// bytes_at for a text literal, without its NUL.
template <std::size_t N>
inline bool text_at(const unsigned char* data, std::int64_t length, std::int64_t offset, const char (&text)[N])
{
    return bytes_at(data, length, offset, text, N - 1);
}
