#include "number.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>

// The quick road below, like the dialogue's f / a, counts on float
// arithmetic being done in single precision, not in a wider register.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to float");

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// For the text of a decimal number without its sign, whose value lies beyond
// single precision: whether it lies above the range rather than below it.
// The two are hundreds of orders of magnitude apart, so the decimal exponent
// of the first significant digit tells them apart.
bool beyond_above(std::string_view text) {
  long int_digits = 0;  // digits from the first significant one to the point
  long zeros = 0;       // zeros between the point and the first significant digit
  bool point = false;
  bool significant = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    char c = text[i];
    if (c == '.') {
      point = true;
    } else if (significant || c != '0') {
      significant = true;
      if (!point)
        ++int_digits;
    } else if (point) {
      ++zeros;
    }
  }
  long exponent = 0;
  bool negative = false;
  if (++i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  for (; i < text.size(); ++i) {
    if (exponent < 1000000)
      exponent = exponent * 10 + (text[i] - '0');
  }
  long lead = int_digits > 0 ? int_digits - 1 : -zeros - 1;
  return lead + (negative ? -exponent : exponent) > 0;
}

// Reads the text of a decimal number without its sign, without exponent and
// with few enough digits that it is m / 10^k with m < 2^24 and k <= 10: both
// are exact in single precision, so one division rounds the value correctly.
// That covers most numbers people type; false for any other text.
bool parse_short(std::string_view text, float* value) {
  static constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                     1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  std::uint32_t m = 0;
  int decimals = -1;  // digits after the point, once there is one
  bool digit = false;
  for (char c : text) {
    if (is_digit(c)) {
      m = m * 10 + static_cast<std::uint32_t>(c - '0');
      if (m >= (1u << 24))
        return false;
      digit = true;
      decimals += decimals >= 0 ? 1 : 0;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  if (!digit || decimals > 10)
    return false;
  *value = static_cast<float>(m) / kPow10[decimals < 0 ? 0 : decimals];
  return true;
}

}  // namespace

NumberStatus parse_number(std::string_view word, float* value) {
  bool negative = false;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  // from_chars also takes "inf", "nan" and a sign of its own; a plain
  // decimal number starts with a digit or a point.
  if (word.empty() || !(is_digit(word[0]) || word[0] == '.'))
    return NumberStatus::not_a_number;
  float parsed;
  if (!parse_short(word, &parsed)) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, parsed);
    if (ptr != end || ec == std::errc::invalid_argument)
      return NumberStatus::not_a_number;
    if (ec == std::errc::result_out_of_range) {
      if (beyond_above(word))
        return NumberStatus::out_of_range;
      parsed = 0.0f;
    }
  }
  *value = negative ? -parsed : parsed;
  return NumberStatus::ok;
}

std::string_view format_fixed2(float q, char (&buf)[kFixed2Size]) {
  if (std::isnan(q))
    return "nan";  // whatever its sign bit says
  // 100 q is exact in double (24 bits times 7), so rounding it to an integer,
  // ties to even, rounds q to two decimals as to_chars does.
  double hundredths = std::fabs(std::nearbyint(static_cast<double>(q) * 100.0));
  if (hundredths < 1e15) {
    auto n = static_cast<std::uint64_t>(hundredths);
    char* end = buf + kFixed2Size;
    char* p = end;
    *--p = static_cast<char>('0' + n % 10);
    *--p = static_cast<char>('0' + n / 10 % 10);
    *--p = '.';
    n /= 100;
    do {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    if (std::signbit(q))
      *--p = '-';
    return std::string_view(p, static_cast<std::size_t>(end - p));
  }
  auto [end, ec] = std::to_chars(buf, buf + kFixed2Size, static_cast<double>(q),
                                 std::chars_format::fixed, 2);
  (void)ec;  // a float's digits always fit
  return std::string_view(buf, static_cast<std::size_t>(end - buf));
}
