// A POSIX console: the standard streams as file descriptors, and the key
// taken from the controlling terminal in non-canonical mode.
#include "console.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

class FdSource : public Source {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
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
  explicit FdSink(int fd) : fd_(fd) {}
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

// The terminal and the settings to give back to it, also from a signal
// handler.
int tty = -1;
struct termios saved;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Gives the terminal its settings back, then lets the signal end the
// process as it would have.
void restore_and_die(int sig) {
  tcsetattr(tty, TCSANOW, &saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

void set_handlers(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int sig : kEndingSignals)
    sigaction(sig, &action, nullptr);
}

}  // namespace

namespace console {

Source& input() {
  static FdSource source(STDIN_FILENO);
  return source;
}

Sink& output() {
  static FdSink sink(STDOUT_FILENO);
  return sink;
}

Sink& errors() {
  static FdSink sink(STDERR_FILENO);
  return sink;
}

void wait_for_key() {
  // The key comes from the terminal itself, whatever standard input is.
  tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0)
    return;  // no terminal, no one to press a key
  if (tcgetattr(tty, &saved) != 0) {
    close(tty);
    return;
  }
  set_handlers(restore_and_die);
  struct termios raw = saved;
  // One byte at a time, not echoed; Ctrl-C, Ctrl-S and the like are keys too.
  raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~(IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(tty, TCSANOW, &raw) == 0) {
    char key;
    while (read(tty, &key, 1) < 0 && errno == EINTR) {
    }
  }
  // TCSAFLUSH drops the rest of a key that sends several bytes, such as an
  // arrow key, so that it does not land in the shell.
  tcsetattr(tty, TCSAFLUSH, &saved);
  set_handlers(SIG_DFL);
  close(tty);
}

}  // namespace console
