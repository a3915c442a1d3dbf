// The program on a terminal of its own: the wait for one key at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "harness.h"

namespace {

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The program on a new terminal, answered up to the point where it waits
// for a key.
struct Waiting {
  Waiting() {
    master = start_on_terminal(&pid, &before);
    std::string screen;
    EXPECT_TRUE(read_until(master, &screen, "input f = ")) << screen;
    // Wine's console reads the terminal raw, once the program reads.
    if (under_wine()) {
      EXPECT_TRUE(wait_for_raw_mode());
    }
    type("10 4 y\r");
    EXPECT_TRUE(read_until(master, &screen, "output is 2.50\nResult of fluid\n"
                                            "Are you Exit Program (y or n) : "))
        << screen;
    EXPECT_TRUE(wait_for_raw_mode());
    usleep(100000);
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "ended without a key";
  }

  // Waits until the terminal is set to take single keys without echo.
  bool wait_for_raw_mode() {
    for (int waited = 0; waited < patience_ms(); waited += 10) {
      termios now;
      if (tcgetattr(master, &now) == 0 && (now.c_lflag & (ICANON | ECHO)) == 0)
        return true;
      usleep(10000);
    }
    return false;
  }
  ~Waiting() { close(master); }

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
    bool under_wine;  // whether wine's console takes it as a key too
  } keys[] = {
      {"a letter", "k", true},
      {"Enter", "\r", true},
      {"Ctrl-C", "\x03", false},
  };
  for (const auto& key : keys) {
    if (under_wine() && !key.under_wine)
      continue;
    SCOPED_TRACE(key.name);
    Waiting waiting;
    waiting.type(key.key);
    EXPECT_EQ(wait_for(waiting.pid), 0);
    std::string rest = waiting.rest_of_screen();
    EXPECT_EQ(rest.find_first_not_of(" \n"), std::string::npos) << rest;
    waiting.expect_settings_as_before();
  }
}

TEST(Terminal, GivesBackTheSettingsWhenASignalEndsTheWait) {
  if (under_wine())
    GTEST_SKIP() << "the settings are wine's to give back";
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    Waiting waiting;
    kill(waiting.pid, sig);
    EXPECT_EQ(wait_for(waiting.pid), 128 + sig);
    waiting.expect_settings_as_before();
  }
}

// The key is for the person at the terminal who answered the dialogue: with
// the answers from elsewhere, or from a program the terminal does not have in
// its foreground, the program ends at once after "y" and leaves the
// terminal's settings alone.
TEST(Terminal, WaitsForNoKeyWhenNoOneAtTheTerminalAnswered) {
  if (under_wine())
    GTEST_SKIP() << "on Windows the runtime's _getch always waits";
  using Job = TerminalSetup::Job;
  const std::string answers = "10 4 y\n";
  const struct {
    const char* name;
    TerminalSetup setup;
  } cases[] = {
      {"answers from a pipe, output to the terminal", {answers, true, Job::foreground}},
      {"answers from a pipe, output elsewhere", {answers, false, Job::foreground}},
      {"a job in the background, output to the terminal", {answers, true, Job::background}},
      {"a job in the background, output elsewhere", {answers, false, Job::background}},
      {"answers typed at a terminal that is not the program's own", {std::nullopt, true, Job::other_session}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pid_t pid;
    termios before;
    int master = start_on_terminal(&pid, &before, c.setup);
    std::string screen;
    if (!c.setup.piped_input) {
      EXPECT_TRUE(read_until(master, &screen, "input f = ")) << screen;
      EXPECT_EQ(write(master, "10 4 y\r", 7), 7);
    }
    if (c.setup.output_to_terminal) {
      EXPECT_TRUE(read_until(master, &screen, "output is 2.50\nResult of fluid\n"
                                              "Are you Exit Program (y or n) : "))
          << screen;
    }
    EXPECT_EQ(wait_for(pid), 0);
    termios after;
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_TRUE(same_settings(before, after));
    close(master);
  }
}

}  // namespace
