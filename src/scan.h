// Finding white space in bytes of input, as the C locale counts it; loads of
// eight bytes at a time, for the scans of input, and stores of eight, for
// writing results.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Whether a byte is white space as the C locale counts it (blank, \t, \n,
// \v, \f and \r), from one look-up in a table of the 256 bytes (bytes
// compared with 1, not bools: bench/README.md has why).
inline constexpr auto kIsSpace = [] {
  std::array<unsigned char, 256> table{};
  for (char c : std::string_view(" \t\n\v\f\r"))
    table[static_cast<unsigned char>(c)] = 1;
  return table;
}();
inline bool is_space(char c) {
  return kIsSpace[static_cast<unsigned char>(c)] == 1;
}

// For scans eight bytes at a time: a 1 in every byte of a 64-bit word.
inline constexpr std::uint64_t kOnes = 0x0101010101010101;

// How far past the NUL that ends the text in a buffer the in-place scans of
// numbers read at most: one load of eight bytes that starts at the NUL or
// just before it.
inline constexpr std::size_t kScanOverread = 8;

// The bytes of a 64-bit word swapped end for end (std::byteswap is C++23);
// compilers make this one instruction.
inline std::uint64_t byteswap(std::uint64_t x) {
  x = (x & 0x00ff00ff00ff00ff) << 8 | (x >> 8 & 0x00ff00ff00ff00ff);
  x = (x & 0x0000ffff0000ffff) << 16 | (x >> 16 & 0x0000ffff0000ffff);
  return x << 32 | x >> 32;
}

// Eight bytes from p as a 64-bit word, the first in the lowest byte, on
// machines of either byte order.
inline std::uint64_t load8(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  if constexpr (std::endian::native == std::endian::big)
    x = byteswap(x);
  return x;
}

// Stores x at p as eight bytes, its lowest byte first.
inline void store8(char* p, std::uint64_t x) {
  if constexpr (std::endian::native == std::endian::big)
    x = byteswap(x);
  std::memcpy(p, &x, sizeof x);
}

// The first white space byte in [p, end), or end.
//
// Fast path: eight bytes at a time in a 64-bit word (SWAR), so that a word of a
// few digits takes one step, not one per byte. Every byte that is white space
// is below 0x21, and the "has a byte less than n" test of the Bit Twiddling
// Hacks, (x - n * ones) & ~x & 0x80 * ones, finds the first such byte exactly
// (later ones may be marked wrongly by a borrow, and are not looked at); a
// control byte that is not white space is stepped over. The table of stream_test.cc
// runs words with such bytes through both paths.
inline const char* find_space(const char* p, const char* end) {
  while (end - p >= 8) {
    std::uint64_t x = load8(p);
    std::uint64_t below = (x - kOnes * 0x21) & ~x & kOnes * 0x80;
    if (below == 0) {
      p += 8;
      continue;
    }
    p += std::countr_zero(below) / 8;
    if (is_space(*p))
      return p;
    ++p;
  }
  while (p < end && !is_space(*p))
    ++p;
  return p;
}
