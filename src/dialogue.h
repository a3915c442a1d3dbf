// The calculation dialogue: the banner, then passes that read two numbers f
// and a and write f / a, until the person answers the exit question with a
// word that begins with 'y'.
#pragma once

#include "stream.h"

enum class Ending {
  exit_chosen,  // the answer began with 'y'
  input_ended,  // the input ended first: at its end, on a failed read, or
                // because the output failed, after which the Reader reads
                // no more
};

// Runs the dialogue from the banner to its end. Prompts, results and the exit
// question go to out; a word refused at a number prompt is reported on
// errors, one line each, and its prompt is asked again. When the input ends
// the dialogue ends too, with a line break.
Ending run_dialogue(Reader& in, Writer& out, MessageWriter& errors);
