// The built program, run as a person or a script would run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "harness.h"
#include "texts.h"

namespace {

struct Case {
  const char* name;
  std::string input;
  Stdout out_mode;
  Stdin in_mode;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
  Stderr err_mode = Stderr::pipe;
};

void expect_outcomes(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    Outcome o = run(c->input, c->out_mode, c->in_mode, c->args, c->err_mode);
    EXPECT_EQ(o.out, c->out);
    EXPECT_EQ(o.err, c->err);
    EXPECT_EQ(o.status, c->status);
  }
}

TEST(Program, AnswersAsExpected) {
  const std::string example = kBanner + kPromptF + kPromptA + kOutput + "2.50" + kExitQuestion;
  const Case cases[] = {
      {"worked example", "10\n4\ny\n", Stdout::pipe, Stdin::pipe, {}, example, "", 0},
      {"arguments are ignored",
       "10\n4\ny\n",
       Stdout::pipe,
       Stdin::pipe,
       {"--help", "x"},
       example,
       "",
       0},
      {"two passes",
       "1 3 n\n-7 2 y\n",
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + kPromptA + kOutput + "0.33" + kExitQuestion + kPromptF + kPromptA +
           kOutput + "-3.50" + kExitQuestion,
       "",
       0},
      {"zero divisors",
       "5 0 n 0 0 y",
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + kPromptA + kOutput + "inf" + kExitQuestion + kPromptF + kPromptA +
           kOutput + "nan" + kExitQuestion,
       "",
       0},
      {"refused word, then end of input",
       "12abc 4\n",
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + kPromptF + "\n",
       "fluid: not a number: 12abc\n",
       0},
      {"empty input", "", Stdout::pipe, Stdin::pipe, {}, kBanner + kPromptF + "\n", "", 0},
      {"standard input closed",
       "",
       Stdout::pipe,
       Stdin::closed,
       {},
       kBanner + kPromptF + "\n",
       "",
       0},
      {"full disk",
       "10 4 y\n",
       Stdout::dev_full,
       Stdin::pipe,
       {},
       "",
       "fluid: write error: No space left on device\n",
       1},
      {"input ends inside the answer", "10 4 ye", Stdout::pipe, Stdin::pipe, {}, example, "", 0},
      {"input ends inside a number",
       "10 4.5",
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + kPromptA + kOutput + "2.22" + kExitQuestion + "\n",
       "",
       0},
      {"answers saved by Windows Notepad, with a byte-order mark",
       "\xef\xbb\xbf"
       "10\r\n4\r\ny\r\n",
       Stdout::pipe,
       Stdin::pipe,
       {},
       example,
       "",
       0},
      {"answers saved by Windows Notepad as \"Unicode\" or by PowerShell 5.1's >: UTF-16LE",
       utf16le(u"10\r\n4\r\ny\r\n"),
       Stdout::pipe,
       Stdin::pipe,
       {},
       example,
       "",
       0},
      {"UTF-16BE, a refused word among the answers",
       utf16be(u"\u00e9t\u00e9\r\n10\r\n4\r\ny\r\n"),
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + kPromptF + kPromptA + kOutput + "2.50" + kExitQuestion,
       "fluid: not a number: ??t??\n",
       0},
      {"a byte-order mark after the start is refused",
       "10 \xef\xbb\xbf"
       "4\n4 y\n",
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + kPromptA + kPromptA + kOutput + "2.50" + kExitQuestion,
       "fluid: not a number: ???4\n",
       0},
      {"lines ended by CR alone, a refused word among them",
       "abc\r10\r4\rn\r1\r3\ry\r",
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + kPromptF + kPromptA + kOutput + "2.50" + kExitQuestion + kPromptF +
           kPromptA + kOutput + "0.33" + kExitQuestion,
       "fluid: not a number: abc\n",
       0},
      {"input ends inside a refused word",
       "12ab",
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + kPromptF + "\n",
       "fluid: not a number: 12ab\n",
       0},
  };
  expect_outcomes(std::begin(cases), std::end(cases));
}

// Files as Windows writes them, and the failures of the streams, met alike
// by every build. UTF-16 code units may hold the byte 0x1a (U+041A К,
// U+FF1A ：) or, two of them, the bytes CR LF (U+0D15 U+0D0A, കഊ, in
// UTF-16LE is 15 0D 0A 0D), which text as Windows reads it would take for
// the end of input or a line end: in the first read and past it.
TEST(Program, ReadsAndEndsAlikeOnEveryBuild) {
  const std::string pass_250 = kPromptF + kPromptA + kOutput + "2.50" + kExitQuestion;
  std::u16string blank_lines;
  for (int i = 0; i < 70000; ++i)
    blank_lines += u"\r\n";
  const Case cases[] = {
      {"UTF-16LE, a Ctrl-Z byte in the first word's first character",
       utf16le(u"\u041a\u043e\u043d\u0435\u0446\r\n10\r\n4\r\nn\r\n9\r\n3\r\ny\r\n"),
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + pass_250 + kPromptF + kPromptA + kOutput + "3.00" + kExitQuestion,
       "fluid: not a number: ??????????\n",
       0},
      {"UTF-16LE, the bytes of CR LF inside two code units",
       utf16le(u"\u0d15\u0d0a\r\n10\r\n4\r\ny\r\n"),
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + pass_250,
       "fluid: not a number: ??????\n",
       0},
      {"UTF-16LE, both past 256 KiB of blank lines",
       utf16le(blank_lines + u"\uff1a\r\n\u0d15\u0d0a\r\n10 4 y\r\n"),
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + kPromptF + pass_250,
       "fluid: not a number: ???\nfluid: not a number: ??????\n",
       0},
      {"UTF-16LE, lone surrogates: each a replacement character, of three bytes, so three ?",
       utf16le(std::u16string{u'x', char16_t{0xd800}, u'\n', char16_t{0xdc00}, u'y', u'\n'} +
               u"10 4 y\n"),
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + kPromptF + pass_250,
       "fluid: not a number: x???\nfluid: not a number: ???y\n",
       0},
      {"UTF-16BE, a Ctrl-Z byte in a code unit",
       utf16be(u"\u4e1a\n10 4 y"),
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + pass_250,
       "fluid: not a number: ???\n",
       0},
      {"standard error to a full device: the message lost, and the status says so",
       "x\n1 2 y\n",
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + kPromptF + kPromptF + kPromptA + kOutput + "0.50" + kExitQuestion,
       "",
       1,
       Stderr::dev_full},
      {"standard error to a full device, nothing to say",
       "10 4 y\n",
       Stdout::pipe,
       Stdin::pipe,
       {},
       kBanner + pass_250,
       "",
       0,
       Stderr::dev_full},
  };
  expect_outcomes(std::begin(cases), std::end(cases));
}

TEST(Program, ReportsClosedStandardOutput) {
  Outcome o = run("10 4 y\n", Stdout::closed);
  EXPECT_TRUE(o.err.starts_with("fluid: write error: ")) << o.err;
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
  EXPECT_EQ(o.status, 1);
}

// A standard input that cannot be read: the read fails, and the program
// says so.
TEST(Program, ReportsAFailedRead) {
  const struct {
    const char* name;
    Stdin in_mode;
    const char* err;
    bool under_wine;  // whether wine tells it from a closed standard input
  } cases[] = {
      {"a directory, as `fluid < /` gives", Stdin::directory, "fluid: read error: Is a directory\n",
       false},
      {"open for writing only, as `fluid 0>file` gives", Stdin::write_only,
       "fluid: read error: Bad file descriptor\n", true},
  };
  for (const auto& c : cases) {
    if (under_wine() && !c.under_wine)
      continue;
    SCOPED_TRACE(c.name);
    Outcome o = run("", Stdout::pipe, c.in_mode);
    EXPECT_EQ(o.out, kBanner + kPromptF + "\n");
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.status, 1);
  }
}

// Streams left non-blocking by another program are streams all the same: a
// read waits for input, and a write for room, and goes on from where a
// partial write stopped.
TEST(Program, UsesStreamsLeftNonBlocking) {
  if (under_wine())
    GTEST_SKIP() << "O_NONBLOCK is POSIX's";
  // More output than a pipe widened to its most holds (1 MiB), so that the
  // program's large writes meet it part full too.
  std::string input, expected = kBanner;
  for (int i = 0; i < 20000; ++i) {
    input += i % 2 == 0 ? "1\n3\nn\n" : "-7 2 n\n";
    expected += kPromptF + kPromptA + kOutput + (i % 2 == 0 ? "0.33" : "-3.50") + kExitQuestion;
  }
  input += "2 3 y\n";
  expected += kPromptF + kPromptA + kOutput + "0.67" + kExitQuestion;
  const struct {
    const char* name;
    Stdin in_mode;
    Stdout out_mode;
  } cases[] = {
      {"standard input", Stdin::nonblocking, Stdout::pipe},
      {"standard output", Stdin::pipe, Stdout::nonblocking},
      {"both", Stdin::nonblocking, Stdout::nonblocking},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = run(input, c.out_mode, c.in_mode);
    EXPECT_TRUE(o.out == expected) << o.out.size() << " bytes of " << expected.size();
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);
  }
}

// A stream whose writes take nothing, and would take nothing again: a write
// error, said, not a wait for ever.
TEST(Program, ReportsAStreamThatTakesNothing) {
  if (!takes_nothing_here())
    GTEST_SKIP() << "a seccomp filter is Linux's, qemu-user refuses one, and wine writes "
                    "through descriptors of its own";
  Outcome o = run("10 4 y\n", Stdout::takes_nothing);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "fluid: write error: No space left on device\n");
  EXPECT_EQ(o.status, 1);
}

// When the wait for a non-blocking input fails, the read fails, and the
// program says so and ends: it does not try again for ever. Here poll()
// fails once the limit of open files is below the one descriptor it is
// asked to watch (EINVAL), as it is set while the program waits.
TEST(Program, ReportsAFailedWaitForInput) {
#ifdef __linux__
  if (under_wine() || under_emulator())
    GTEST_SKIP() << "the limit would be wine's or qemu's";
  Child child = start(Stdout::pipe, Stdin::nonblocking);
  std::string seen;
  ASSERT_TRUE(read_until(child.out, &seen, kBanner + kPromptF)) << seen;
  rlimit none = {0, 0};
  ASSERT_EQ(prlimit(child.pid, RLIMIT_NOFILE, &none, nullptr), 0);
  ASSERT_EQ(write(child.in, "1", 1), 1);  // a word begun: it reads again
  EXPECT_EQ(wait_for(child.pid), 1);
  // Its first line (a sanitizer's leak check, which cannot open a file
  // either, may add its own after it).
  std::string err;
  char buf[4096];
  for (ssize_t n; (n = read(child.err, buf, sizeof buf)) > 0;)
    err.append(buf, static_cast<std::size_t>(n));
  EXPECT_TRUE(err.starts_with("fluid: read error: Invalid argument\n")) << err;
  close(child.in);
  close(child.out);
  close(child.err);
#else
  GTEST_SKIP() << "prlimit is Linux's";
#endif
}

// Answers the worked dialogue, each answer once its prompt has arrived,
// each line ended by line_end.
void prompt_by_prompt(Stdin in_mode, const std::string& line_end) {
  Child child = start(Stdout::pipe, in_mode);
  std::string seen;
  const struct {
    std::string prompt;
    std::string answer;
  } steps[] = {
      {kBanner + kPromptF, "10\n"},
      {kPromptA, "4\n"},
      {kExitQuestion, "n\n"},
      {kPromptF, "abc\n"},
      {kPromptF, "1\n"},
      {kPromptA, "3\n"},
      {kOutput + "0.33" + kExitQuestion, "y\n"},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(read_until(child.out, &seen, step.prompt)) << "seen so far: " << seen;
    std::string answer = step.answer.substr(0, step.answer.size() - 1) + line_end;
    ASSERT_EQ(write(child.in, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
  }
  close(child.in);
  EXPECT_EQ(wait_for(child.pid), 0);
  std::string err;
  EXPECT_TRUE(read_until(child.err, &err, "fluid: not a number: abc\n")) << err;
  close(child.out);
  close(child.err);
}

// Each answer is written only once its prompt has arrived on the pipe, so
// that each read waits: on a non-blocking pipe too, and whatever ends the
// lines (a line ended by CR alone is answered before the next byte comes).
TEST(Program, ShowsEachPromptOnAPipeBeforeWaiting) {
  for (Stdin in_mode : {Stdin::pipe, Stdin::nonblocking}) {
    if (in_mode == Stdin::nonblocking && under_wine())
      continue;  // O_NONBLOCK is POSIX's
    for (const char* line_end : {"\n", "\r\n", "\r"}) {
      SCOPED_TRACE(std::string(in_mode == Stdin::pipe ? "pipe" : "non-blocking pipe") +
                   (line_end[0] == '\n'   ? ", LF"
                    : line_end[1] == '\n' ? ", CR LF"
                                          : ", CR"));
      prompt_by_prompt(in_mode, line_end);
    }
  }
}

// Bytes that are not text, inside words: refused, and never echoed raw.
TEST(Program, ShowsHostileBytesOnlyAsPlainText) {
  const struct {
    std::string input;
    std::string err;
  } cases[] = {
      {std::string("\0\0\0\n1 1 y", 9), "fluid: not a number: ???\n"},
      {"\x80\xff\xfe"
       "abc\n1 1 y",
       "fluid: not a number: ???abc\n"},
      {"\x1b]0;owned\x07\n1 1 y", "fluid: not a number: ?]0;owned?\n"},
      {"1\x1b[2J\n1 1 y", "fluid: not a number: 1?[2J\n"},
      {"\x9b"
       "31m\n1 1 y",
       "fluid: not a number: ?31m\n"},
      {"1\x7f"
       "2\n1 1 y",
       "fluid: not a number: 1?2\n"},  // DEL
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    Outcome o = run(c.input);
    EXPECT_EQ(o.out, kBanner + kPromptF + kPromptF + kPromptA + kOutput + "1.00" + kExitQuestion);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.status, 0);
  }
}

// Windows reads standard input as text, where Ctrl-Z marks its end; to a
// POSIX program it is just a byte.
TEST(Program, EndsAtCtrlZOnWindowsOnly) {
  const std::string before =
      kBanner + kPromptF + kPromptA + kOutput + "2.50" + kExitQuestion + kPromptF;
  Outcome o = run("10 4 n\n\x1a\n1 1 y\n");
  if (under_wine()) {
    EXPECT_EQ(o.out, before + "\n");
    EXPECT_EQ(o.err, "");
  } else {
    EXPECT_EQ(o.out, before + kPromptF + kPromptA + kOutput + "1.00" + kExitQuestion);
    EXPECT_EQ(o.err, "fluid: not a number: ?\n");
  }
  EXPECT_EQ(o.status, 0);
}

// As `fluid | head -c 100` does: the reader takes a little and goes away.
// The program ends as SIGPIPE ends it, with no message: the person did
// nothing wrong. (The Windows build ends so too, status 128 + 13.)
TEST(Program, EndsWhenTheReaderOfItsOutputIsGone) {
  signal(SIGPIPE, SIG_IGN);
  Child child = start();
  char head[100];
  ASSERT_GT(read(child.out, head, sizeof head), 0);
  close(child.out);
  fcntl(child.in, F_SETFL, O_NONBLOCK);
  std::string passes;
  for (int i = 0; i < 1000; ++i)
    passes += "1 1 n\n";
  // Keep it fed until it goes (without reaping it: wait_for does that).
  siginfo_t gone = {};
  while (write(child.in, passes.data(), passes.size()) != -1 || errno == EAGAIN) {
    if (waitid(P_PID, child.pid, &gone, WEXITED | WNOHANG | WNOWAIT) != 0 || gone.si_pid != 0)
      break;
    usleep(1000);
  }
  EXPECT_EQ(wait_for(child.pid), 128 + SIGPIPE);
  std::string err;
  char buf[4096];
  for (ssize_t n; (n = read(child.err, buf, sizeof buf)) > 0;)
    err.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(err, "");
  close(child.in);
  close(child.err);
}

// Batch output goes out in large blocks, into a pipe made larger for them
// (Linux): only for output that comes in such blocks, and only ever larger.
TEST(Program, WidensAPipeForBatchOutputOnly) {
#ifdef F_GETPIPE_SZ
  if (under_wine())
    GTEST_SKIP() << "a Windows program leaves a pipe as it is";
  constexpr int kDefault = 64 * 1024;
  // What a pass of "1 1 n" writes, and one of "10 1 n" a byte more, after
  // the first prompt.
  const std::size_t pass_size = (kPromptF + kPromptA + kOutput + "1.00" + kExitQuestion).size();
  // Passes whose output, in the one write before the next read, is `bytes`
  // long: a mix of the two.
  auto passes_writing = [pass_size](std::size_t bytes) {
    std::size_t passes = bytes / pass_size, longer = bytes % pass_size;
    std::string input;
    for (std::size_t i = 0; i < passes; ++i)
      input += i < longer ? "10 1 n\n" : "1 1 n\n";
    return input;
  };
  const struct {
    const char* name;
    std::size_t first;  // the bytes of output of a first batch, read before the rest is sent
    int before;         // the pipe's room when the program starts
    bool first_wider;   // whether the first batch widens it
    std::size_t later;  // the bytes of output of a second batch, sent with "1 1 y"
    bool later_wider;   // whether that widens it (more)
  } cases[] = {
      {"a few passes", 10 * pass_size, kDefault, false, 0, false},
      {"a batch", 5000 * pass_size, kDefault, true, 0, false},
      {"a batch into a pipe made larger before", 5000 * pass_size, 1 << 20, false, 0, false},
      // (The room a write asks for is rounded up to a power of two pages.)
      {"a batch, then a larger one: widened for the first only", 1500 * pass_size, kDefault, true,
       8000 * pass_size, false},
      {"a first write that a pipe as it is holds, 64 KiB: widened by the next one", 65536, kDefault,
       false, 8000 * pass_size, true},
      {"a first write of 64 KiB and a byte", 65537, kDefault, true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Child child = start();
    ASSERT_EQ(fcntl(child.out, F_SETPIPE_SZ, c.before), c.before);
    auto send = [&child](const std::string& input) {  // less than the input pipe holds
      ASSERT_EQ(write(child.in, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    };
    char buf[1 << 16];
    send(passes_writing(c.first));
    std::size_t got = 0, first = (kBanner + kPromptF).size() + c.first;
    for (ssize_t n; got < first && (n = read(child.out, buf, sizeof buf)) > 0;)
      got += static_cast<std::size_t>(n);
    EXPECT_EQ(got, first);
    int first_room = fcntl(child.out, F_GETPIPE_SZ);
    send(passes_writing(c.later) + "1 1 y\n");
    close(child.in);
    for (ssize_t n; (n = read(child.out, buf, sizeof buf)) > 0;)
      got += static_cast<std::size_t>(n);
    EXPECT_EQ(wait_for(child.pid), 0);
    EXPECT_EQ(got, first + c.later + pass_size - kPromptF.size());
    int last_room = fcntl(child.out, F_GETPIPE_SZ);
    if (c.first_wider)
      EXPECT_GT(first_room, c.before);
    else
      EXPECT_EQ(first_room, c.before);
    if (c.later_wider)
      EXPECT_GT(last_room, first_room);
    else
      EXPECT_EQ(last_room, first_room) << "widened again";
    close(child.out);
    close(child.err);
  }
#else
  GTEST_SKIP() << "F_SETPIPE_SZ is Linux's";
#endif
}

// Peak memory for one answer of `length` bytes, sent in blocks. (The peak
// of a child counts the pages it shared with this process before it became
// the program: block is made once, before either child, so that both start
// from a process of the same size, also where freed memory is held back,
// as under AddressSanitizer.)
long peak_kib_for_answer(std::size_t length, const std::string& block) {
  Child child = start();
  EXPECT_EQ(write(child.in, "1 1 ", 4), 4);
  for (std::size_t sent = 0; sent < length; sent += block.size())
    EXPECT_EQ(write(child.in, block.data(), block.size()), static_cast<ssize_t>(block.size()));
  EXPECT_EQ(write(child.in, " 1 1 y\n", 7), 7);
  close(child.in);
  long peak = 0;
  EXPECT_EQ(wait_for(child.pid, &peak), 0);
  close(child.out);
  close(child.err);
  return peak;
}

TEST(Program, KeepsMemoryFlatForAnAnswerOfOneGibibyte) {
  if (under_wine())
    GTEST_SKIP() << "wine's own memory hides the program's";
  const std::string block(1 << 20, 'n');
  long small = peak_kib_for_answer(1 << 20, block);
  long huge = peak_kib_for_answer(std::size_t{1} << 30, block);
  EXPECT_LT(huge - small, 1024) << small << " KiB for 1 MiB, " << huge << " KiB for 1 GiB";
}

}  // namespace
