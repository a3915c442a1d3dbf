// Decimal digits, for reading and writing numbers: is_digit, for the fast
// path of reading (fast_path.h) and the slow one (number.cc); the rest, for
// the fast path of writing.
#pragma once

#include <cmath>
#include <cstdint>

inline bool is_digit(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'} < 10;
}

// 100 |q|, exact in double: 100 < 2^7, and 24 bits times 7 fit in 53.
inline double hundredths(float q) {
  return std::fabs(static_cast<double>(q) * 100.0);
}

// h, below 2^63, rounded to an integer, ties to even, as printf rounds the
// exact value of a float to two decimals (an h of 2^52 or more is whole
// already, and stays as it is): one instruction in the default rounding
// mode, round to nearest, ties to even (built with -fno-math-errno, which
// lets the compiler make llrint one instruction). The fast path calls it
// below 10^16.
inline std::uint64_t rounded(double h) {
  return static_cast<std::uint64_t>(std::llrint(h));
}

// The two digits of every number below 100, one after the other.
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
