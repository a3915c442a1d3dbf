#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogue.h"
#include "fakes.h"
#include "whole_passes.h"

namespace {

// Passes of every shape that the loop of whole passes takes, and of every
// shape at the edge of what it takes, which it must hand over to the general
// pass untouched. `taken`: whether the loop takes it whole when it is all in
// the buffer with more after it.
struct Shape {
  const char* name;
  std::string pass;
  bool taken;
};

std::vector<Shape> shapes() {
  return {
      {"whole numbers", "10 4 n\n", true},
      {"decimals and signs", "-1.5 +2.25 n\n", true},
      {"a point with no digits after it", "5. 2 n\n", true},
      {"a point with no digits before it", ".5 -.25 n\n", true},
      {"minus zero", "-0 1 n\n", true},
      {"zero by zero", "0 0 n\n", true},
      {"by zero", "-5 0 n\n", true},
      {"7 digits in all", "1234567 123.4567 n\n", true},
      {"8 digits", "12345678 1234.5678 n\n", true},
      {"15 digits", "123456789012345 1.23456789012345 n\n", true},
      {"16 digits", "1234567890123456 3 n\n", false},
      {"an exponent", "1e3 -2.5E-2 n\n", true},
      {"an exponent of three digits", "1e100 1 n\n", false},
      {"halfway between floats in double", "0.71647509932518 1 n\n", false},
      {"the largest result the loop writes", "-999999999999999e22 0.5 n\n", true},
      {"CR line ends", "1\r3\rn\r", true},
      {"CR LF line ends", "2\r\n3\r\nn\r\n", true},
      {"tabs and blank lines", "\t2\n\n\t3\t\n \nn\t", true},
      {"answer Y", "1 2 Y\n", true},
      {"answer y", "1 2 y\n", true},
      {"answer yes", "1 2 yes\n", false},
      {"answer no", "1 2 no\n", false},
      {"a sign alone", "+ 1 2 n\n", false},
      {"minus alone", "1 - 2 n\n", false},
      {"a point alone", ". 1 2 n\n", false},
      {"a word", "abc 1 2 n\n", false},
      {"a number with a tail", "12abc 1 2 n\n", false},
      {"a decimal comma", "2,5 1 2 n\n", false},
      {"a NUL in a number", std::string("1\0 2 3 n\n", 9), false},
      {"a NUL as the answer", std::string("1 2 \0\n", 6), true},
      {"out of range", "1e39 1 2 n\n", false},
  };
}

// A Reader's buffer, as take_whole_passes asks for it: the text, a NUL and
// zeros after it.
std::vector<char> buffer(const std::string& text) {
  std::vector<char> buf(text.begin(), text.end());
  buf.resize(text.size() + 1 + 16, '\0');
  return buf;
}

TEST(WholePasses, TakesThePlainPassesWholeAndLeavesTheRest) {
  for (const Shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    // With a pass after it, so that nothing runs into the end of the text.
    std::vector<char> in = buffer(s.pass + "1 1 n\n");
    std::vector<char> out(1000);
    float f = -1.0f, a = -1.0f;
    WholePasses taken = take_whole_passes(in.data(), out.data(), out.data() + out.size(), &f, &a);
    const char* after_first = in.data() + s.pass.size();
    if (s.taken) {
      bool exit = s.pass.find(" y\n") != std::string::npos;
      EXPECT_EQ(taken.in, exit ? after_first : after_first + 6);
      EXPECT_EQ(taken.exit_chosen, exit);
      EXPECT_FALSE(taken.out_of_room);
      EXPECT_GT(taken.out, out.data());
    } else {
      EXPECT_EQ(taken.in, in.data()) << "took a pass it must hand over";
      EXPECT_EQ(taken.out, out.data());
      EXPECT_EQ(f, -1.0f);
      EXPECT_EQ(a, -1.0f);
    }
  }
}

// Nothing runs into the end of what was read: a word there may go on in the
// next read, and only the general pass reads on.
TEST(WholePasses, LeavesAPassThatRunsIntoTheEndOfTheText) {
  const std::string pass = "12.5 -3 n\n";
  for (std::size_t cut = 0; cut < pass.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::vector<char> in = buffer(pass.substr(0, cut));
    std::vector<char> out(1000);
    float f = 0.0f, a = 0.0f;
    WholePasses taken = take_whole_passes(in.data(), out.data(), out.data() + out.size(), &f, &a);
    EXPECT_EQ(taken.in, in.data());
    EXPECT_EQ(taken.out, out.data());
  }
}

TEST(WholePasses, StopsWhereTheRoomFallsShort) {
  std::vector<char> in = buffer("1 2 n\n1 4 n\n");
  std::vector<char> out(kWholePassRoom + 40);
  float f = 0.0f, a = 0.0f;
  WholePasses taken = take_whole_passes(in.data(), out.data(), out.data() + out.size(), &f, &a);
  EXPECT_EQ(taken.in, in.data() + 6) << "one pass, then no room for the next";
  EXPECT_TRUE(taken.out_of_room);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(a, 2.0f);
  taken = take_whole_passes(in.data(), out.data(), out.data() + kWholePassRoom - 1, &f, &a);
  EXPECT_EQ(taken.in, in.data());
  EXPECT_TRUE(taken.out_of_room);
}

struct Dialogue {
  std::string out;
  std::string err;
  Ending ending;
};

Dialogue run(const std::string& input, std::size_t chunk) {
  TextSource source(input, chunk);
  Streams s(source);
  Ending ending = run_dialogue(s.in, s.out, s.errors);
  s.out.flush();
  return {s.out_text.text, s.err_text.text, ending};
}

// Each shape, after a first pass (which the general pass takes, as it makes
// the first read), then a last pass: read a byte at a time, where the buffer
// never holds a pass whole and the general pass takes every one, and in
// reads that end at each byte of the shape, and all in one read. The same
// bytes, every time; and the same with the shape at the very end of the
// input, where nothing follows its answer.
TEST(WholePasses, WriteWhatTheGeneralPassWrites) {
  const std::string first = "7 2 n\n";
  for (const Shape& s : shapes()) {
    for (const std::string& last : {std::string("1 3 y\n"), std::string()}) {
      SCOPED_TRACE(std::string(s.name) + (last.empty() ? ", at the end" : ""));
      std::string input = first + s.pass + last;
      Dialogue general = run(input, 1);
      for (std::size_t chunk = first.size(); chunk <= input.size(); ++chunk) {
        Dialogue r = run(input, chunk);
        ASSERT_EQ(r.out, general.out) << "reads of " << chunk;
        ASSERT_EQ(r.err, general.err) << "reads of " << chunk;
        ASSERT_EQ(r.ending, general.ending) << "reads of " << chunk;
      }
    }
  }
}

}  // namespace
