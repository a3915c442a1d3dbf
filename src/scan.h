// Finding white space in bytes of input, as the C locale counts it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Whether c is blank, \t, \n, \v, \f or \r: one comparison for the bytes
// past the blank, which words are made of, and a look-up in a 64-bit mask
// for the others.
inline bool is_space(char c) {
  constexpr std::uint64_t kSpaces = 1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\v' |
                                    1ull << '\f' | 1ull << '\r';
  auto u = static_cast<unsigned char>(c);
  return u <= ' ' && (kSpaces >> u & 1) != 0;
}

// For scans eight bytes at a time: a 1 in every byte of a 64-bit word.
inline constexpr std::uint64_t kOnes = 0x0101010101010101;

// How far past the NUL that ends the text in a buffer the in-place scans of
// numbers read at most: one load of eight bytes that starts at the NUL or
// just before it.
inline constexpr std::size_t kScanOverread = 8;

// Eight bytes from p, the first in the lowest byte on a little-endian
// machine.
inline std::uint64_t load8(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// The first white space byte in [p, end), or end.
//
// Quick road: eight bytes at a time in a 64-bit word, so that a word of a
// few digits takes one step, not one per byte. Every byte that is white space
// is below 0x21, and the "has a byte less than n" test of the Bit Twiddling
// Hacks, (x - n * ones) & ~x & 0x80 * ones, finds the first such byte exactly
// (later ones may be marked wrongly by a borrow, and are not looked at); a
// control byte that is not white space is stepped over. The table of stream_test.cc
// runs words with such bytes through both roads.
inline const char* find_space(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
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
  }
  while (p < end && !is_space(*p))
    ++p;
  return p;
}
