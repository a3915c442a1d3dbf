#include "number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr float kUntouched = -12345.0f;

struct ParseCase {
  std::string word;
  NumberStatus status;
  float value;  // when ok
};

TEST(ParseNumber, ReadsWholeDecimalNumbersOnly) {
  const ParseCase cases[] = {
      {"10", NumberStatus::ok, 10.0f},
      {"-7", NumberStatus::ok, -7.0f},
      {"+2.5", NumberStatus::ok, 2.5f},
      {".5", NumberStatus::ok, 0.5f},
      {"-.5", NumberStatus::ok, -0.5f},
      {"5.", NumberStatus::ok, 5.0f},
      {"007", NumberStatus::ok, 7.0f},
      {"1e3", NumberStatus::ok, 1000.0f},
      {"1E3", NumberStatus::ok, 1000.0f},
      {"25e-1", NumberStatus::ok, 2.5f},
      {"0.1", NumberStatus::ok, 0.1f},
      {"16777217", NumberStatus::ok, 16777216.0f},  // rounded to single precision
      {"3.4028235e38", NumberStatus::ok, FLT_MAX},
      {"1e-40", NumberStatus::ok, 1e-40f},  // subnormal
      {"1e-50", NumberStatus::ok, 0.0f},    // too small: rounds to zero
      {"0.0000000000000000000000000000000000000000000000000001e2", NumberStatus::ok, 0.0f},
      {"1e39", NumberStatus::out_of_range, 0},
      {"-1e39", NumberStatus::out_of_range, 0},
      {"3.5e38", NumberStatus::out_of_range, 0},
      {"1e99999999999999999999", NumberStatus::out_of_range, 0},
      {"0.000001e45", NumberStatus::out_of_range, 0},
      {"1000000000000000000000000000000000000000000000e-5", NumberStatus::out_of_range, 0},
      {"abc", NumberStatus::not_a_number, 0},
      {"12abc", NumberStatus::not_a_number, 0},
      {"0x10", NumberStatus::not_a_number, 0},
      {"inf", NumberStatus::not_a_number, 0},
      {"-inf", NumberStatus::not_a_number, 0},
      {"nan", NumberStatus::not_a_number, 0},
      {"infinity", NumberStatus::not_a_number, 0},
      {"", NumberStatus::not_a_number, 0},
      {"-", NumberStatus::not_a_number, 0},
      {".", NumberStatus::not_a_number, 0},
      {"+-5", NumberStatus::not_a_number, 0},
      {"--5", NumberStatus::not_a_number, 0},
      {"1e", NumberStatus::not_a_number, 0},
      {"1e+", NumberStatus::not_a_number, 0},
      {"e5", NumberStatus::not_a_number, 0},
      {"1.2.3", NumberStatus::not_a_number, 0},
      {"5,5", NumberStatus::not_a_number, 0},
      {"1e5.5", NumberStatus::not_a_number, 0},
      {std::string("1\0", 2), NumberStatus::not_a_number, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE("word: " + c.word);
    float value = kUntouched;
    EXPECT_EQ(parse_number(c.word, &value), c.status);
    if (c.status == NumberStatus::ok)
      EXPECT_EQ(value, c.value);
    else
      EXPECT_EQ(value, kUntouched);
  }
}

TEST(ParseNumber, KeepsTheSignOfZero) {
  float value = kUntouched;
  ASSERT_EQ(parse_number("-1e-50", &value), NumberStatus::ok);
  EXPECT_TRUE(value == 0.0f && std::signbit(value));
}

TEST(FormatFixed2, RoundsTheExactValueToTwoDecimals) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  volatile float zero = 0.0f;
  const struct {
    float q;
    const char* text;
  } cases[] = {
      {1.0f / 3.0f, "0.33"},
      {2.0f / 3.0f, "0.67"},
      {-3.5f, "-3.50"},
      {100.0f, "100.00"},
      {2.5f, "2.50"},
      {0.0f, "0.00"},
      {16777216.0f, "16777216.00"},
      {0.125f, "0.12"},  // exact ties go to even
      {0.375f, "0.38"},
      {0.005f, "0.00"},  // just below 0.005 in binary
      {2.675f, "2.67"},  // likewise below 2.675
      {FLT_MAX, "340282346638528859811704183484516925440.00"},
      {-FLT_MAX, "-340282346638528859811704183484516925440.00"},
      {inf, "inf"},
      {-inf, "-inf"},
      {nan, "nan"},
      {-nan, "nan"},
      {zero / zero, "nan"},  // negative on x86
  };
  for (const auto& c : cases) {
    char buf[kFixed2Size];
    EXPECT_EQ(format_fixed2(c.q, buf), c.text) << "for " << c.q;
  }
}

// Short numbers take a quicker road than from_chars: it must end at the
// same float.
TEST(ParseNumber, AgreesWithFromCharsOnShortNumbers) {
  std::mt19937 rng(7);
  for (int i = 0; i < 200000; ++i) {
    std::string digits;
    for (int n = 1 + static_cast<int>(rng() % 12); n > 0; --n)
      digits += static_cast<char>('0' + rng() % 10);
    std::size_t point = rng() % (digits.size() + 2);
    if (point <= digits.size())
      digits.insert(digits.begin() + static_cast<std::ptrdiff_t>(point), '.');
    if (digits == ".")
      continue;
    float reference;
    std::from_chars(digits.data(), digits.data() + digits.size(), reference);
    std::string negative = "-";
    negative += digits;
    for (const std::string& word : {digits, negative}) {
      float value = kUntouched;
      ASSERT_EQ(parse_number(word, &value), NumberStatus::ok) << word;
      ASSERT_EQ(value, word[0] == '-' ? -reference : reference) << word;
    }
  }
}

// Likewise for writing: every kind of float, ties included, as to_chars
// writes it.
TEST(FormatFixed2, AgreesWithToChars) {
  std::mt19937 rng(7);
  auto check = [](float q) {
    char buf[kFixed2Size];
    char reference[400];
    auto end = std::to_chars(reference, reference + sizeof reference, static_cast<double>(q),
                             std::chars_format::fixed, 2).ptr;
    ASSERT_EQ(format_fixed2(q, buf), std::string_view(reference, end - reference)) << q;
  };
  for (int i = 0; i < 300000; ++i) {
    std::uint32_t bits = rng();
    float q;
    std::memcpy(&q, &bits, sizeof q);
    if (!std::isnan(q))
      check(q);
    check(std::ldexp(static_cast<float>(bits >> 8), -static_cast<int>(rng() % 40)));
  }
  for (int j = -10001; j <= 10001; j += 2)
    check(j / 8.0f);  // 100 q ends in .5 exactly
}

}  // namespace
