// The fast paths for the numbers people type, read where they lie in the
// input buffer, and for the results they get, written straight into the
// output buffer: inline, so that the dialogue's loop pays for no call. What
// they leave, the slow paths of number.cc take.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decimal.h"
#include "scan.h"

namespace fast_path {

// The digits are read eight at a time as one 64-bit word: SWAR (SIMD within
// a register), the eight-digit parse and check that fast_float has as
// parse_eight_digits_unrolled and is_made_of_eight_digits_fast, credited
// there to @aqrit (see also Daniel Lemire, "Quickly parsing eight digits").
// Unlike those, these take a run of 0 to 8 digits that ends anywhere in the
// word.

// Eight bytes from p, the first in the lowest byte, minus '0' (0x30) in
// every byte: a digit's byte is then its value, below 10. A borrow starts only at a byte below
// '0', so the bytes up to the first that is not a digit, that one included,
// are exact.
inline std::uint64_t load_digits(const char* p) {
  return load8(p) - kOnes * '0';
}

// How many bytes of t (load_digits), from the lowest, are digits, 8 for all
// of them. A byte b is a digit when b < 10: the top bit (0x80) marks the
// bytes that were below '0' (they borrowed, or wrapped to 0xd0 and up), and
// adding 0x76 = 0x80 - 10 carries into the top bit of every byte of 10 or
// more (those up to 0x7f; the higher ones have it already). A borrow or
// carry may mark bytes after the first that is not a digit, which are not
// looked at.
inline std::uint64_t not_digits(std::uint64_t t) {
  return (t | (t + kOnes * (0x80 - 10))) & kOnes * 0x80;
}
inline unsigned leading_digits(std::uint64_t t) {
  return static_cast<unsigned>(std::countr_zero(not_digits(t))) / 8;
}

// 2^(32 - 8 * count), count 0 to 4, and 2^(64 - 8 * count), count 5 to 8:
// a multiplication by one moves the lowest count bytes of a word to its top
// (and none gives 0), as a shift by the variable count does, in one
// instruction where the shift takes three (and a register of its own on
// x86).
inline constexpr std::uint32_t kToTop32[] = {0, 1u << 24, 1u << 16, 1u << 8, 1};
inline constexpr std::uint64_t kToTop64[] = {std::uint64_t{1} << 24, std::uint64_t{1} << 16,
                                             std::uint64_t{1} << 8, 1};

// The value of the digits in the lowest count bytes of t (load_digits), 0 to
// 8 of them, the lowest byte the most significant digit. They are moved to
// the top of the word, so that unused bytes are 0, and then joined in pairs,
// then fours, then eights, a multiplication each:
//   t * 10 + (t >> 8)  makes each byte 10 * itself + the next byte: the even
//                      bytes (lowest first) hold two-digit values, < 100;
//   & 0x00ff...00ff    keeps those, one in each 16-bit lane;
//   * (1 + (100 << 16)) >> 16  adds each lane, times 100, to the lane above
//                      it, and keeps the top of it: four digits, < 10^4, in
//                      each 32-bit lane;
// and on eight digits the same with 10^4 and 32 bits, written as two
// multiplications by 100 + 10^6 << 32 and 1 + 10^4 << 32 of the lanes of
// 16 bits at bytes 0 and 4 and at bytes 2 and 6.
inline std::uint64_t value_of_digits(std::uint64_t t, unsigned count) {
  if (count <= 4) {  // in 32 bits, a step fewer; no digits (count 0) give 0
    std::uint32_t u = static_cast<std::uint32_t>(t) * kToTop32[count];
    u = u * 10 + (u >> 8);
    return (u & 0x00ff00ff) * (1 + (100 << 16)) >> 16;
  }
  t *= kToTop64[count - 5];
  t = t * 10 + (t >> 8);
  constexpr std::uint64_t kLow = 0x000000ff000000ff;
  return ((t & kLow) * (100 + (1000000ull << 32)) + ((t >> 16) & kLow) * (1 + (10000ull << 32))) >>
         32;
}

// Up to eight digits of a number, as read_run finds them.
struct Run {
  std::uint64_t t;    // the digits, less '0', from the lowest byte
  unsigned count;     // how many, 0 to 8
  unsigned decimals;  // how many of them come after a point
  const char* end;    // the byte after them
};

// The digits before a point, the lowest `before` bytes of t, and those
// after it, from the lowest byte of u, in one word: the point taken out.
inline std::uint64_t join(std::uint64_t t, std::uint64_t u, unsigned before) {
  return (t & ((std::uint64_t{1} << 8 * before) - 1)) | u << 8 * before;
}

// Reads up to eight digits at p, one load for those before a point and one
// for those after it, joined. When the digits come after a point read
// before, all are decimals, and a point ends them.
inline Run read_run(const char* p, bool after_point) {
  std::uint64_t t = load_digits(p);
  unsigned before = leading_digits(t);
  if (after_point)
    return {t, before, before, p + before};
  if (before == 8 || p[before] != '.')
    return {t, before, 0, p + before};
  t = join(t, load_digits(p + before + 1), before);
  unsigned count = leading_digits(t);
  return {t, count, count - before, p + count + 1};
}

// Powers of ten up to 10^7, as integers: a run of digits has at most 7 before
// another run is joined to it.
inline constexpr std::uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// Powers of ten up to 10^22, the last that a double holds exactly.
inline constexpr double kPow10Double[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// What parse_float read: the white space byte after the number, and its
// value; or an end of nullptr, for a word it leaves to the slow path. (Given
// back in two registers, where a value stored through a pointer would keep
// the loops that read numbers from holding it in one.)
struct Parsed {
  const char* end;
  float value;
};

// A double's fraction has 52 bits, a float's 23: rounding a normal double
// to float drops the low 29 bits of its fraction. The double lies exactly
// halfway between two floats when the dropped bits are 1 followed by zeros.
inline constexpr int kDroppedBits = 52 - 23;
inline constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
inline constexpr std::uint64_t kHalfway = std::uint64_t{1} << (kDroppedBits - 1);

// q, the correctly rounded double of a value whose float is normal, as a
// float, negated when negative, read up to end; or an end of nullptr when q
// lies halfway between two floats. Rounding to float gives the correctly rounded
// float of the exact value unless q lies exactly halfway (the exact value
// may lie to either side of it), which is left to the slow path.
inline Parsed to_float(double q, const char* end, bool negative) {
  std::uint64_t bits;
  std::memcpy(&bits, &q, sizeof bits);
  if ((bits & kDroppedMask) == kHalfway)
    return {nullptr, 0.0f};
  float f = static_cast<float>(q);
  return {end, negative ? -f : f};
}

// m / 10^decimals, m below 10^15, and the exponent at e, when e is an 'e'
// or 'E' with an optional sign and one or two digits after it, white space
// after them. Clinger's fast path, as fast_float takes it: m and 10^k, k up
// to 22, are exact doubles, so one multiplication or division rounds
// m * 10^-k or m / 10^k correctly to double, a value between 10^-22 and
// 10^37, whose float is normal. Any other exponent is left to the slow
// path.
inline Parsed with_exponent(std::uint64_t m, unsigned decimals, const char* e, bool negative) {
  if ((*e | 0x20) != 'e')
    return {nullptr, 0.0f};
  bool minus = e[1] == '-';
  const char* p = e + 1 + (minus || e[1] == '+');
  std::uint64_t t = load_digits(p);
  unsigned n = leading_digits(t);
  if (n - 1 >= 2 || !is_space(p[n]))
    return {nullptr, 0.0f};
  auto exponent = static_cast<int>(value_of_digits(t, n));
  int scale = static_cast<int>(decimals) + (minus ? exponent : -exponent);  // m / 10^scale
  if (scale < -22 || scale > 22)
    return {nullptr, 0.0f};
  auto d = static_cast<double>(static_cast<std::int64_t>(m));
  double q = scale >= 0 ? d / kPow10Double[scale] : d * kPow10Double[-scale];
  return to_float(q, p + n, negative);
}

// m / 10^decimals, m below 10^15, and the exponent at end if there is one,
// as parse_float gives it: by Clinger's fast path in double.
inline Parsed clinger_fast_path(std::uint64_t m, unsigned decimals, const char* end,
                                bool negative) {
  if (!is_space(*end))
    return with_exponent(m, decimals, end, negative);
  double q = static_cast<double>(static_cast<std::int64_t>(m)) / kPow10Double[decimals];
  return to_float(q, end, negative);
}

// The number whose first eight digits run holds, with up to seven more, as
// parse_float gives it.
inline Parsed scan_rest(Run run, bool negative) {
  Run rest = read_run(run.end, run.decimals > 0);
  if (rest.count == 8)
    return {nullptr, 0.0f};
  std::uint64_t m =
      value_of_digits(run.t, 8) * kPow10[rest.count] + value_of_digits(rest.t, rest.count);
  return clinger_fast_path(m, run.decimals + rest.decimals, rest.end, negative);
}

// Powers of ten up to 10^7 as floats, and their negatives after them: a
// number of up to 7 digits with the sign in its divisor.
inline constexpr float kSignedPow10Float[] = {1e0f,  1e1f,  1e2f,  1e3f,  1e4f,  1e5f,
                                              1e6f,  1e7f,  -1e0f, -1e1f, -1e2f, -1e3f,
                                              -1e4f, -1e5f, -1e6f, -1e7f};

// parse_float from digits, the number's first digit or point on, the value
// negated when negative; digit_first when the caller knows that digits
// starts with a digit, which saves the check for a point alone.
[[gnu::always_inline]] inline Parsed parse_unsigned(const char* digits, bool negative,
                                                    bool digit_first) {
  std::uint64_t t = load_digits(digits);
  std::uint64_t not_digit = not_digits(t);
  if (not_digit == 0)  // 8 digits, and maybe more
    return scan_rest({t, 8, 0, digits + 8}, negative);
  // Eight digits are told by the mask before the count is taken, so that
  // the count needs no test for a mask of none (bench/README.md has what
  // that saves).
  unsigned before = static_cast<unsigned>(std::countr_zero(not_digit)) / 8;
  const char* end = digits + before;
  unsigned decimals = 0;
  if (*end == '.') {
    std::uint64_t u = load_digits(end + 1);
    decimals = leading_digits(u);
    end += 1 + decimals;
    if (before + decimals > 7) {
      if (decimals == 8)  // and maybe more: the first eight digits joined
        return scan_rest({join(t, u, before), 8, 8 - before, digits + 9}, negative);
      // 1 to 7 on each side
      std::uint64_t m =
          value_of_digits(t, before) * kPow10[decimals] + value_of_digits(u, decimals);
      return clinger_fast_path(m, decimals, end, negative);
    }
    t = join(t, u, before);
  }
  unsigned count = before + decimals;
  if (!digit_first && count == 0)
    return {nullptr, 0.0f};
  auto m = static_cast<std::uint32_t>(value_of_digits(t, count));
  if (!is_space(*end))  // an exponent, or not a number
    return with_exponent(m, decimals, end, negative);
  return {end, static_cast<float>(static_cast<std::int32_t>(m)) /
                   kSignedPow10Float[8 * negative + decimals]};
}

// Reads at p a word of an optional sign, then at most 15 digits with at most
// one point, then maybe an exponent of one or two digits, and gives the
// white space byte after it, with its value, or an end of nullptr, leaving
// the word to the slow path. The text must go on to a byte that is neither
// digit nor point (a NUL, say), with kScanOverread more readable bytes after
// it.
//
// The numbers most people type, up to 7 digits with at most one point, take
// one load for the digits before a point and one for those after it, joined
// under them in one word; their value, below 10^7 < 2^24, and 10^k, k up to
// 7, are exact floats, so one division rounds m / 10^k correctly, and with
// the sign in the divisor, -(m / 10^k) too (IEEE 754 division is symmetric
// in the signs; a zero comes out as -0 when negative, as a conversion gives
// it). Up to 7 digits on each side of a point take Clinger's fast path in
// double, 8 or more on one side a step more (scan_rest), and an exponent
// Clinger's fast path with its power of ten (with_exponent). The tests of
// number_test.cc take the words of their tables by this path and by the
// slow one, and AgreesWithStrtof random words of every shape.
[[gnu::always_inline]] inline Parsed parse_float(const char* p) {
  // A number without a sign, as most are, takes no step for one.
  if (is_digit(*p))
    return parse_unsigned(p, false, true);
  if (*p != '-' && *p != '+' && *p != '.')
    return {nullptr, 0.0f};
  return parse_unsigned(p + (*p != '.'), *p == '-', false);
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
  std::uint64_t high = static_cast<std::uint32_t>(n) / 10000;  // a 32-bit division: n < 2^32
  std::uint64_t x = high | (n - high * 10000) << 32;
  std::uint64_t hundreds = (x * kBy100 >> 20) & 0x0000007f0000007f;  // below 100: 7 bits
  x = (x - hundreds * 100) << 16 | hundreds;
  std::uint64_t tens = (x * kBy10 >> 10) & 0x000f000f000f000f;  // below 10: 4 bits
  return (x - tens * 10) << 8 | tens;
}

// Writes q at dst as ::write_fixed2 (number.h) does, when its size is below
// 10^14, and returns the end of what it wrote; otherwise (NaN and the
// infinities too) returns nullptr. Below 99.995, as most results are, the
// one or two digits before the point and the two after it are worked out
// with one division and copied from a table; otherwise the digits are made
// eight at a time and copied with the point put in. The test
// AgreesWithPrintf checks it against printf, and format_check_all every
// float.
[[gnu::always_inline]] inline char* write_fixed2(float q, char* dst) {
  double h = hundredths(q);
  // 0.00 to 9.99, the most common, with one test that NaN fails too: an h
  // below 999.5 rounds to at most 999.
  if (h < 999.5) {
    std::uint64_t n = rounded(h);
    if (std::signbit(q))
      *dst++ = '-';
    auto whole = static_cast<std::uint32_t>(n) / 100;
    dst[0] = static_cast<char>('0' + whole);
    dst[1] = '.';
    std::memcpy(dst + 2, kPairs + 2 * (n - 100 * whole), 2);
    return dst + 4;
  }
  if (!(h < 1e16))
    return nullptr;              // NaN too
  std::uint64_t n = rounded(h);  // below 10^16: so large an h is whole
  if (std::signbit(q))
    *dst++ = '-';
  if (n < 10000) {
    auto whole = static_cast<std::uint32_t>(n) / 100;
    std::memcpy(dst, kPairs + 2 * whole, 2);
    dst[2] = '.';
    std::memcpy(dst + 3, kPairs + 2 * (n - 100 * whole), 2);
    return dst + 5;
  }
  // The digits are made eight at a time, 0 to 9 in each byte, and stored
  // as text with their leading zeros dropped, but the one before the point.
  // The store of the whole part stores the cents too; they are overwritten.
  char* point;
  std::uint64_t text;  // the last eight digits, with the cents
  if (n < 100000000) {
    std::uint64_t digits = eight_digits(n);
    // n >= 10^4: one of the first four of its eight digits is not 0.
    auto zeros = static_cast<unsigned>(std::countr_zero(digits)) / 8;
    text = digits + kOnes * '0';
    store8(dst, text >> (8 * zeros));
    point = dst + 6 - zeros;
  } else {
    std::uint64_t high = n / 100000000;
    std::uint64_t first = eight_digits(high);
    auto zeros = static_cast<unsigned>(std::countr_zero(first)) / 8;  // high is not 0
    store8(dst, (first + kOnes * '0') >> (8 * zeros));
    text = eight_digits(n - high * 100000000) + kOnes * '0';
    point = dst + 14 - zeros;
    store8(point - 6, text);
  }
  point[0] = '.';
  point[1] = static_cast<char>(text >> 48);
  point[2] = static_cast<char>(text >> 56);
  return point + 3;
}

}  // namespace fast_path
