// fluid: divides two numbers, f by a, for as long as the person wants.
#include <cstring>

#include "console.h"
#include "dialogue.h"
#include "report.h"
#include "stream.h"

namespace {

int fail(MessageWriter& errors, const char* what, int error) {
  report(errors, what, std::strerror(error));
  return 1;
}

// The streams, in static storage rather than on the stack: their buffers
// take 1,153 KiB (1 MiB for standard output, 129 KiB for standard input, and
// half a KiB for standard error), more than some platforms give a program's
// stack (64 KiB for WebAssembly with Emscripten 3.1.27 and later).
Writer out(console::output());
MessageWriter errors(console::errors());
Reader in(console::input(), out);

}  // namespace

int main() {
  console::set_up();
  Ending ending = run_dialogue(in, out, errors);
  if (!out.flush())
    return fail(errors, "write error", out.error());
  if (in.error() != 0)
    return fail(errors, "read error", in.error());
  if (ending == Ending::exit_chosen)
    console::wait_for_key();
  // A message that could not be written is lost; with nowhere left to say
  // so, the status does.
  return errors.error() == 0 ? 0 : 1;
}
