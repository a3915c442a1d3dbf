#include "number.h"

#include <fast_float/fast_float.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

// The dialogue's f / a and the rounding below count on float and double
// arithmetic being done in their own precision, not in a wider register.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to float");

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Writes the digits of n in front of p and returns where they begin.
char* put_digits(char* p, std::uint64_t n) {
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return p;
}

// Writes the digits of the whole number m * 2^e in front of p, exactly, and
// returns where they begin. A float of 2^64 or more is such a number with up
// to 39 digits, beyond any built-in integer; no formatting library that every
// toolchain here has writes it exactly, so it is worked out in base 10^9.
char* put_big_digits(char* p, std::uint32_t m, int e) {
  constexpr std::uint32_t kBase = 1000000000;
  std::uint32_t limbs[5] = {m % kBase, m / kBase};  // least significant first
  int used = 2;
  while (e > 0) {
    int shift = e < 32 ? e : 32;
    e -= shift;
    std::uint64_t carry = 0;
    for (int i = 0; i < used; ++i) {
      std::uint64_t v = (std::uint64_t{limbs[i]} << shift) + carry;
      limbs[i] = static_cast<std::uint32_t>(v % kBase);
      carry = v / kBase;
    }
    while (carry != 0) {
      limbs[used++] = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }
  while (used > 1 && limbs[used - 1] == 0)
    --used;
  for (int i = 0; i < used - 1; ++i) {
    char* start = p - 9;
    p = put_digits(p, limbs[i]);
    while (p > start)
      *--p = '0';
  }
  return put_digits(p, limbs[used - 1]);
}

}  // namespace

NumberStatus parse_number(std::string_view word, float* value) {
  bool negative = false;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  // fast_float also takes "inf" and "nan"; a plain decimal number starts
  // with a digit or a point.
  if (word.empty() || !(is_digit(word[0]) || word[0] == '.'))
    return NumberStatus::not_a_number;
  const char* end = word.data() + word.size();
  float parsed;
  auto [ptr, ec] = fast_float::from_chars(word.data(), end, parsed);
  if (ptr != end || ec != std::errc())
    return NumberStatus::not_a_number;
  // fast_float rounds correctly: a value too small for single precision
  // rounds to a subnormal or to zero, one too large to infinity.
  if (std::isinf(parsed))
    return NumberStatus::out_of_range;
  *value = negative ? -parsed : parsed;
  return NumberStatus::ok;
}

std::string_view format_fixed2(float q, char (&buf)[kFixed2Size]) {
  if (std::isnan(q))
    return "nan";  // whatever its sign bit says
  if (std::isinf(q))
    return q < 0 ? "-inf" : "inf";
  char* end = buf + kFixed2Size;
  char* p;
  // 100 |q| is exact in double (24 bits times 7 fit in 53). Below 2^52,
  // adding and taking away 2^52 rounds it to an integer, ties to even, as
  // printf rounds the exact value to two decimals.
  constexpr double k2p52 = 4503599627370496.0;
  double hundredths = std::fabs(static_cast<double>(q) * 100.0);
  if (hundredths < k2p52) {
    auto n = static_cast<std::uint64_t>((hundredths + k2p52) - k2p52);
    p = end;
    *--p = static_cast<char>('0' + n % 10);
    *--p = static_cast<char>('0' + n / 10 % 10);
    *--p = '.';
    p = put_digits(p, n / 100);
  } else {
    // Here |q| is past 2^45, and every float past 2^24 is a whole number
    // m * 2^e.
    std::uint32_t bits;
    std::memcpy(&bits, &q, sizeof bits);
    int exponent = static_cast<int>(bits >> 23 & 0xff);
    std::uint32_t mantissa = (bits & 0x7fffff) | 0x800000;
    p = end - 3;
    std::memcpy(p, ".00", 3);
    p = put_big_digits(p, mantissa, exponent - 150);
  }
  if (std::signbit(q))
    *--p = '-';
  return std::string_view(p, static_cast<std::size_t>(end - p));
}
