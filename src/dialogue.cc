#include "dialogue.h"

#include <string_view>

#include "number.h"
#include "report.h"

namespace {

constexpr std::string_view kBanner =
    "Program of fluid \n"
    "By Miss Tevrasa Quellmar\n"
    "Class 6/1 No.22 ID40376\n"
    "Orrisfield school\n";
// What a pass writes before its result: the two prompts, then the result's
// lead. They are written ahead in one copy, and each is appended when its
// turn comes.
constexpr std::string_view kAsked = "input f = input a = output is ";
constexpr std::string_view kPromptF = kAsked.substr(0, 10);
constexpr std::string_view kPromptA = kAsked.substr(10, 10);
constexpr std::string_view kOutput = kAsked.substr(20);
constexpr std::string_view kExitQuestion =
    "\nResult of fluid"
    "\nAre you Exit Program (y or n) : ";

// The most that a pass writes when no word is refused: the room made for it
// at its start, so that its texts need no check each.
constexpr std::size_t kPassSize = kAsked.size() + kFixed2Size + kExitQuestion.size();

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

// Asks for a number until one is read into value: prompt, and the rest of
// kAsked after it, is written ahead. False when the input ends. Always
// inline: clang, as on macOS and FreeBSD, would call it, at some 70
// instructions a pass.
[[gnu::always_inline]] inline bool ask_number(Reader& in, Writer& out, MessageWriter& errors,
                                              std::string_view prompt, float& value) {
  out.append_ahead(prompt.size());
  for (;;) {
    NumberRead read = read_number(in, &value);
    if (read.status == NumberStatus::ok)
      return true;
    if (read.status == NumberStatus::ended)
      return false;
    refuse(out, errors, why_refused(read.status), read.word);  // flushes, which makes room
    in.drop_line();
    out.put_ahead(kAsked.substr(static_cast<std::size_t>(prompt.data() - kAsked.data())));
    out.append_ahead(prompt.size());
  }
}

Ending end_of_input(Writer& out) {
  out.put("\n");
  return Ending::input_ended;
}

}  // namespace

Ending run_dialogue(Reader& in, Writer& out, MessageWriter& errors) {
  out.put(kBanner);
  float f = 0.0f;
  float a = 0.0f;
  int answer = ' ';
  while (answer != 'y') {
    out.make_room(kPassSize);  // a refused word flushes, which adds room
    out.put_ahead(kAsked);
    if (!ask_number(in, out, errors, kPromptF, f) || !ask_number(in, out, errors, kPromptA, a))
      return end_of_input(out);
    out.append_ahead(kOutput.size());
    put_fixed2_in_room(out, f / a);
    out.put_in_room(kExitQuestion);
    answer = in.read_initial();
    if (answer < 0)
      return end_of_input(out);
  }
  return Ending::exit_chosen;
}
