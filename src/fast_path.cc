// The part of fast_path::parse_float that is out of line: the numbers of
// more than 7 digits or with an exponent, and the words it gives up on.
#include "fast_path.h"

namespace fast_path {

// The whole of parse_float's work, from the sign on: up to 7 digits in all
// as the inline part takes them (what it takes, with an exponent after it);
// 1 to 7 on each side of a point by Clinger's fast path in double, and 8 or
// more on one side a step more (scan_rest).
namespace {

const char* long_number(const char* p, float* value) {
  bool negative = *p == '-';
  p += negative || *p == '+';
  std::uint64_t t = digit_values(p);
  unsigned before = leading_digits(t);
  std::uint64_t m;
  unsigned decimals;
  const char* end = p + before;
  if (before < 8 && *end == '.') {
    std::uint64_t u = digit_values(end + 1);
    decimals = leading_digits(u);
    end += 1 + decimals;
    unsigned count = before + decimals;
    if (count - 1 >= 7) {  // none, or more than 7
      if (count == 0)
        return nullptr;
      if (decimals == 8)  // and maybe more: the first eight digits joined
        return scan_rest({join(t, u, before), 8, 8 - before, p + 9}, negative, value);
      // 1 to 7 on each side
      m = digits_value(t, before) * kPow10[decimals] + digits_value(u, decimals);
      return in_double(m, decimals, end, negative, value);
    }
    m = digits_value(join(t, u, before), count);
  } else {
    if (before - 1 >= 7)  // none, or 8 and maybe more
      return before == 0 ? nullptr : scan_rest({t, 8, 0, p + 8}, negative, value);
    m = digits_value(t, before);
    decimals = 0;
  }
  if (!is_space(*end))
    return with_exponent(m, decimals, end, negative, value);
  float f = static_cast<float>(static_cast<std::int32_t>(m)) / kSignedPow10Float[decimals];
  *value = negative ? -f : f;
  return end;
}

}  // namespace

Parsed parse_float_long(const char* p) {
  float value = 0.0f;
  const char* end = long_number(p, &value);
  return {end, value};
}

}  // namespace fast_path
