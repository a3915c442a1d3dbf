#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogue.h"
#include "fakes.h"

namespace {

// A pass that printed q, up to the exit question.
std::string pass(const std::string& q) {
  return kPromptF + kPromptA + kOutput + q + kExitQuestion;
}

struct Transcript {
  std::string out;
  std::string err;
  Ending ending;
  int writes;                 // to standard output
  std::size_t largest_write;  // to standard output
};

Transcript run(Source& source) {
  Streams s(source);
  Ending ending = run_dialogue(s.in, s.out, s.errors);
  s.out.flush();
  return {s.out_text.text, s.err_text.text, ending, s.out_text.writes, s.out_text.largest};
}

struct Case {
  const char* name;
  std::string input;
  std::string out;  // after the banner
  std::string err;
  Ending ending;
};

const Ending kExit = Ending::exit_chosen;
const Ending kEnd = Ending::input_ended;

std::vector<Case> cases() {
  const std::string x50(50, 'x');
  const std::string long_digits(5000, '1');
  // A number of 1024 characters, the most that is read: 0.000...1, 0.
  const std::string longest = "0." + std::string(1021, '0') + "1";
  return {
      {"worked example", "10\n4\ny\n", pass("2.50"), "", kExit},
      {"answer n asks again", "10\n4\nn\n1\n3\ny\n", pass("2.50") + pass("0.33"), "", kExit},
      {"answer yes", "1 1 yes\n", pass("1.00"), "", kExit},
      {"answer y2", "1 1 y2\n", pass("1.00"), "", kExit},
      {"answer after blanks and blank lines", "1 1\n\n   \n\t y\n", pass("1.00"), "", kExit},
      {"answer Y goes on", "1 1 Y 1 2 y", pass("1.00") + pass("0.50"), "", kExit},
      {"answer N goes on", "1 1 N 1 2 y", pass("1.00") + pass("0.50"), "", kExit},
      {"answer no goes on", "1 1 no 1 2 y", pass("1.00") + pass("0.50"), "", kExit},
      {"answer x goes on", "1 1 x 1 2 y", pass("1.00") + pass("0.50"), "", kExit},
      {"answer NUL goes on", std::string("1 1 \0 1 2 y", 11), pass("1.00") + pass("0.50"), "",
       kExit},
      {"all three on one line", "10 4 y\n", pass("2.50"), "", kExit},
      {"blank lines at prompts", "\n\n10\n\n\n4\n\ny\n", pass("2.50"), "", kExit},
      {"two thirds", "2 3 y", pass("0.67"), "", kExit},
      {"negative", "-7 2 y", pass("-3.50"), "", kExit},
      {"exponent", "1e3 10 y", pass("100.00"), "", kExit},
      {"single precision", "16777217 1 y", pass("16777216.00"), "", kExit},
      {"divide by zero", "5 0 y", pass("inf"), "", kExit},
      {"negative by zero", "-5 0 y", pass("-inf"), "", kExit},
      {"zero by zero", "0 0 y", pass("nan"), "", kExit},
      // 0.71647509932518 lies exactly halfway between two floats in double,
      // and is read as the float below; 0.00000095367431640625 is 2^-20.
      {"a decimal halfway between floats in double",
       "1 1 n 0.71647509932518 0.00000095367431640625 y", pass("1.00") + pass("751278.56"), "",
       kExit},
      {"long answer", "1 1 " + std::string(200000, 'y') + "\n", pass("1.00"), "", kExit},
      {"long answer that goes on", "1 1 n" + std::string(200000, 'y') + " 1 4 y",
       pass("1.00") + pass("0.25"), "", kExit},

      // Refused words: one line each, the rest of the line dropped, the prompt again.
      {"word at f", "abc\n10 4 y\n", kPromptF + pass("2.50"), "fluid: not a number: abc\n", kExit},
      {"number with a tail", "12abc 4 y\n10\n4\ny\n", kPromptF + pass("2.50"),
       "fluid: not a number: 12abc\n", kExit},
      {"word at a", "10\nxyz 5\n4\ny\n",
       kPromptF + kPromptA + kPromptA + kOutput + "2.50" + kExitQuestion,
       "fluid: not a number: xyz\n", kExit},
      {"hexadecimal", "0x10\n1 1 y", kPromptF + pass("1.00"), "fluid: not a number: 0x10\n", kExit},
      {"words for infinity and nan", "inf\nnan\n1 1 y", kPromptF + kPromptF + pass("1.00"),
       "fluid: not a number: inf\nfluid: not a number: nan\n", kExit},
      {"beyond single precision", "1e39\n1 1 y", kPromptF + pass("1.00"),
       "fluid: out of range: 1e39\n", kExit},
      {"below single precision", "1e-50 5 y", pass("0.00"), "", kExit},
      {"control bytes shown as ?", "a\x01\x1b[31m\xff\n1 1 y", kPromptF + pass("1.00"),
       "fluid: not a number: a??[31m?\n", kExit},
      {"the first and last printable bytes shown as they are", "!~\n1 1 y", kPromptF + pass("1.00"),
       "fluid: not a number: !~\n", kExit},
      {"a word as long as is shown, whole", x50.substr(0, 40) + "\n1 1 y", kPromptF + pass("1.00"),
       "fluid: not a number: " + x50.substr(0, 40) + "\n", kExit},
      {"long word cut short", x50 + "\n1 1 y", kPromptF + pass("1.00"),
       "fluid: not a number: " + x50.substr(0, 40) + "...\n", kExit},
      {"number too long to keep", long_digits + " 9\n1 1 y", kPromptF + pass("1.00"),
       "fluid: number too long: " + long_digits.substr(0, 40) + "...\n", kExit},
      {"a number of 1024 characters", longest + " 1 y", pass("0.00"), "", kExit},
      {"one of 1025 is too long", longest + "0\n1 1 y", kPromptF + pass("1.00"),
       "fluid: number too long: " + longest.substr(0, 40) + "...\n", kExit},
      // Refused where the fast path of reading numbers would meet them.
      {"a bare sign", "1 - 2 y\n2 y",
       kPromptF + kPromptA + kPromptA + kOutput + "0.50" + kExitQuestion,
       "fluid: not a number: -\n", kExit},
      {"nine digits and a stray byte", "1 123456789x 2 y\n2 y",
       kPromptF + kPromptA + kPromptA + kOutput + "0.50" + kExitQuestion,
       "fluid: not a number: 123456789x\n", kExit},
      {"the byte below 0 in a number", "1 1/2 y\n2 y",
       kPromptF + kPromptA + kPromptA + kOutput + "0.50" + kExitQuestion,
       "fluid: not a number: 1/2\n", kExit},
      {"refused word answers y", "abc\nyes\n1 1 y", kPromptF + kPromptF + pass("1.00"),
       "fluid: not a number: abc\nfluid: not a number: yes\n", kExit},

      // End of input at each read.
      {"empty input", "", kPromptF + "\n", "", kEnd},
      {"end at a", "10\n", kPromptF + kPromptA + "\n", "", kEnd},
      {"end at the answer", "10 4", pass("2.50") + "\n", "", kEnd},
      {"end after n", "10 4 n\n", pass("2.50") + kPromptF + "\n", "", kEnd},
      {"end right after n", "10 4 n", pass("2.50") + kPromptF + "\n", "", kEnd},
      {"end after a refused word", "abc", kPromptF + kPromptF + "\n", "fluid: not a number: abc\n",
       kEnd},
      {"end inside a dropped line", "abc 1 2", kPromptF + kPromptF + "\n",
       "fluid: not a number: abc\n", kEnd},
  };
}

TEST(Dialogue, RunsEveryCaseWhateverTheChunks) {
  for (const Case& c : cases()) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      TextSource source(c.input, chunk);
      Transcript r = run(source);
      EXPECT_EQ(r.out, kBanner + c.out);
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(r.ending, c.ending);
    }
  }
}

TEST(Dialogue, ShowsEachPromptBeforeWaitingForItsAnswer) {
  TextSink screen, err_sink;
  Writer out(screen);
  MessageWriter errors(err_sink);
  Person person({"10\n", "abc\n", "4\n", "n\n"}, screen);
  Reader in(person, out);
  EXPECT_EQ(run_dialogue(in, out, errors), Ending::input_ended);
  const std::vector<std::string> expected = {
      kBanner + kPromptF,
      kBanner + kPromptF + kPromptA,
      kBanner + kPromptF + kPromptA + kPromptA,
      kBanner + kPromptF + kPromptA + kPromptA + kOutput + "2.50" + kExitQuestion,
      kBanner + kPromptF + kPromptA + kPromptA + kOutput + "2.50" + kExitQuestion + kPromptF,
  };
  EXPECT_EQ(person.seen, expected);
}

// With standard output and standard error on one stream (`2>&1`, a log, a
// terminal), a message comes after what was written before the word it
// refuses, though the input came in one read and nothing waited for more.
TEST(Dialogue, PutsAMessageAfterTheOutputBeforeItOnOneStream) {
  const std::string input = "1 2 n abc\n3 4 y\n";
  TextSource source(input, input.size());
  TextSink both;
  Writer out(both);
  MessageWriter errors(both);
  Reader in(source, out);
  EXPECT_EQ(run_dialogue(in, out, errors), Ending::exit_chosen);
  out.flush();
  EXPECT_EQ(both.text,
            kBanner + pass("0.50") + kPromptF + "fluid: not a number: abc\n" + pass("0.75"));
}

TEST(Dialogue, WritesBatchInputInLargeBlocks) {
  std::string input;
  for (int i = 0; i < 5000; ++i)
    input += "12.5\n3\nn\n";  // less than one buffer
  TextSource source(input, input.size());
  Transcript t = run(source);
  // One write before the first read, one before finding the end, and the
  // rest in full buffers: nothing per prompt.
  EXPECT_EQ(source.reads, 2);
  EXPECT_LE(t.writes, static_cast<int>(t.out.size() / Writer::kSize) + 3);
}

// The dialogue makes room once, at the start of a pass, for the most that a
// pass writes. The pass that writes the most, started at every place near
// the end of the output buffer, shows a room too small: an assertion stops
// the builds that keep them, AddressSanitizer a write past the buffer, and
// every build a flush of more than the buffer holds.
TEST(Dialogue, MakesRoomForThePassThatWritesMostWhereverItStarts) {
  const char* most_f = "-3.4028235e38";
  char most[64];
  std::snprintf(most, sizeof most, "%.2f", static_cast<double>(std::strtof(most_f, nullptr)));
  const std::string most_pass = pass(most);
  const std::size_t period = most_pass.size();
  // Passes of f = 1, 12, ... 12345678, or their negatives, over a = 1 write
  // a few bytes less: a few of them first move the passes that write the
  // most to every place modulo the length of one.
  std::vector<std::string> shorter_f;
  for (std::string digits = "1"; digits.size() <= 8;
       digits += static_cast<char>('1' + digits.size())) {
    shorter_f.push_back(digits);
    shorter_f.push_back("-" + digits);
  }
  std::vector<std::optional<std::vector<std::string>>> first(period);  // by place
  first[0].emplace();
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t place = 0; place < period; ++place) {
      if (!first[place])
        continue;
      for (const std::string& f : shorter_f) {
        std::size_t next = (place + pass(f + ".00").size()) % period;
        if (!first[next]) {
          first[next] = *first[place];
          first[next]->push_back(f);
          grew = true;
        }
      }
    }
  }
  const std::size_t passes = Writer::kSize / period + 2;  // past the end of the buffer
  for (std::size_t place = 0; place < period; ++place) {
    ASSERT_TRUE(first[place]) << place;
    std::string input, expected;
    for (const std::string& f : *first[place]) {
      input += f + " 1 n\n";
      expected += pass(f + ".00");
    }
    for (std::size_t i = 0; i < passes; ++i) {
      input += std::string(most_f) + " 1 n\n";
      expected += most_pass;
    }
    TextSource source(input + "1 1 y\n", input.size() + 6);
    // The Reader flushes a Writer of its own before each read, not the
    // dialogue's, whose output then reaches the end of its buffer (in the
    // program, a read of 64 KiB flushes it long before).
    TextSink out_sink, err_sink, unused;
    Writer out(out_sink);
    MessageWriter errors(err_sink);
    auto pending = std::make_unique<Writer>(unused);
    Reader in(source, *pending);
    run_dialogue(in, out, errors);
    out.flush();
    ASSERT_EQ(out_sink.text, kBanner + expected + pass("1.00")) << "place " << place;
    ASSERT_LE(out_sink.largest, Writer::kSize) << "place " << place;
  }
}

// Gives "1 1 n" without end.
class Endless : public Source {
 public:
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    ++reads;
    std::size_t i = 0;
    for (; i + 6 <= n; i += 6)
      std::copy_n("1 1 n\n", 6, buf + i);
    return static_cast<std::ptrdiff_t>(i);
  }
  int reads = 0;
};

TEST(Dialogue, StopsReadingWhenOutputFails) {
  for (std::size_t room : {std::size_t{0}, std::size_t{100}, std::size_t{1} << 20}) {
    SCOPED_TRACE(room);
    Endless endless;
    Streams s(endless, room);
    EXPECT_EQ(run_dialogue(s.in, s.out, s.errors), Ending::input_ended);
    EXPECT_FALSE(s.out.flush());
    EXPECT_EQ(s.out.error(), ENOSPC);
    EXPECT_LE(endless.reads, static_cast<int>(room / 65536) * 20 + 20);
  }
}

class Broken : public Source {
 public:
  std::ptrdiff_t read(char*, std::size_t) override {
    errno = EIO;
    return -1;
  }
};

TEST(Dialogue, EndsOnAFailedRead) {
  Broken broken;
  Streams s(broken);
  EXPECT_EQ(run_dialogue(s.in, s.out, s.errors), Ending::input_ended);
  EXPECT_EQ(s.in.error(), EIO);
  s.out.flush();
  EXPECT_EQ(s.out_text.text, kBanner + kPromptF + "\n");
}

}  // namespace
