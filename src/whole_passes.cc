// The loop of whole passes.
//
// Batch input holds passes one after another, most of them plain: two
// numbers as people type them and an answer of one byte, each followed by
// white space. For those, the general pass of dialogue.cc does more than the
// bytes ask: it goes through the Reader and the Writer for each of its
// reads and texts, each time loading and storing their positions, checking
// for the end of the buffer, and writing four texts apart. This loop takes
// such passes straight from the input buffer into the output buffer, with
// its positions in local variables, and writes the texts between two
// results as one copy.
//
// It takes a pass only when the input buffer holds all of it and the pass
// needs nothing that the general pass alone does, so that what it writes is
// byte for byte what the general pass would have written:
// - Where a number is not one that fast_path::parse_float takes (a word
//   that is not a number, one of more than 15 digits, an exponent of more
//   than two, a value on the slow path of rounding), the general pass reads
//   it, or refuses it with a message and drops the rest of its line.
// - Where a word runs into the end of what was read (the NUL after it),
//   only the general pass can read on, and it first shows what was written.
//   A terminal gives a line a read: a pass answered a line at a time is
//   never whole in the buffer, and is the general pass's, prompts and
//   waits and all; only the passes typed ahead on one line, which the
//   general pass too would answer without a wait, are taken whole.
// - An answer longer than one byte: the general pass skips the rest of it,
//   however long.
// Nothing of a pass is taken until all of it has been read: a pass handed
// over is left as it was, and the loop resumes after it. The loop stops, too,
// after a pass answered with 'y', and where the output buffer has no room
// left for the most a pass writes (run_whole_passes then flushes it and goes
// on).

#include "whole_passes.h"

#include <cstring>

#include "dialogue_texts.h"
#include "fast_path.h"
#include "number.h"
#include "scan.h"

using texts::kBetween;
using texts::kExitQuestion;
using texts::kLead;

const std::size_t kWholePassRoom = kLead.size() + kFixed2Size + kBetween.size();

namespace {

// The number of the word at p, or after the white space there, as
// fast_path::parse_float reads it, from one look at the class of each byte
// before it.
[[gnu::always_inline]] inline fast_path::Parsed read_number_at(const char* p) {
  ByteClass first = byte_class(*p);
  while (first == ByteClass::space)  // stops at the NUL at the latest
    first = byte_class(*++p);
  // Tests of bits, which clang, unlike tests of equality, makes no table of
  // jumps of.
  if (is_one_of(first, ByteClass::digit)) [[likely]]
    return fast_path::parse_unsigned(p, false, true);
  if (!is_one_of(first, ByteClass::minus | ByteClass::plus | ByteClass::point))
    return {nullptr, 0.0f};
  return fast_path::parse_unsigned(p + !is_one_of(first, ByteClass::point),
                                   first == ByteClass::minus, false);
}

inline const char* skip_space(const char* p) {
  while (is_space(*p))  // stops at the NUL at the latest
    ++p;
  return p;
}

}  // namespace

WholePasses take_whole_passes(const char* in, char* out, const char* out_end, float* f, float* a) {
  WholePasses taken{in, out, false, false};
  if (out_end - out < static_cast<std::ptrdiff_t>(kWholePassRoom)) {
    taken.out_of_room = true;
    return taken;
  }
  const char* last_lead = out_end - kWholePassRoom;  // the room suffices for a lead up to here
  // The lead of each pass is written ahead, by the pass before it (the first
  // here), and becomes part of the output only with the pass.
  std::memcpy(out, kLead.data(), kLead.size());
  const char* p = in;  // the next pass
  char* o = out;       // where its lead starts
  float x = *f;
  float y = *a;
  for (;;) {
    fast_path::Parsed read_f = read_number_at(p);
    if (read_f.end == nullptr)
      break;
    fast_path::Parsed read_a = read_number_at(read_f.end + 1);
    if (read_a.end == nullptr)
      break;
    const char* answer = skip_space(read_a.end + 1);
    if (!is_space(answer[1]))  // a longer word, or the end of what was read
      break;
    x = read_f.value;
    y = read_a.value;
    char* result_end = write_fixed2(x / y, o + kLead.size());
    std::memcpy(result_end, kBetween.data(), kBetween.size());
    o = result_end + kExitQuestion.size();
    p = answer + 2;
    if (*answer == 'y') {
      taken.exit_chosen = true;
      break;
    }
    if (o > last_lead) {
      taken.out_of_room = true;
      break;
    }
  }
  *f = x;
  *a = y;
  taken.in = p;
  taken.out = o;
  return taken;
}

bool run_whole_passes(Reader& in, Writer& out, float& f, float& a) {
  for (;;) {
    out.make_room(kWholePassRoom);
    WholePasses taken =
        take_whole_passes(in.word_start(), out.reserve(kWholePassRoom), out.room_end(), &f, &a);
    in.consume_to(taken.in);
    out.commit(taken.out);
    if (!taken.out_of_room)
      return taken.exit_chosen;
  }
}
