// A POSIX console: the standard streams as file descriptors, and the key
// taken from the terminal on standard input in non-canonical mode.
#include "console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace {

class FdSource : public Source {
 public:
  constexpr explicit FdSource(int fd) : fd_(fd) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    for (;;) {
      ssize_t got = ::read(fd_, buf, n);
      if (got >= 0 || errno != EINTR)
        return got < 0 && errno == EBADF ? 0 : got;  // closed: nothing to read
    }
  }

 private:
  int fd_;
};

class FdSink : public Sink {
 public:
  constexpr explicit FdSink(int fd) : fd_(fd) {}
  bool write(const char* buf, std::size_t n) override {
    while (n > 0) {
      ssize_t done = ::write(fd_, buf, n);
      if (done < 0) {
        if (errno == EINTR)
          continue;
        return false;
      }
      buf += done;
      n -= static_cast<std::size_t>(done);
    }
    return true;
  }

 private:
  int fd_;
};

// The terminal's settings, to give back to it, also from a signal handler.
struct termios saved;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Gives the terminal its settings back, then lets the signal end the
// process as it would have.
void restore_and_die(int sig) {
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

struct sigaction previous[std::size(kEndingSignals)];

// Has the signals that would end the process give the terminal back first;
// those that the process was started to ignore stay ignored.
void catch_ending_signals() {
  struct sigaction action = {};
  action.sa_handler = restore_and_die;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_IGN)
      sigaction(kEndingSignals[i], &action, nullptr);
  }
}

void release_ending_signals() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
    sigaction(kEndingSignals[i], &previous[i], nullptr);
}

// Constant-initialised: no guard, nothing to run at start-up.
constinit FdSource standard_input(STDIN_FILENO);
constinit FdSink standard_output(STDOUT_FILENO);
constinit FdSink standard_error(STDERR_FILENO);

}  // namespace

namespace console {

Source& input() {
  return standard_input;
}

Sink& output() {
  return standard_output;
}

Sink& errors() {
  return standard_error;
}

void wait_for_key() {
  // The key is for the person at the terminal who answered the dialogue:
  // with answers from a file or a pipe there is no one to wait for, and a
  // program in the background keeps its hands off the terminal's settings
  // (changing them would stop it with SIGTTOU).
  if (!isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) != getpgrp())
    return;
  if (tcgetattr(STDIN_FILENO, &saved) != 0)
    return;
  catch_ending_signals();
  struct termios raw = saved;
  // One byte at a time, not echoed; Ctrl-C, Ctrl-S and the like are keys too.
  raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~(IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    char key;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
  }
  // TCSAFLUSH drops the rest of a key that sends several bytes, such as an
  // arrow key, so that it does not land in the shell.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  release_ending_signals();
}

}  // namespace console
