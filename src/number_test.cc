#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fakes.h"
#include "fixed2_text.h"
#include "number.h"

namespace {

constexpr float kUntouched = -12345.0f;

struct Reading {
  NumberStatus status;
  float value;       // when ok
  std::string word;  // when refused
};

// Reads the numbers in input with read_number, handed out in chunks of the
// given size, until the input ends.
std::vector<Reading> read_numbers(const std::string& input, std::size_t chunk) {
  TextSource source(input, chunk);
  Streams s(source);
  std::vector<Reading> readings;
  for (;;) {
    NumberRead read = read_number(s.in);
    Reading r{read.status, read.status == NumberStatus::ok ? read.value : kUntouched, ""};
    if (r.status == NumberStatus::ended)
      return readings;
    if (r.status != NumberStatus::ok)
      r.word = read.word.text;
    readings.push_back(r);
  }
}

// parse_number, its value stored in *value when it is ok.
NumberStatus parse(std::string_view word, float* value) {
  Number number = parse_number(word);
  if (number.status == NumberStatus::ok)
    *value = number.value;
  return number.status;
}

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
      {"16777217", NumberStatus::ok, 16777216.0f},           // rounded to single precision, a tie
      {"16777219", NumberStatus::ok, 16777220.0f},           // a tie, to even upwards
      {"16777217.00000001", NumberStatus::ok, 16777218.0f},  // just past the tie
      {"16777216.99999999", NumberStatus::ok, 16777216.0f},  // just short of it
      {"0.500000029802322387695312500", NumberStatus::ok, 0.5f},  // the tie after 0.5
      {"0.5000000298023224", NumberStatus::ok, 0.50000006f},      // just past it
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
    EXPECT_EQ(parse(c.word, &value), c.status);
    if (c.status == NumberStatus::ok)
      EXPECT_EQ(value, c.value);
    else
      EXPECT_EQ(value, kUntouched);
    if (c.word.empty())
      continue;
    // After a first word, in one chunk, the word is whole in the buffer,
    // where a plain number takes the fast path; a byte at a time, every
    // word takes the slow one.
    for (std::size_t chunk : {std::size_t{1}, c.word.size() + 3}) {
      std::vector<Reading> read = read_numbers("0 " + c.word + "\n", chunk);
      ASSERT_EQ(read.size(), 2u);
      EXPECT_EQ(read[1].status, c.status);
      if (c.status == NumberStatus::ok)
        EXPECT_EQ(read[1].value, c.value);
      else
        EXPECT_EQ(read[1].value, kUntouched);
    }
  }
}

// The fast path, called as read_number calls it: on a word whole in the
// buffer, followed by white space, a NUL and zeros.
const char* scan_in_place(const std::string& text, float* value) {
  static char buf[200];
  std::memset(buf, 0, sizeof buf);
  text.copy(buf, sizeof buf - 20);
  fast_path::Parsed parsed = fast_path::parse_float(buf);
  if (parsed.end == nullptr)
    return nullptr;
  *value = parsed.value;
  return buf + (parsed.end - buf);
}

// It takes what it claims to take, an optional sign and up to 15 digits with
// at most one point, then maybe an exponent of one or two digits, to the same
// value as the slow path, and gives up on everything else, leaving it to
// the slow path.
TEST(FastPath, TakesPlainNumbersAndGivesUpOnTheRest) {
  const struct {
    std::string word;
    bool taken;
  } cases[] = {
      {"0", true},
      {"7", true},
      {"12345678", true},
      {"123456789", true},
      {"-123456789", true},
      {"123456789012345", true},
      {"12345678.9012345", true},
      {".123456789012345", true},
      {"1234567.8", true},
      {"1.2345678", true},
      {"1234567.1234567", true},   // 7 digits on each side
      {"1234567.12345678", true},  // 8 after the point
      {"-7", true},
      {"+2.5", true},
      {"-.5", true},
      {".5", true},
      {"5.", true},
      {"-12345678", true},
      {"0.000001", true},
      {"-1234567.89012345", true},  // 15 digits, a sign
      {"+.123456789012345", true},
      {"99999999999999.9", true},
      {"1234567890123456", false},    // 16 digits
      {"1234567812345678.5", false},  // 16 digits, then a point
      {"12345678.12345678", false},   // 8 on each side
      {"1234567890.123456", false},   // 16 digits
      {"0.0000000000000001", false},  // 16 digits, leading zeros counted
      {"-12345678901234567890", false},
      {"", false},
      {"-", false},
      {"+", false},
      {".", false},
      {"-.", false},
      {"--5", false},
      {"+-5", false},
      {"1e3", true},
      {"1E3", true},
      {"-2.5e-3", true},
      {"+12345678.9e+12", true},
      {".5E7", true},
      {"1e22", true},
      {"1e-22", true},
      {"123456789012345e-22", true},
      {"1e23", false},  // past 10^22, left to the slow path
      {"1e-23", false},
      {"5e100", false},
      {"1e123", false},  // three digits
      {"1e", false},
      {"1e+", false},
      {"1e-", false},
      {"1e+-2", false},
      {"1e2e2", false},
      {"1e5.5", false},
      {"1f3", false},
      {"e5", false},
      {"0.71647509932518e0", false},  // halfway, as below
      {"12abc", false},
      {"123456789x", false},
      {"12345678x", false},
      {"1/2", false},  // '/' is the byte below '0'
      {"1:2", false},  // ':' the one above '9'
      {"123456789:1", false},
      {"1/23456789", false},
      {"-1234.5678:", false},
      {"1.2.3", false},
      {"0x10", false},
      {"5,5", false},
      {"inf", false},
      {"0.71647509932518", false},  // halfway between two floats in double
  };
  for (const auto& c : cases) {
    for (const char* after : {" ", "\n", "\t", "\r\n", ""}) {
      SCOPED_TRACE("word: " + c.word + ", then " + std::to_string(after[0]));
      float value = kUntouched;
      const char* end = scan_in_place(c.word + after, &value);
      bool taken = c.taken && after[0] != '\0';  // white space must follow
      ASSERT_EQ(end != nullptr, taken);
      if (!taken) {
        EXPECT_EQ(value, kUntouched);
        continue;
      }
      float general = kUntouched;
      ASSERT_EQ(parse(c.word, &general), NumberStatus::ok);
      EXPECT_EQ(std::memcmp(&value, &general, sizeof value), 0);
    }
  }
}

// The ends of single precision, where fast_float's releases differ in what
// they report: each word by parse_number, and by read_number whole in the
// buffer and a byte at a time, bit for bit (the sign of a zero too). The
// fast path's own ends lie well inside the range (10^-22 up to below 10^37);
// `fast` says which words it takes, and it leaves every other to fast_float.
TEST(ParseNumber, ReadsTheEndsOfTheRangeAlikeWithEveryFastFloat) {
  const float kLeast = std::numeric_limits<float>::denorm_min();  // 2^-149
  // FLT_MAX is (2^24 - 1) * 2^104. Halfway from it to 2^128, (2^25 - 1) *
  // 2^103 = 340282356779733661637539395458142568448, rounds to even: to
  // 2^128, out of range. Halfway from 0 to 2^-149, 2^-150 (the 105 digits
  // below, e-46), rounds to even: to 0.
  const std::string kTopHalfway = "340282356779733661637539395458142568448";
  const std::string kLeastHalfway =
      "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319"
      "094181060791015625e-46";
  const struct {
    std::string word;
    NumberStatus status;
    float value;  // when ok
    bool fast;    // whether the fast path takes it
  } cases[] = {
      {"340282346638528859811704183484516925440", NumberStatus::ok, FLT_MAX, false},
      {"3.4028235677973366e38", NumberStatus::ok, FLT_MAX, false},  // below halfway
      {kTopHalfway.substr(0, 38) + "7.999", NumberStatus::ok, FLT_MAX, false},
      {kTopHalfway, NumberStatus::out_of_range, 0, false},
      {"3.4028235677973367e38", NumberStatus::out_of_range, 0, false},
      {"-3.4028236e38", NumberStatus::out_of_range, 0, false},
      {"1e39", NumberStatus::out_of_range, 0, false},
      {"1e039", NumberStatus::out_of_range, 0, false},
      {"1e400", NumberStatus::out_of_range, 0, false},
      {"-1e400", NumberStatus::out_of_range, 0, false},
      {"1" + std::string(41, '0'), NumberStatus::out_of_range, 0, false},  // 42 digits
      {"1.401298464324817e-45", NumberStatus::ok, kLeast, false},
      {"-1e-45", NumberStatus::ok, -kLeast, false},                 // 0.71 of 2^-149
      {"7.0064923216240854e-46", NumberStatus::ok, kLeast, false},  // just past halfway
      {kLeastHalfway.substr(0, 106) + "1e-46", NumberStatus::ok, kLeast, false},
      {kLeastHalfway, NumberStatus::ok, 0.0f, false},
      {"7.0064923216240853e-46", NumberStatus::ok, 0.0f, false},  // just short of it
      {"1e-46", NumberStatus::ok, 0.0f, false},
      {"1e-050", NumberStatus::ok, 0.0f, false},
      {"1e-400", NumberStatus::ok, 0.0f, false},
      {"-1e-400", NumberStatus::ok, -0.0f, false},
      {"0." + std::string(60, '0') + "1", NumberStatus::ok, 0.0f, false},
      {"0e-400", NumberStatus::ok, 0.0f, false},
      {"999999999999999e22", NumberStatus::ok, 999999999999999e22f, true},  // the fast path's top
      {"-1e-22", NumberStatus::ok, -1e-22f, true},                          // and its least
      {"1e-23", NumberStatus::ok, 1e-23f, false},
  };
  auto same = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  for (const auto& c : cases) {
    SCOPED_TRACE("word: " + c.word);
    float value = kUntouched;
    EXPECT_EQ(parse(c.word, &value), c.status);
    EXPECT_TRUE(same(value, c.status == NumberStatus::ok ? c.value : kUntouched)) << value;
    float fast = kUntouched;
    EXPECT_EQ(scan_in_place(c.word + " ", &fast) != nullptr, c.fast);
    for (std::size_t chunk : {std::size_t{1}, c.word.size() + 3}) {
      std::vector<Reading> read = read_numbers("0 " + c.word + "\n", chunk);
      ASSERT_EQ(read.size(), 2u);
      EXPECT_EQ(read[1].status, c.status);
      EXPECT_TRUE(same(read[1].value, c.status == NumberStatus::ok ? c.value : kUntouched))
          << read[1].value;
    }
  }
}

TEST(ReadNumber, ReadsWordAfterWordAndGivesTheRefusedOnes) {
  const std::string long_word(Reader::kMaxWord + 1, '1');
  std::string input = " 12\t-0.5\n\nabc 1e39 " + long_word + " +7. 8";
  for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, input.size()}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    std::vector<Reading> read = read_numbers(input, chunk);
    ASSERT_EQ(read.size(), 7u);
    EXPECT_EQ(read[0].value, 12.0f);
    EXPECT_EQ(read[1].value, -0.5f);
    EXPECT_EQ(read[2].status, NumberStatus::not_a_number);
    EXPECT_EQ(read[2].word, "abc");
    EXPECT_EQ(read[3].status, NumberStatus::out_of_range);
    EXPECT_EQ(read[3].word, "1e39");
    EXPECT_EQ(read[4].status, NumberStatus::too_long);
    EXPECT_EQ(read[4].word, long_word.substr(0, Reader::kMaxWord));
    EXPECT_EQ(read[5].value, 7.0f);
    EXPECT_EQ(read[6].value, 8.0f);
  }
}

TEST(ParseNumber, KeepsTheSignOfZero) {
  float value = kUntouched;
  ASSERT_EQ(parse("-1e-50", &value), NumberStatus::ok);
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
      {12.5f, "12.50"},
      {-99.99f, "-99.99"},
      {99.996f, "100.00"},  // rounds past the two digits before the point
      {9.9951f, "10.00"},   // and past the one
      {-9.9951f, "-10.00"},
      {2.5f, "2.50"},
      {0.0f, "0.00"},
      {16777216.0f, "16777216.00"},
      {0.125f, "0.12"},  // exact ties go to even
      {0.375f, "0.38"},
      {0.005f, "0.00"},  // just below 0.005 in binary
      {2.675f, "2.67"},  // likewise below 2.675
      {-0.001f, "-0.00"},
      {999999.9375f, "999999.94"},  // the last float below a million, and
      {1000000.0f, "1000000.00"},   // the first with more than eight digits
      {12345678.9f, "12345679.00"},
      {-1234567890123.0f, "-1234567954432.00"},
      {99999991988224.0f, "99999991988224.00"},    // the last float below 10^14, and
      {100000000376832.0f, "100000000376832.00"},  // the first past the fast path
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

// Reading agrees with the C library's strtof, correctly rounded on the
// systems the tests run on, on random decimals: short ones as people type
// them, long ones, and ones with exponents near the ends of the range. Each
// is read by parse_number, and by read_number too, on lines long enough for
// some to be split between reads.
TEST(ParseNumber, AgreesWithStrtof) {
  std::string lines;
  std::vector<float> references;
  std::mt19937 rng(7);
  auto digits = [&rng](int n) {
    std::string text;
    for (; n > 0; --n)
      text += static_cast<char>('0' + rng() % 10);
    return text;
  };
  for (int i = 0; i < 300000; ++i) {
    std::string word = digits(1 + static_cast<int>(rng() % (i % 3 == 0 ? 60 : 12)));
    std::size_t point = rng() % (word.size() + 2);
    if (point <= word.size())
      word.insert(word.begin() + static_cast<std::ptrdiff_t>(point), '.');
    if (word == ".")
      continue;
    if (i % 2 == 1) {
      word += 'e';
      word += std::to_string(static_cast<int>(rng() % 100) - 60);
    }
    if (rng() % 2 == 1)
      word.insert(word.begin(), '-');
    float reference = std::strtof(word.c_str(), nullptr);
    float value = kUntouched;
    if (std::isinf(reference)) {
      ASSERT_EQ(parse(word, &value), NumberStatus::out_of_range) << word;
      continue;
    }
    ASSERT_EQ(parse(word, &value), NumberStatus::ok) << word;
    ASSERT_EQ(std::memcmp(&value, &reference, sizeof value), 0) << word;
    lines += word + (i % 5 == 0 ? "\n" : " ");
    references.push_back(reference);
  }
  std::vector<Reading> read = read_numbers(lines, 4000);
  ASSERT_EQ(read.size(), references.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    ASSERT_EQ(read[i].status, NumberStatus::ok) << i;
    ASSERT_EQ(std::memcmp(&read[i].value, &references[i], sizeof(float)), 0) << i;
  }
}

// Likewise for writing: every kind of float, ties included, as printf writes
// it, and by the slow path alone what the fast path leaves to it.
TEST(FormatFixed2, AgreesWithPrintf) {
  std::mt19937 rng(7);
  auto check = [](float q) {
    char buf[kFixed2Size];
    char reference[400];
    int n = std::snprintf(reference, sizeof reference, "%.2f", static_cast<double>(q));
    std::string_view expected(reference, static_cast<std::size_t>(n));
    ASSERT_EQ(format_fixed2(q, buf), expected) << q;
    // The slow path alone, where the fast path leaves q to it.
    if (fast_path::write_fixed2(q, buf) == nullptr) {
      char* end = write_fixed2_slow(q, buf);
      ASSERT_EQ(std::string_view(buf, static_cast<std::size_t>(end - buf)), expected) << q;
    }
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
