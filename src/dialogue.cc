#include "dialogue.h"

#include <optional>
#include <string_view>

#include "dialogue_texts.h"
#include "number.h"
#include "report.h"

namespace {

using texts::kBanner;
using texts::kExitQuestion;
using texts::kOutput;
using texts::kPromptA;
using texts::kPromptF;

// The most that a pass writes when no word is refused: the room made for it
// at its start, so that its texts need no check each.
constexpr std::size_t kPassSize =
    kPromptF.size() + kPromptA.size() + kOutput.size() + kFixed2Size + kExitQuestion.size();

// The most of a refused word that a message shows.
constexpr std::size_t kShown = 40;

// What a message says of a word refused with status.
std::string_view why_refused(NumberStatus status) {
  switch (status) {
    case NumberStatus::too_long:
      return "number too long";
    case NumberStatus::out_of_range:
      return "out of range";
    case NumberStatus::not_a_number:
    case NumberStatus::ok:  // never refused
    case NumberStatus::ended:
      break;
  }
  return "not a number";
}

// Tells the person why word was refused, on one line of plain text: bytes
// that are not printable ASCII show as '?', and a long word is cut short.
void refuse(Writer& out, MessageWriter& errors, std::string_view why, Word word) {
  char shown[kShown + 3];
  std::size_t n = 0;
  for (char c : word.text.substr(0, kShown))
    shown[n++] = c >= ' ' && c <= '~' ? c : '?';
  if (word.cut || word.text.size() > kShown)
    for (int i = 0; i < 3; ++i)
      shown[n++] = '.';
  out.flush();  // what the person answered comes before the complaint
  report(errors, why, std::string_view(shown, n));
}

// Asks for a number with prompt until one is read; none when the input
// ends. Inline in the dialogue's loop, whatever the compiler would choose:
// bench/README.md has what a call costs.
[[gnu::always_inline]] inline std::optional<float> ask_number(Reader& in, Writer& out,
                                                              MessageWriter& errors,
                                                              std::string_view prompt) {
  out.put_in_room(prompt);
  for (;;) {
    NumberRead read = read_number(in);
    if (read.status == NumberStatus::ok)
      return read.value;
    if (read.status == NumberStatus::ended)
      return std::nullopt;
    refuse(out, errors, why_refused(read.status), read.word);  // flushes, which makes room
    in.drop_line();
    out.put_in_room(prompt);
  }
}

Ending end_of_input(Writer& out) {
  out.put("\n");
  return Ending::input_ended;
}

}  // namespace

Ending run_dialogue(Reader& in, Writer& out, MessageWriter& errors) {
  out.put(kBanner);
  for (;;) {
    out.make_room(kPassSize);  // a refused word flushes, which adds room
    std::optional<float> f = ask_number(in, out, errors, kPromptF);
    if (!f)
      return end_of_input(out);
    std::optional<float> a = ask_number(in, out, errors, kPromptA);
    if (!a)
      return end_of_input(out);
    out.put_in_room(kOutput);
    put_fixed2_in_room(out, *f / *a);
    out.put_in_room(kExitQuestion);
    int answer = in.read_initial();
    if (answer < 0)
      return end_of_input(out);
    if (answer == 'y')
      return Ending::exit_chosen;
  }
}
