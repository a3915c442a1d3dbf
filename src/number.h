// Numbers as the dialogue reads and writes them: single precision, decimal
// text, no locale.
#pragma once

#include <cstddef>
#include <string_view>

enum class NumberStatus { ok, not_a_number, out_of_range };

// Reads word as a decimal number: an optional sign, digits with an optional
// decimal point, and an optional exponent (e or E, an optional sign, digits),
// with nothing else before or after. The value is rounded to single
// precision; one too small for it rounds to zero or a subnormal, one too large
// is out_of_range. Stores the value in *value only when the status is ok.
NumberStatus parse_number(std::string_view word, float* value);

// Room for any float that format_fixed2 writes.
inline constexpr std::size_t kFixed2Size = 64;

// Writes q in fixed-point notation with exactly two decimals, rounded
// correctly (ties to even) from its exact binary value, or "inf", "-inf" or
// "nan". Returns the text, which lies in buf.
std::string_view format_fixed2(float q, char (&buf)[kFixed2Size]);
