// A result's text as the program writes it, for the tests that compare it
// with printf's.
#pragma once

#include <cstddef>
#include <string_view>

#include "number.h"

// As write_fixed2, into buf, and returns the text.
inline std::string_view format_fixed2(float q, char (&buf)[kFixed2Size]) {
  return std::string_view(buf, static_cast<std::size_t>(write_fixed2(q, buf) - buf));
}
