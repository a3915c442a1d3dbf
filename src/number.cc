#include "number.h"

#include <charconv>
#include <cmath>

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
    if (c == '.')
      point = true;
    else if (significant || c != '0')
      significant = true, int_digits += point ? 0 : 1;
    else if (point)
      ++zeros;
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
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, parsed);
  if (ptr != end || ec == std::errc::invalid_argument)
    return NumberStatus::not_a_number;
  if (ec == std::errc::result_out_of_range) {
    if (beyond_above(word))
      return NumberStatus::out_of_range;
    parsed = 0.0f;
  }
  *value = negative ? -parsed : parsed;
  return NumberStatus::ok;
}

std::string_view format_fixed2(float q, char (&buf)[kFixed2Size]) {
  if (std::isnan(q))
    return "nan";  // whatever its sign bit says
  auto [end, ec] = std::to_chars(buf, buf + kFixed2Size, static_cast<double>(q),
                                 std::chars_format::fixed, 2);
  (void)ec;  // a float's digits always fit
  return std::string_view(buf, static_cast<std::size_t>(end - buf));
}
