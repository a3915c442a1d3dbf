// Drives the dialogue on arbitrary bytes and checks what it writes: a
// well-formed sequence of its own texts, one line on standard error for each
// prompt asked again, and output bounded by the input.
//
// The first byte sets how the input is handed out (its low six bits 1 to 64
// bytes a read, or all at once where 0x40 is set) and, by 0x80, whether a
// Ctrl-Z ends the text, as on Windows; the rest is the input. The same input
// handed out a byte at a time, where no word is ever whole in the input
// buffer with white space after it and every number and answer takes its
// slow path, must give the same bytes: a check of the fast paths against
// the slow ones.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue.h"
#include "fakes.h"

namespace {

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void require(bool ok, const char* what) {
  if (!ok)
    broken(what);
}

bool take(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix))
    return false;
  s.remove_prefix(prefix.size());
  return true;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A quotient as written: -?digits.dd, inf, -inf or nan.
bool take_quotient(std::string_view& s) {
  if (take(s, "nan") || take(s, "inf") || take(s, "-inf"))
    return true;
  take(s, "-");
  std::size_t i = 0;
  while (i < s.size() && is_digit(s[i]))
    ++i;
  if (i == 0 || i + 3 > s.size() || s[i] != '.' || !is_digit(s[i + 1]) || !is_digit(s[i + 2]))
    return false;
  s.remove_prefix(i + 3);
  return true;
}

// Counts the lines of err, each of which must report one refused word.
std::size_t count_refusals(std::string_view err) {
  std::size_t lines = 0;
  while (!err.empty()) {
    std::size_t nl = err.find('\n');
    require(nl != std::string_view::npos, "error line without a line break");
    std::string_view line = err.substr(0, nl);
    err.remove_prefix(nl + 1);
    require(
        take(line, "fluid: ") && (take(line, "not a number: ") || take(line, "out of range: ") ||
                                  take(line, "number too long: ")),
        "error line of an unknown kind");
    require(!line.empty() && line.size() <= 43, "refused word missing or too long");
    for (char c : line)
      require(c > ' ' && c <= '~', "refused word shown with a raw byte");
    ++lines;
  }
  return lines;
}

// Takes one prompt or more; returns how many were asked again.
std::size_t take_prompts(std::string_view& out, std::string_view prompt) {
  std::size_t asked = 0;
  while (take(out, prompt))
    ++asked;
  require(asked > 0, "a read without its prompt");
  return asked - 1;
}

// Walks the output as the dialogue's own texts; returns the number of
// prompts asked again.
std::size_t check_output(std::string_view out, Ending ending) {
  require(take(out, kBanner), "banner");
  std::size_t again = 0;
  for (;;) {
    if (out.empty()) {
      require(ending == Ending::exit_chosen, "output stops short");
      return again;
    }
    again += take_prompts(out, kPromptF);
    if (take(out, "\n"))
      break;
    again += take_prompts(out, kPromptA);
    if (take(out, "\n"))
      break;
    require(take(out, kOutput) && take_quotient(out), "result");
    require(take(out, kExitQuestion), "exit question");
    if (take(out, "\n"))
      break;
  }
  require(out.empty() && ending == Ending::input_ended, "text after the end of input");
  return again;
}

struct Dialogue {
  std::string out;
  std::string err;
  Ending ending;
};

// The dialogue on input, handed out chunk bytes a read.
Dialogue run_on(std::string_view input, std::size_t chunk, bool windows) {
  TextSource source(input, chunk);
  source.windows = windows;
  Streams s(source);
  Ending ending = run_dialogue(s.in, s.out, s.errors);
  s.out.flush();
  return {s.out_text.text, s.err_text.text, ending};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  std::size_t chunk = (data[0] & 0x40) == 0 ? (data[0] & 0x3fu) + 1 : size;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  bool windows = (data[0] & 0x80) != 0;  // Ctrl-Z ends text, as on Windows
  Dialogue run = run_on(input, chunk, windows);
  const std::string& out = run.out;
  const std::string& err = run.err;
  Ending ending = run.ending;
  if (chunk != 1) {
    Dialogue general = run_on(input, 1, windows);
    require(general.out == out && general.err == err && general.ending == ending,
            "the fast paths wrote other bytes than the slow ones");
  }
  require(out.size() <= 200 + 64 * input.size(), "output out of proportion");
  require(err.size() <= 32 * input.size(), "errors out of proportion");
  require(check_output(out, ending) == count_refusals(err),
          "a prompt asked again without a refused word, or the other way round");
  return 0;
}
