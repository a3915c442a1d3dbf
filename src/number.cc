#include "number.h"

#include <fast_float/fast_float.h>

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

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

// Writes the digits of the whole number m * 2^e in front of p, exactly, and
// returns where they begin: every float the fast path leaves to the slow
// one, but NaN and the infinities, is such a number, with up to 39 digits,
// beyond any built-in integer. The standard library's to_chars with a
// precision, which writes it exactly, is missing from the libc++ of
// Emscripten, and msvcrt's printf writes only its first 17 digits right, so
// it is worked out here in base 10^9.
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

Number parse_number(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  // fast_float also takes "inf" and "nan"; a plain decimal number starts
  // with a digit or a point. What follows, fast_float reads and rounds
  // correctly.
  if (word.empty() || !(is_digit(word[0]) || word[0] == '.'))
    return {NumberStatus::not_a_number, 0.0f};
  const char* end = word.data() + word.size();
  float parsed;
  auto [stop, error] = fast_float::from_chars(word.data(), end, parsed);
  // A value too small for single precision rounds to a subnormal or to
  // zero, one too large to infinity. fast_float stores that value with
  // every release, but from 4.0 on (fastfloat/fast_float#189) it also says
  // result_out_of_range where the value is zero or infinity, and before it
  // said nothing: the value, not the error, tells the two apart, alike
  // with each.
  if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range))
    return {NumberStatus::not_a_number, 0.0f};
  if (std::isinf(parsed))
    return {NumberStatus::out_of_range, 0.0f};
  return {NumberStatus::ok, negative ? -parsed : parsed};
}

NumberRead read_number_slow(Reader& in) {
  std::optional<Word> word = in.read_word();
  if (!word)
    return {NumberStatus::ended, 0.0f, {}};
  if (word->cut)
    return {NumberStatus::too_long, 0.0f, *word};
  Number number = parse_number(word->text);
  return {number.status, number.value, *word};
}

char* write_fixed2_slow(float q, char* dst) {
  if (std::isnan(q))
    return copy("nan", dst);  // whatever its sign bit says
  if (std::isinf(q))
    return copy(q < 0 ? "-inf" : "inf", dst);
  // What else the fast path leaves is 10^14 or more in size, past 2^24,
  // where every float is a whole number m * 2^e: its digits, from the last,
  // in front of the end of a buffer of our own.
  assert(std::fabs(static_cast<double>(q)) >= 1e14);
  char digits[kFixed2Size];
  char* end = digits + kFixed2Size;
  std::uint32_t bits;
  std::memcpy(&bits, &q, sizeof bits);
  int exponent = static_cast<int>(bits >> 23 & 0xff);
  std::uint32_t mantissa = (bits & 0x7fffff) | 0x800000;
  char* p = end - 3;
  std::memcpy(p, ".00", 3);
  p = put_big_digits(p, mantissa, exponent - 150);
  if (std::signbit(q))
    *--p = '-';
  return copy(std::string_view(p, static_cast<std::size_t>(end - p)), dst);
}
