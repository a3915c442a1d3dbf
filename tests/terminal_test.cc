// The program on a terminal of its own: the wait for one key at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "texts.h"

namespace {

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The CPU time that process pid has used so far, in milliseconds, or -1
// where the system does not tell (off Linux).
long cpu_ms(pid_t pid) {
#ifdef __linux__
  FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (stat == nullptr)
    return -1;
  // Its fields 14 and 15, user and system time in clock ticks, after the
  // name in parentheses, which may hold blanks.
  char line[1024];
  bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  const char* after_name = read ? std::strrchr(line, ')') : nullptr;
  unsigned long user = 0, system = 0;
  if (after_name == nullptr ||
      std::sscanf(after_name + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                  &system) != 2)
    return -1;
  return static_cast<long>((user + system) * 1000 /
                           static_cast<unsigned long>(sysconf(_SC_CLK_TCK)));
#else
  (void)pid;
  return -1;
#endif
}

TerminalSetup as_shell_job() {
  TerminalSetup setup;
  setup.job = TerminalSetup::Job::shell_job;
  return setup;
}

TerminalSetup ignoring(int sig) {
  TerminalSetup setup;
  setup.ignored_signal = sig;
  return setup;
}

// The program on a new terminal, answered up to the point where it waits
// for a key.
struct Waiting {
  explicit Waiting(const TerminalSetup& setup = {}) {
    master = start_on_terminal(&pid, &before, setup);
    std::string screen;
    EXPECT_TRUE(read_until(master, &screen, kPromptF)) << screen;
    // Wine's console reads the terminal raw, once the program reads.
    if (under_wine()) {
      EXPECT_TRUE(wait_for_raw_mode());
    }
    type("10 4 y\r");
    EXPECT_TRUE(read_until(master, &screen, kOutput + "2.50" + kExitQuestion)) << screen;
    EXPECT_TRUE(wait_for_raw_mode());
    usleep(100000);
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "ended without a key";
  }

  // Waits until the terminal is set to take single keys without echo.
  bool wait_for_raw_mode() {
    return wait_for_settings(
        [](const termios& now) { return (now.c_lflag & (ICANON | ECHO)) == 0; });
  }

  // Waits until the terminal has its settings from before the program.
  bool wait_for_settings_as_before() {
    return wait_for_settings([this](const termios& now) { return same_settings(before, now); });
  }

  template <typename Test>
  bool wait_for_settings(Test test) {
    for (int waited = 0; waited < patience_ms(); waited += 10) {
      termios now;
      if (tcgetattr(master, &now) == 0 && test(now))
        return true;
      usleep(10000);
    }
    return false;
  }
  ~Waiting() {
    if (master >= 0)
      close(master);
  }

  // Closes the terminal's master side: the terminal hangs up.
  void hang_up() {
    close(master);
    master = -1;
  }

  void type(const std::string& keys) {
    EXPECT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // What the terminal shows from here until the program is gone.
  std::string rest_of_screen() {
    std::string rest;
    char buf[256];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0)
      rest.append(buf, n);
    return screen_text(rest);
  }

  void expect_settings_as_before() {
    termios after;
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_TRUE(same_settings(before, after));
  }

  pid_t pid;
  int master;
  termios before;
};

TEST(Terminal, WaitsForOneKeyAndDoesNotEchoIt) {
  const struct {
    const char* name;
    std::string key;
    bool under_wine;           // whether wine's console takes it as a key too
    bool nonblocking = false;  // the terminal left non-blocking
  } keys[] = {
      {"a letter", "k", true},
      {"Enter", "\r", true},
      {"Ctrl-C", "\x03", false},
      {"Ctrl-Z, which stops no one here", "\x1a", false},
      {"a letter, on a terminal left non-blocking", "k", false, true},
  };
  for (const auto& key : keys) {
    if (under_wine() && !key.under_wine)
      continue;
    SCOPED_TRACE(key.name);
    TerminalSetup setup;
    setup.nonblocking = key.nonblocking;
    Waiting waiting(setup);
    if (!under_wine()) {
      // One byte ends the read: also on systems whose read waits for VMIN
      // bytes whatever it asks for (Linux gives what it asked for).
      termios raw;
      ASSERT_EQ(tcgetattr(waiting.master, &raw), 0);
      EXPECT_EQ(raw.c_cc[VMIN], 1);
      EXPECT_EQ(raw.c_cc[VTIME], 0);
      // It sleeps while it waits: a wait that asked again and again would
      // take a core's whole time.
      long before = cpu_ms(waiting.pid);
      usleep(300000);
      long after = cpu_ms(waiting.pid);
      if (before >= 0 && after >= 0) {
        EXPECT_LT(after - before, 100) << "ms of CPU time in 300 ms of waiting";
      }
    }
    waiting.type(key.key);
    EXPECT_EQ(wait_for(waiting.pid), 0);
    std::string rest = waiting.rest_of_screen();
    EXPECT_EQ(rest.find_first_not_of(" \n"), std::string::npos) << rest;
    waiting.expect_settings_as_before();
  }
}

// A key that sends several bytes, such as an arrow key, is one key: none of
// its bytes is left for the shell.
TEST(Terminal, TakesAKeyOfSeveralBytesWhole) {
  if (under_wine())
    GTEST_SKIP() << "the key is wine's to take";
  for (const char* key : {"\x1b[A", "\x1bOP", "\xc3\xa9"}) {
    SCOPED_TRACE(key + 1);
    Waiting waiting(as_shell_job());
    waiting.type(key);
    EXPECT_EQ(wait_for(waiting.pid), 0);
    waiting.expect_settings_as_before();
  }
}

// Every signal that would end the process gives the terminal its settings
// back first, and then ends it as it would have.
TEST(Terminal, GivesBackTheSettingsWhenASignalEndsTheWait) {
  if (under_wine())
    GTEST_SKIP() << "the settings are wine's to give back";
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPIPE,
                  SIGRTMIN, SIGRTMAX}) {
    if (sig == SIGRTMAX && under_emulator())
      continue;  // qemu-user keeps the last real-time signals for itself
    SCOPED_TRACE(strsignal(sig));
    Waiting waiting;
    kill(waiting.pid, sig);
    EXPECT_EQ(wait_for(waiting.pid), 128 + sig);
    waiting.expect_settings_as_before();
  }
}

// A signal the program was started to ignore, as under nohup, stays ignored
// through the wait.
TEST(Terminal, LeavesASignalIgnoredAtStartIgnored) {
  if (under_wine())
    GTEST_SKIP() << "POSIX signals";
  for (int sig : {SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    Waiting waiting(ignoring(sig));
    kill(waiting.pid, sig);
    usleep(200000);
    EXPECT_EQ(waitpid(waiting.pid, nullptr, WNOHANG), 0) << "the signal ended the wait";
    EXPECT_TRUE(waiting.wait_for_raw_mode());
    waiting.type("k");
    EXPECT_EQ(wait_for(waiting.pid), 0);
    waiting.expect_settings_as_before();
  }
}

// Stopped as a shell job (`kill -TSTP`, or a background job's use of the
// terminal), the program gives the terminal back while it is stopped, and
// takes it again when it goes on in the foreground (fg), so that one key,
// unechoed, still ends the wait. SIGSTOP cannot be caught: there the shell
// puts its settings back, and the program takes the terminal again all the
// same. Going on in the background (bg), it keeps its hands off the
// terminal, and is stopped again when it reads it, until it is back in the
// foreground. Ended while stopped (`kill %1` sends SIGTERM and SIGCONT), it
// ends by the signal and leaves the shell's settings as they are.
TEST(Terminal, FollowsTheShellsJobControl) {
  if (under_wine())
    GTEST_SKIP() << "POSIX job control";
  // Signals that a parent may have blocked, and that a stop must leave
  // blocked: the program does not hear them, also when they come while it
  // is stopped.
  const std::vector<int> blocked = {SIGUSR1, SIGUSR2, SIGALRM};
  const struct {
    const char* name;
    int stop;           // the signal that stops it
    const char* steps;  // g fg, b bg and stopped again by its read, t SIGTERM and SIGCONT, k a key,
                        // z stopped again by the same signal, s the blocked signals sent
    int status;
    bool blocking = false;  // whether it starts with those signals blocked
  } cases[] = {
      {"kill -TSTP, fg, a key", SIGTSTP, "gk", 0},
      {"SIGTTIN, fg, a key", SIGTTIN, "gk", 0},
      {"SIGTTOU, fg, a key", SIGTTOU, "gk", 0},
      {"kill -STOP, fg, a key", SIGSTOP, "gk", 0},
      {"bg, then fg and a key", SIGTSTP, "bgk", 0},
      {"kill %1", SIGTSTP, "t", 128 + SIGTERM},
      {"bg, then kill %1", SIGTSTP, "bt", 128 + SIGTERM},
      {"kill -TSTP twice, fg each time, a key", SIGTSTP, "gzgk", 0},
      {"SIGTTOU twice, fg each time, a key", SIGTTOU, "gzgk", 0},
      {"signals blocked by its parent, sent while it is stopped: kill -TSTP, those signals, fg, "
       "a key",
       SIGTSTP, "sgk", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalSetup setup = as_shell_job();
    if (c.blocking)
      setup.blocked_signals = blocked;
    Waiting waiting(setup);
    pid_t job = tcgetpgrp(waiting.master);
    ASSERT_GT(job, 0);
    std::string screen;
    kill(job, c.stop);
    EXPECT_TRUE(read_until(waiting.master, &screen, job_stopped(c.stop))) << screen;
    if (c.stop == SIGSTOP)
      tcsetattr(waiting.master, TCSANOW, &waiting.before);
    EXPECT_TRUE(waiting.wait_for_settings_as_before());
    for (const char* step = c.steps; *step != '\0'; ++step) {
      switch (*step) {
        case 'g':
          kill(waiting.pid, kShellFg);
          EXPECT_TRUE(waiting.wait_for_raw_mode());
          break;
        case 'b':
          screen.clear();
          kill(waiting.pid, kShellBg);
          EXPECT_TRUE(read_until(waiting.master, &screen, job_stopped(SIGTTIN))) << screen;
          waiting.expect_settings_as_before();
          break;
        case 't':
          kill(job, SIGTERM);
          kill(job, SIGCONT);
          break;
        case 'k':
          waiting.type("k");
          break;
        case 'z':
          // The screen ends with the first stop's line already: the wait is
          // for the second (else fg could come before the shell has taken
          // the terminal back for the stop, and the shell take it after).
          screen.clear();
          kill(job, c.stop);
          EXPECT_TRUE(read_until(waiting.master, &screen, job_stopped(c.stop))) << screen;
          EXPECT_TRUE(waiting.wait_for_settings_as_before());
          break;
        case 's':
          for (int sig : blocked)
            kill(job, sig);
          usleep(100000);
          EXPECT_EQ(waitpid(waiting.pid, nullptr, WNOHANG), 0) << "a blocked signal ended it";
          // (Or will, once it goes on: the status says.)
          break;
      }
    }
    EXPECT_EQ(wait_for(waiting.pid), c.status);
    waiting.expect_settings_as_before();
    EXPECT_EQ(waiting.rest_of_screen().find('k'), std::string::npos) << "the key echoed";
  }
}

// A job that no shell controls (here the session's leader) is not stopped
// by SIGTSTP: the wait gives the terminal back for the stop that does not
// come, and takes it again, so that the next key, unechoed, still ends it.
TEST(Terminal, TakesTheTerminalAgainAfterAStopThatDidNotStop) {
  if (under_wine())
    GTEST_SKIP() << "POSIX signals";
  Waiting waiting;
  kill(waiting.pid, SIGTSTP);
  usleep(200000);
  EXPECT_TRUE(waiting.wait_for_raw_mode());
  waiting.type("k");
  EXPECT_EQ(wait_for(waiting.pid), 0);
  waiting.expect_settings_as_before();
  EXPECT_EQ(waiting.rest_of_screen().find('k'), std::string::npos) << "the key echoed";
}

// Typed input ends, as any does on a terminal, with Ctrl-D at the start of
// a line, or twice after text with no line end: the first sends the text,
// the second an empty read, the end, after which nothing more is read. So
// too for input that is a UTF-16 byte-order mark and nothing more, which is
// read whole in the first read.
TEST(Terminal, EndsTypedInputAtCtrlD) {
  if (under_wine())
    GTEST_SKIP() << "typed input ends with Ctrl-Z there";
  const struct {
    const char* name;
    std::string typed;  // before the first Ctrl-D
    std::string shown;  // what the screen ends with
  } cases[] = {
      {"a UTF-16 byte-order mark", "\xff\xfe", "\n"},
      {"two numbers with no line end", "1 2", kPromptA + kOutput + "0.50" + kExitQuestion + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pid_t pid;
    termios before;
    int master = start_on_terminal(&pid, &before);
    std::string screen;
    EXPECT_TRUE(read_until(master, &screen, kPromptF)) << screen;
    std::string typed = c.typed + "\x04";
    EXPECT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    usleep(100000);
    EXPECT_EQ(write(master, "\x04", 1), 1);
    EXPECT_TRUE(read_until(master, &screen, c.shown)) << screen;
    EXPECT_EQ(wait_for(pid), 0);
    close(master);
  }
}

// When the terminal hangs up in the wait (its window closed), with SIGHUP
// ignored (nohup) and so no signal to end it, the read finds the end, and
// the program ends: it does not wait, nor ask again and again, for ever.
TEST(Terminal, EndsTheWaitWhenTheTerminalHangsUp) {
  if (under_wine())
    GTEST_SKIP() << "POSIX signals";
  for (bool nonblocking : {false, true}) {
    SCOPED_TRACE(nonblocking ? "a terminal left non-blocking" : "a terminal");
    TerminalSetup setup = ignoring(SIGHUP);
    setup.nonblocking = nonblocking;
    Waiting waiting(setup);
    waiting.hang_up();
    EXPECT_EQ(wait_for(waiting.pid), 0);
  }
}

// The key is for the person at the terminal who answered the dialogue: with
// the answers from elsewhere, or from a program the terminal does not have in
// its foreground, the program ends at once after "y" and leaves the
// terminal's settings alone.
TEST(Terminal, WaitsForNoKeyWhenNoOneAtTheTerminalAnswered) {
  using Job = TerminalSetup::Job;
  const std::string answers = "10 4 y\n";
  const struct {
    const char* name;
    TerminalSetup setup;
    bool under_wine;  // whether Windows has such a case
  } cases[] = {
      {"answers from a pipe, output to the terminal", {answers, true, Job::foreground}, true},
      {"answers from a pipe, output elsewhere", {answers, false, Job::foreground}, true},
      {"a job in the background, output to the terminal", {answers, true, Job::background}, false},
      {"a job in the background, output elsewhere", {answers, false, Job::background}, false},
      {"answers typed at a terminal that is not the program's own",
       {std::nullopt, true, Job::other_session},
       false},
  };
  for (const auto& c : cases) {
    if (under_wine() && !c.under_wine)
      continue;
    SCOPED_TRACE(c.name);
    pid_t pid;
    termios before;
    int master = start_on_terminal(&pid, &before, c.setup);
    std::string screen;
    if (!c.setup.piped_input) {
      EXPECT_TRUE(read_until(master, &screen, kPromptF)) << screen;
      EXPECT_EQ(write(master, "10 4 y\r", 7), 7);
    }
    if (c.setup.output_to_terminal) {
      EXPECT_TRUE(read_until(master, &screen, kOutput + "2.50" + kExitQuestion)) << screen;
    }
    EXPECT_EQ(wait_for(pid), 0);
    termios after;
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_TRUE(same_settings(before, after));
    close(master);
  }
}

}  // namespace
