// The program on a terminal of its own: the wait for one key at the end.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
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

// The program on a new terminal, brought to the point where it waits for a
// key.
class Terminal : public testing::Test {
 protected:
  void SetUp() override {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (std::string& s : program())
        argv.push_back(s.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    ASSERT_TRUE(read_until(master_, &screen_, "input f = ")) << screen_;
    ASSERT_EQ(tcgetattr(master_, &before_), 0);
    type("10 4 y\r");
    ASSERT_TRUE(read_until(master_, &screen_, "(y or n) : ")) << screen_;
    // Waiting: the terminal has been set to take a key without echo.
    for (int i = 0; i < patience_ms() / 10; ++i) {
      termios now;
      tcgetattr(master_, &now);
      if ((now.c_lflag & (ECHO | ICANON)) == 0)
        break;
      usleep(10000);
    }
    usleep(200000);
  }

  void TearDown() override {
    if (master_ >= 0)
      close(master_);
  }

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Everything the terminal shows from here on, until the program is gone.
  std::string rest_of_screen() {
    std::string rest;
    char buf[256];
    ssize_t n;
    while ((n = read(master_, buf, sizeof buf)) > 0)
      rest.append(buf, n);
    return rest;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  std::string screen_;
  termios before_;
};

TEST_F(Terminal, WaitsForOneKeyAndDoesNotEchoIt) {
  const struct {
    const char* name;
    std::string key;
  } keys[] = {{"a letter", "k"}, {"Ctrl-C", "\x03"}};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.name);
    if (pid_ < 0)
      SetUp();
    EXPECT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "ended without a key";
    type(key.key);
    EXPECT_EQ(wait_for(pid_), 0);
    EXPECT_EQ(rest_of_screen().find(key.key), std::string::npos);
    termios after;
    ASSERT_EQ(tcgetattr(master_, &after), 0);
    EXPECT_TRUE(same_settings(before_, after));
    TearDown();
    master_ = -1;
    pid_ = -1;
    screen_.clear();
  }
}

TEST_F(Terminal, GivesBackTheSettingsWhenASignalEndsTheWait) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    if (pid_ < 0)
      SetUp();
    kill(pid_, sig);
    EXPECT_EQ(wait_for(pid_), 128 + sig);
    termios after;
    ASSERT_EQ(tcgetattr(master_, &after), 0);
    EXPECT_TRUE(same_settings(before_, after));
    TearDown();
    master_ = -1;
    pid_ = -1;
    screen_.clear();
  }
}

}  // namespace
