#include "number.h"

#include <fast_float/fast_float.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "decimal.h"

// The dialogue's f / a and the rounding below count on float and double
// arithmetic being done in their own precision, not in a wider register.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to float");

namespace {

// Writes the digits of n in front of p and returns where they begin.
char* put_digits(char* p, std::uint64_t n) {
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return p;
}

// Copies text to dst and returns the end of the copy.
char* copy(std::string_view text, char* dst) {
  std::memcpy(dst, text.data(), text.size());
  return dst + text.size();
}

// Writes the two digits of n, below 100, in front of p and returns where they
// begin: one copy from a table instead of two divisions.
char* put_pair(char* p, std::uint64_t n) {
  p -= 2;
  std::memcpy(p, kPairs + 2 * n, 2);
  return p;
}

// Writes the digits of the whole number m * 2^e in front of p, exactly, and
// returns where they begin: a float too large to be rounded with 2^52 is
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

// The slow path: any decimal number, correctly rounded by fast_float.
NumberStatus parse_slow(std::string_view text, float* value) {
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
  NumberStatus status = parse_slow(word, &parsed);
  if (status == NumberStatus::ok)
    *value = negative ? -parsed : parsed;
  return status;
}

NumberRead read_number_slow(Reader& in, float* value) {
  Word word;
  if (!in.read_word(&word))
    return {NumberStatus::ended, word};
  if (word.cut)
    return {NumberStatus::too_long, word};
  return {parse_number(word.text, value), word};
}

char* write_fixed2_slow(float q, char* dst) {
  if (std::isnan(q))
    return copy("nan", dst);  // whatever its sign bit says
  if (std::isinf(q))
    return copy(q < 0 ? "-inf" : "inf", dst);
  // The digits from the last, in front of the end of a buffer of our own.
  char digits[kFixed2Size];
  char* end = digits + kFixed2Size;
  char* p;
  double h = hundredths(q);
  if (h < k2p52) {
    std::uint64_t n = rounded(h);
    p = put_pair(end, n % 100);
    *--p = '.';
    for (n /= 100; n >= 100; n /= 100)
      p = put_pair(p, n % 100);
    if (n >= 10)
      p = put_pair(p, n);
    else
      *--p = static_cast<char>('0' + n);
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
  return copy(std::string_view(p, static_cast<std::size_t>(end - p)), dst);
}
