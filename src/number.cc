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

// Writes the two digits of n, below 100, in front of p and returns where they
// begin: one copy from a table instead of two divisions.
char* put_pair(char* p, std::uint64_t n) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  p -= 2;
  std::memcpy(p, kPairs + 2 * n, 2);
  return p;
}

// Writes the digits of the whole number m * 2^e in front of p, exactly, and
// returns where they begin: a float too large for the quick road below is
// such a number, with up to 39 digits, beyond any built-in integer. The
// standard library's to_chars with a precision, which writes it exactly, is
// missing from the libc++ of Emscripten, and msvcrt's printf writes only its
// first 17 digits right, so it is worked out here in base 10^9.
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

// Quick road for the numbers people type: at most 19 digits with at most
// one point, no exponent. Stores the value and returns true, or returns
// false and leaves the text to the general road.
//
// Such a number is m / 10^k with m below 10^19 and k at most 18. When m is
// below 2^53, both are exact doubles and one division rounds m / 10^k
// correctly to double. Rounding that to float gives the correctly rounded
// float unless the double lies exactly halfway between two floats (the exact
// value may lie to either side of it), which is left to the general road.
// On the benchmark's numbers it takes about 100 instructions a number, where
// fast_float takes about 190. The test AgreesWithStrtof runs random numbers
// through both roads, and ReadsWholeDecimalNumbersOnly has the halfway cases.
bool parse_plain(std::string_view text, float* value) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                      1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                      1e14, 1e15, 1e16, 1e17, 1e18};
  if (text.size() > 19 || text == ".")
    return false;
  const char* p = text.data();
  const char* const end = p + text.size();
  std::uint64_t m = 0;
  auto digits = [&] {
    for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
      m = m * 10 + d;
  };
  digits();
  std::size_t decimals = 0;
  if (p < end) {
    if (*p++ != '.')
      return false;
    const char* fraction = p;
    digits();
    if (p < end)
      return false;
    decimals = static_cast<std::size_t>(end - fraction);
  }
  if (m >= std::uint64_t{1} << 53)
    return false;
  double d = static_cast<double>(m) / kPow10[decimals];
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  if ((bits & 0x1fffffff) == 0x10000000)
    return false;  // halfway between two floats
  *value = static_cast<float>(d);
  return true;
}

// The general road: any decimal number, correctly rounded by fast_float.
// Kept out of line, so that the quick road does not pay for its registers.
[[gnu::noinline]] NumberStatus parse_general(std::string_view text, float* value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = fast_float::from_chars(text.data(), end, *value);
  if (ptr != end || ec != std::errc())
    return NumberStatus::not_a_number;
  // A value too small for single precision rounds to a subnormal or to
  // zero, one too large to infinity.
  return std::isinf(*value) ? NumberStatus::out_of_range : NumberStatus::ok;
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
  float parsed;
  if (!parse_plain(word, &parsed)) {
    NumberStatus status = parse_general(word, &parsed);
    if (status != NumberStatus::ok)
      return status;
  }
  *value = negative ? -parsed : parsed;
  return NumberStatus::ok;
}

std::string_view format_fixed2(float q, char (&buf)[kFixed2Size]) {
  char* end = buf + kFixed2Size;
  char* p = end;
  // 100 |q| is exact in double (24 bits times 7 fit in 53). Below 2^52,
  // adding and taking away 2^52 rounds it to an integer, ties to even, as
  // printf rounds the exact value to two decimals.
  constexpr double k2p52 = 4503599627370496.0;
  double hundredths = std::fabs(static_cast<double>(q) * 100.0);
  if (hundredths < k2p52) {
    auto n = static_cast<std::uint64_t>((hundredths + k2p52) - k2p52);
    p = put_pair(p, n % 100);
    *--p = '.';
    for (n /= 100; n >= 100; n /= 100)
      p = put_pair(p, n % 100);
    if (n >= 10)
      p = put_pair(p, n);
    else
      *--p = static_cast<char>('0' + n);
  } else if (std::isnan(q)) {
    return "nan";  // whatever its sign bit says
  } else if (std::isinf(q)) {
    return q < 0 ? "-inf" : "inf";
  } else {
    // Here |q| is past 2^45, and every float past 2^24 is a whole number
    // m * 2^e.
    std::uint32_t bits;
    std::memcpy(&bits, &q, sizeof bits);
    int exponent = static_cast<int>(bits >> 23 & 0xff);
    std::uint32_t mantissa = (bits & 0x7fffff) | 0x800000;
    p -= 3;
    std::memcpy(p, ".00", 3);
    p = put_big_digits(p, mantissa, exponent - 150);
  }
  if (std::signbit(q))
    *--p = '-';
  return std::string_view(p, static_cast<std::size_t>(end - p));
}
