// fluid: divides two numbers, f by a, for as long as the person wants.
#include <cstring>

#include "console.h"
#include "dialogue.h"
#include "report.h"
#include "stream.h"

namespace {

int fail(Writer& errors, const char* what, int error) {
  report(errors, what, std::strerror(error));
  return 1;
}

}  // namespace

int main() {
  Writer out(console::output());
  Writer errors(console::errors());
  Reader in(console::input(), out);

  Ending ending = run_dialogue(in, out, errors);
  if (!out.flush())
    return fail(errors, "write error", out.error());
  if (in.error() != 0)
    return fail(errors, "read error", in.error());
  if (ending == Ending::exit_chosen)
    console::wait_for_key();
  return 0;
}
