// The quick roads for the numbers people type, read where they lie in the
// input buffer, and for the results they get, written straight into the
// output buffer: inline, so that the dialogue's loop pays for no call.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan.h"

namespace plain_number {

// The digits of a plain number: m is their value, count how many there are,
// and decimals how many of them come after the point.
struct Digits {
  std::uint64_t m;
  std::size_t count;
  std::size_t decimals;
};

inline bool is_digit(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'} < 10;
}

// How many bytes of x, from the lowest, are digits, 8 for all of them.
// After taking '0' from every byte, a digit is a byte below 10: the top bit
// of t marks the bytes that were below '0', and adding 0x76 (0x80 - 10) sets
// it in those that are 10 or more. (A borrow or carry may mark bytes after
// the first that is not a digit, which are not looked at.)
inline std::size_t leading_digits(std::uint64_t x) {
  std::uint64_t t = x - kOnes * '0';
  std::uint64_t not_digit = (t | (t + kOnes * (0x80 - 10))) & kOnes * 0x80;
  return static_cast<std::size_t>(std::countr_zero(not_digit)) / 8;
}

// The value of the digits in the lowest count bytes of x, 1 to 8 of them,
// the lowest byte the most significant digit: two digits at a time, then
// four, then eight, with a multiplication each; four at most in 32 bits.
inline std::uint64_t digits_value(std::uint64_t x, std::size_t count) {
  std::uint64_t t = x - kOnes * '0';
  if (count <= 4) {
    auto u = static_cast<std::uint32_t>(t) << ((0 - 8 * count) & 31);  // 32 - 8 count
    u = u * 10 + (u >> 8);
    return (u & 0x00ff00ff) * (1 + (100 << 16)) >> 16;
  }
  t <<= (0 - 8 * count) & 63;  // 64 - 8 count
  t = t * 10 + (t >> 8);
  constexpr std::uint64_t kLow = 0x000000ff000000ff;
  return ((t & kLow) * (100 + (1000000ull << 32)) +
          ((t >> 16) & kLow) * (1 + (10000ull << 32))) >> 32;
}

inline constexpr std::uint64_t kPow10[] = {
    1,           10,           100,           1000,           10000,           100000,
    1000000,     10000000,     100000000,     1000000000,     10000000000,     100000000000,
    1000000000000, 10000000000000, 100000000000000, 1000000000000000, 10000000000000000};

// Reads the digits at p, eight bytes at a time, up to 16 of them: returns
// how many there are (16 when there may be more) and stores their value in
// *value. Needs 16 readable bytes at p, or fewer after a byte that is not
// a digit.
inline std::size_t read_digits(const char* p, std::uint64_t* value) {
  std::uint64_t x = load8(p);
  std::size_t n = leading_digits(x);
  if (n < 8) {
    *value = n == 0 ? 0 : digits_value(x, n);
    return n;
  }
  std::uint64_t y = load8(p + 8);
  std::size_t m = leading_digits(y);
  *value = digits_value(x, 8) * kPow10[m] + (m == 0 ? 0 : digits_value(y, m));
  return 8 + m;
}

// Reads digits with at most one point at p, 15 of them at most, and returns
// the byte after them, or nullptr when there are none or more than 15: the
// digits before the point in one eight-byte step (two for more than 8), and
// those after it likewise.
inline const char* scan_digits(const char* p, Digits* d) {
  std::uint64_t whole;
  std::size_t before = read_digits(p, &whole);
  const char* end = p + before;
  std::uint64_t fraction = 0;
  std::size_t after = 0;
  if (*end == '.') {
    after = read_digits(end + 1, &fraction);
    end += 1 + after;
  }
  std::size_t count = before + after;
  if (count - 1 >= 15)  // none, or too many
    return nullptr;
  *d = {whole * kPow10[after] + fraction, count, after};
  return end;
}

// scan_digits a byte at a time, for big-endian machines: the value wraps
// around past 19 digits, but then the count refuses it.
inline const char* scan_digits_bytewise(const char* p, Digits* d) {
  const char* start = p;
  std::uint64_t m = 0;
  auto digits = [&] {
    for (; is_digit(*p); ++p)
      m = m * 10 + static_cast<unsigned>(*p - '0');
  };
  digits();
  auto count = static_cast<std::size_t>(p - start);
  std::size_t after = 0;
  if (*p == '.') {
    const char* fraction = ++p;
    digits();
    after = static_cast<std::size_t>(p - fraction);
    count += after;
  }
  if (count - 1 >= 15)
    return nullptr;
  *d = {m, count, after};
  return p;
}

// A double's fraction has 52 bits, a float's 23: rounding a normal double
// to float drops the low 29 bits of its fraction. The double lies exactly
// halfway between two floats when the dropped bits are 1 followed by zeros.
inline constexpr int kDroppedBits = 52 - 23;
inline constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
inline constexpr std::uint64_t kHalfway = std::uint64_t{1} << (kDroppedBits - 1);

// The value of d as a float, correctly rounded, negated when negative, into
// *value, and end when the byte there is white space; or nullptr, leaving
// the word to the general road.
//
// Clinger's fast path, as fast_float takes it: such a number is m / 10^k with
// m below 10^15, which is below 2^53, and k at most 15, so both are exact
// doubles and one division rounds m / 10^k correctly to double. Rounding that
// to float gives the correctly rounded float unless the double lies exactly
// halfway between two floats (the exact value may lie to either side of it),
// which is left to the general road. Every such value is a normal float,
// and rounding to nearest is the same for a value and its negation. The
// test AgreesWithStrtof runs random numbers through both roads;
// TakesPlainNumbersAndGivesUpOnTheRest and the dialogue's cases have a
// halfway case.
inline const char* to_float(const Digits& d, const char* end, bool negative, float* value) {
  static constexpr double kPow10Double[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  double q = static_cast<double>(static_cast<std::int64_t>(d.m)) / kPow10Double[d.decimals];
  std::uint64_t bits;
  std::memcpy(&bits, &q, sizeof bits);
  if ((bits & kDroppedMask) == kHalfway || !is_space(*end))
    return nullptr;  // halfway between two floats, or more to the word
  float f = static_cast<float>(q);
  *value = negative ? -f : f;
  return end;
}

// Reads at p a word of an optional sign, then at most 15 digits with at most
// one point. Returns the white space byte after it, with the value in *value,
// or nullptr, leaving the word to the general road. The text must go on to a
// byte that is neither digit nor point (a NUL, say), with 16 more readable
// bytes after it.
//
// The sign costs two comparisons here, where it used to send the number out
// of line; the tests of number_test.cc take the words of their tables by
// this road and by the general one.
inline const char* scan(const char* p, float* value) {
  bool negative = *p == '-';
  p += negative || *p == '+';
  Digits d;
  const char* end;
  if constexpr (std::endian::native == std::endian::little)
    end = scan_digits(p, &d);
  else
    end = scan_digits_bytewise(p, &d);
  return end == nullptr ? nullptr : to_float(d, end, negative, value);
}

// Division by d as a multiplication by m = 2^s / d + 1 and a shift by s,
// exact for every v below `below`: checked at compile time.
constexpr bool divides_exactly(std::uint64_t d, int s, std::uint64_t below) {
  std::uint64_t m = (std::uint64_t{1} << s) / d + 1;
  for (std::uint64_t v = 0; v < below; ++v)
    if ((v * m >> s) != v / d)
      return false;
  return true;
}
inline constexpr std::uint64_t kBy100 = (1 << 20) / 100 + 1;  // 10486: v / 100 for v < 10^4
inline constexpr std::uint64_t kBy10 = (1 << 10) / 10 + 1;    // 103: v / 10 for v < 100
static_assert(divides_exactly(100, 20, 10000) && divides_exactly(10, 10, 100));

// The eight decimal digits of n, below 10^8, with leading zeros, as values
// 0 to 9 in the bytes of a 64-bit word, the first digit in the lowest byte:
// n is split in two halves of four digits, each half in two of two digits,
// each of those in two digits, all the halves side by side in one word (a
// SWAR split, several lanes of one word divided at once: the products stay
// inside their lanes, and the masks keep the quotients' bits).
inline std::uint64_t eight_digits(std::uint64_t n) {
  std::uint64_t high = n / 10000;
  std::uint64_t x = high | (n - high * 10000) << 32;
  std::uint64_t hundreds = (x * kBy100 >> 20) & 0x0000007f0000007f;  // below 100: 7 bits
  x = (x - hundreds * 100) << 16 | hundreds;
  std::uint64_t tens = (x * kBy10 >> 10) & 0x000f000f000f000f;  // below 10: 4 bits
  return (x - tens * 10) << 8 | tens;
}

// 2^52: below it, adding and taking away 2^52 rounds a double to an integer.
inline constexpr double k2p52 = 4503599627370496.0;

// 100 |q|, exact in double (24 bits times 7 fit in 53).
inline double hundredths(float q) {
  return std::fabs(static_cast<double>(q) * 100.0);
}

// h, below 2^52, rounded to an integer, ties to even, as printf rounds the
// exact value of a float to two decimals.
inline std::uint64_t rounded(double h) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>((h + k2p52) - k2p52));
}

// Writes q at dst as write_fixed2 does, when it is below a million and the
// machine little-endian, and returns the end of what it wrote; otherwise
// returns nullptr. The digits are made all at once and copied with the point
// put in, where the general road divides by 100 a pair of digits at a time.
// The test AgreesWithPrintf checks both roads against printf.
inline char* write(float q, char* dst) {
  if constexpr (std::endian::native != std::endian::little)
    return nullptr;
  double h = hundredths(q);
  if (!(h < 99999999.5))
    return nullptr;  // NaN too
  std::uint64_t digits = eight_digits(rounded(h));
  if (std::signbit(q))
    *dst++ = '-';
  // Leading zeros are dropped, but the one before the point.
  auto zeros = static_cast<unsigned>(std::countr_zero(digits | std::uint64_t{1} << 40)) / 8;
  char* point = dst + 6 - zeros;
  std::uint64_t text = digits + kOnes * '0';
  std::uint64_t whole = text >> (8 * zeros);  // and the cents, overwritten
  auto cents = static_cast<std::uint16_t>(text >> 48);
  std::memcpy(dst, &whole, sizeof whole);
  *point = '.';
  std::memcpy(point + 1, &cents, sizeof cents);
  return point + 3;
}

}  // namespace plain_number
