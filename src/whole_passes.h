// The loop of whole passes: batch input, such as a file of passes, at the
// cost of its bytes.
#pragma once

#include <cstddef>

#include "stream.h"

// The most that a pass taken whole writes, from its lead on: the prompts and
// the result's lead, the result, the exit question and the next pass's lead,
// written ahead.
extern const std::size_t kWholePassRoom;

// What take_whole_passes took.
struct WholePasses {
  const char* in;    // the input taken ends here
  char* out;         // what they wrote ends here
  bool exit_chosen;  // the last was answered with a word that begins with 'y'
  bool out_of_room;  // it stopped where the room at out_end fell short
};

// Takes the passes at in, one after another, for as long as each is there
// whole and plain: white space, a number that fast_path::parse_float reads,
// white space, another, white space, an answer of one byte and a white space
// byte. Each pass taken writes what the general pass would, from its prompts
// to the exit question, at out, and leaves f and a as they were read. It
// stops before a pass that is not whole and plain, untouched, for the
// general pass; after one answered 'y'; and where less than kWholePassRoom
// bytes are left before out_end.
//
// The text at in must end with a NUL that no pass takes, with the
// kScanOverread readable bytes after it that parse_float asks for: a
// Reader's buffer. What it writes past where it says it ended may be
// overwritten.
WholePasses take_whole_passes(const char* in, char* out, const char* out_end, float* f, float* a);

// Takes the whole passes that in's buffer holds, as take_whole_passes does,
// into out's buffer, flushing it as it fills. True when one was answered
// with a word that begins with 'y'.
bool run_whole_passes(Reader& in, Writer& out, float& f, float& a);
