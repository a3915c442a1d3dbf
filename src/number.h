// Numbers as the dialogue reads and writes them: single precision, decimal
// text, no locale.
#pragma once

#include <cstddef>
#include <string_view>

#include "fast_path.h"
#include "stream.h"

// ok, or why a word is not taken as a number; read_number also gives too_long
// and ended.
enum class NumberStatus { ok, not_a_number, out_of_range, too_long, ended };

// What parse_number found: ok and the value, or why the word is not a number.
struct Number {
  NumberStatus status;
  float value;  // when ok
};

// Reads word as a decimal number: an optional sign, digits with an optional
// decimal point, and an optional exponent (e or E, an optional sign, digits),
// with nothing else before or after. The value is rounded to single
// precision; one too small for it rounds to zero or a subnormal, one too large
// is out_of_range.
Number parse_number(std::string_view word);

// What read_number found: ok and the value, ended at the end of input, or
// why the word was refused (too_long when it is longer than
// Reader::kMaxWord), with the word.
struct NumberRead {
  NumberStatus status;
  float value;  // when ok
  Word word;    // when refused
};

// Reads the next word of in as parse_number does.
inline NumberRead read_number(Reader& in);

// read_number without its fast path.
NumberRead read_number_slow(Reader& in);

// Room for any float that write_fixed2 writes.
inline constexpr std::size_t kFixed2Size = 64;

// Writes q at dst in fixed-point notation with exactly two decimals, rounded
// correctly (ties to even) from its exact binary value, or "inf", "-inf" or
// "nan", and returns the end of what it wrote.
inline char* write_fixed2(float q, char* dst);

// What write_fixed2's fast path leaves: q NaN, infinite, or 10^14 or more in
// size, written as write_fixed2 writes it.
char* write_fixed2_slow(float q, char* dst);

// Appends q to out as write_fixed2 writes it, in room made before for
// kFixed2Size bytes.
inline void put_fixed2_in_room(Writer& out, float q) {
  out.commit(write_fixed2(q, out.reserve(kFixed2Size)));
}

[[gnu::always_inline]] inline NumberRead read_number(Reader& in) {
  // Fast path: a plain number whole in the buffer, white space after it,
  // read in place, where the slow path finds the end of the word first and
  // then parses it with fast_float. The tests of number_test.cc read their
  // words by both paths. Always inline, so that the value and the status
  // stay in registers (bench/README.md has what a call costs).
  fast_path::Parsed parsed = fast_path::parse_float(in.word_start());
  if (parsed.end == nullptr)
    return read_number_slow(in);
  in.consume_through(parsed.end);
  return {NumberStatus::ok, parsed.value, {}};
}

[[gnu::always_inline]] inline char* write_fixed2(float q, char* dst) {
  // Fast path: the results people get, below 10^14, their digits made
  // eight at a time where the slow path makes them one at a time.
  char* end = fast_path::write_fixed2(q, dst);
  return end != nullptr ? end : write_fixed2_slow(q, dst);
}
