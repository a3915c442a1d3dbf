// A POSIX console: the standard streams as file descriptors, and the key
// taken from the terminal on standard input in non-canonical mode.
#include "console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Waits until fd is ready for events (POLLIN, POLLOUT): for a stream left
// non-blocking by another program, which is still a stream to use. False if
// the wait itself fails, with errno set.
bool wait_until_ready(int fd, short events) {
  pollfd p = {fd, events, 0};
  for (;;) {
    if (poll(&p, 1, -1) >= 0)
      return true;
    if (errno != EINTR)
      return false;
  }
}

bool would_block(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

class FdSource : public Source {
 public:
  constexpr explicit FdSource(int fd) : fd_(fd) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    for (;;) {
      ssize_t got = ::read(fd_, buf, n);
      if (got >= 0)
        return got;
      if (errno == EINTR || (would_block(errno) && wait_until_ready(fd_, POLLIN)))
        continue;
      // A closed descriptor (`<&-`) has nothing to give: the end of input.
      // One open for writing only (`0>file`) is a failed read.
      int error = errno;
      if (error == EBADF && fcntl(fd_, F_GETFD) < 0)
        return 0;
      errno = error;
      return -1;
    }
  }

 private:
  int fd_;
};

// A pipe's room, where the system lets a program set it (Linux), as large
// as n bytes but no larger than 1 MiB, the most an unprivileged program may
// ask for by default (/proc/sys/fs/pipe-max-size): a block written into a
// pipe with less room goes in parts, the reader woken for each. Only ever
// made larger; when fd is not a pipe, or the system refuses, it stays as it
// is, which costs time only.
void widen_pipe([[maybe_unused]] int fd, [[maybe_unused]] std::size_t n) {
#ifdef F_SETPIPE_SZ
  constexpr int kMost = 1024 * 1024;
  int want = n < kMost ? static_cast<int>(n) : kMost;
  int room = fcntl(fd, F_GETPIPE_SZ);
  if (room > 0 && room < want)
    fcntl(fd, F_SETPIPE_SZ, want);
#endif
}

class FdSink : public Sink {
 public:
  constexpr explicit FdSink(int fd) : fd_(fd) {}
  bool write(const char* buf, std::size_t n) override {
    // Blocks this large are batch output: the first widens a pipe for them.
    if (n > kWide && !widened_) {
      widened_ = true;
      widen_pipe(fd_, n);
    }
    while (n > 0) {
      ssize_t done = ::write(fd_, buf, n);
      if (done < 0) {
        if (errno == EINTR || (would_block(errno) && wait_until_ready(fd_, POLLOUT)))
          continue;
        return false;
      }
      // A device that takes nothing, as POSIX lets one, would take nothing
      // again: it has no room, as the Windows build says of one.
      if (done == 0) {
        errno = ENOSPC;
        return false;
      }
      // A write may take only a part: go on from where it stopped.
      buf += done;
      n -= static_cast<std::size_t>(done);
    }
    return true;
  }

 private:
  static constexpr std::size_t kWide = 64 * 1024;  // a pipe's room unless widened
  int fd_;
  bool widened_ = false;
};

// The terminal's settings, to give back to it, also from a signal handler;
// and those of the wait, to take it again after a stop.
struct termios saved;
struct termios raw;

// Whether the wait holds the terminal: set before it takes it, cleared
// before it gives it back, so that a stop and SIGCONT after the key do not
// take the terminal again.
volatile sig_atomic_t holding = 0;

bool in_foreground() {
  return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// Every signal whose default action ends the process, but the real-time
// ones, which catch_signals() takes as a range. The last few are not on
// every system.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

// The signals that stop a job: SIGTSTP from `kill -TSTP` (in the wait
// Ctrl-Z is a key like any other, as it is to _getch on Windows), and a
// background job's reads and changes of settings.
constexpr int kStoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Gives the terminal its settings back, then lets the signal end the
// process as it would have. Only in the foreground: a job that was stopped
// gave the terminal back then, and a job in the background that changed the
// settings would be stopped by SIGTTOU instead of ending (`kill %1` sends a
// stopped job SIGTERM and SIGCONT).
void restore_and_end(int sig) {
  if (in_foreground())
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Takes the terminal again for the wait, when the job is (back) in its
// foreground: on SIGCONT, and after a stop.
void take_again(int) {
  int saved_errno = errno;
  if (holding != 0 && in_foreground())
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  errno = saved_errno;
}

// Gives the terminal its settings back and stops as the signal would have
// stopped the process; when it goes on, takes the terminal again. (A job
// that no shell controls, an orphaned one, is not stopped by the system.)
void restore_and_stop(int sig) {
  int saved_errno = errno;
  if (in_foreground())
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  signal(sig, SIG_DFL);
  raise(sig);  // pending until unblocked: the handler blocks its own signal
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stopped here until SIGCONT
  struct sigaction again = {};
  again.sa_handler = restore_and_stop;
  sigemptyset(&again.sa_mask);
  sigaction(sig, &again, nullptr);
  take_again(sig);
  errno = saved_errno;
}

// The signals caught for the wait, with what they did before.
struct Caught {
  int sig;
  struct sigaction previous;
};
Caught caught[NSIG];
int caught_count = 0;

// Has sig run handler during the wait, unless the process was started to
// ignore it: then it stays ignored (as under nohup).
void catch_signal(int sig, void (*handler)(int)) {
  Caught& c = caught[caught_count];
  if (sigaction(sig, nullptr, &c.previous) != 0 || c.previous.sa_handler == SIG_IGN)
    return;
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  if (sigaction(sig, &action, nullptr) == 0)
    c.sig = sig, ++caught_count;
}

// Has every signal that would end or stop the process give the terminal back
// first, and SIGCONT take it again.
void catch_signals() {
  for (int sig : kEndingSignals)
    catch_signal(sig, restore_and_end);
#ifdef SIGRTMIN  // not on macOS
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    catch_signal(sig, restore_and_end);
#endif
  for (int sig : kStoppingSignals)
    catch_signal(sig, restore_and_stop);
  catch_signal(SIGCONT, take_again);
}

void release_signals() {
  for (; caught_count > 0; --caught_count)
    sigaction(caught[caught_count - 1].sig, &caught[caught_count - 1].previous, nullptr);
}

// Constant-initialised: no guard, nothing to run at start-up.
constinit FdSource standard_input(STDIN_FILENO);
constinit FdSink standard_output(STDOUT_FILENO);
constinit FdSink standard_error(STDERR_FILENO);

}  // namespace

namespace console {

void set_up() {}  // the streams are used as they are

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
  if (!isatty(STDIN_FILENO) || !in_foreground())
    return;
  if (tcgetattr(STDIN_FILENO, &saved) != 0)
    return;
  raw = saved;
  // One byte at a time, not echoed; Ctrl-C, Ctrl-Z, Ctrl-S and the like are
  // keys too.
  raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~(IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  holding = 1;
  catch_signals();
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    // A terminal left non-blocking is waited on, as the dialogue's reads
    // wait on it.
    char key;
    while (read(STDIN_FILENO, &key, 1) < 0 &&
           (errno == EINTR || (would_block(errno) && wait_until_ready(STDIN_FILENO, POLLIN)))) {
    }
  }
  // TCSAFLUSH drops the rest of a key that sends several bytes, such as an
  // arrow key, so that it does not land in the shell.
  holding = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  release_signals();
}

}  // namespace console
