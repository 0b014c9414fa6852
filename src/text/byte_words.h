#pragma once

#include <bit>
#include <cstdint>

// Eight bytes of a text tested at once, read into a word with memcpy: the
// first byte is the word's low byte, so the lowest flagged byte is the first.
static_assert(std::endian::native == std::endian::little);

inline constexpr std::uint64_t byte_ones = 0x0101010101010101ULL;
inline constexpr std::uint64_t byte_high_bits = 0x8080808080808080ULL;

// The high bit of each zero byte of a word whose bytes are all below 0x80;
// exact up to the first zero byte.
constexpr std::uint64_t zero_bytes(std::uint64_t word) { return (word - byte_ones) & ~word & byte_high_bits; }
