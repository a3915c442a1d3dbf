#include "harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "pseudo_terminal.h"

#ifdef __linux__
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#endif

std::vector<std::string>& program() {
  static std::vector<std::string> command;
  return command;
}

bool under_wine() {
  return !program().empty() && program()[0].find("wine") != std::string::npos;
}

bool under_emulator() {
  return !program().empty() && program()[0].find("qemu") != std::string::npos;
}

// Each wait counts this afresh: run() may spend it once on the streams and again in wait_for(), so
// 20 s in all for a hung program outside wine.
int patience_ms() {
  return under_wine() ? 30000 : 10000;
}

namespace {

long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Runs in a forked child and does not return. If the exec fails it leaves by _exit, so that the
// test's copied stdio buffers and exit handlers are not run a second time.
[[noreturn]] void exec_program(const std::vector<std::string>& args, int ignored_signal = 0,
                               const std::vector<int>& blocked_signals = {}) {
  std::vector<char*> argv;
  for (const std::string& s : program())
    argv.push_back(const_cast<char*>(s.c_str()));
  for (const std::string& s : args)
    argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);
  signal(SIGPIPE, SIG_DFL);  // as a shell starts it
  // An ignored signal stays ignored across exec, as does the blocked mask below. This comes after
  // the SIGPIPE reset, so that SIGPIPE itself can be the one ignored.
  if (ignored_signal != 0)
    signal(ignored_signal, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int sig : blocked_signals)
    sigaddset(&blocked, sig);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  rlimit no_core = {0, 0};  // for the tests' signals that dump core
  setrlimit(RLIMIT_CORE, &no_core);
  execvp(argv[0], argv.data());
  perror(argv[0]);
  _exit(127);
}

// The job of the shell of a shell job, for its handlers of kShellFg and
// kShellBg.
volatile pid_t shell_job = 0;

// The terminal goes over before SIGCONT, or the job could wake in the background and be stopped
// again at its next read. The negative pid reaches the job's whole process group.
void shell_fg(int) {
  tcsetpgrp(0, shell_job);
  kill(-shell_job, SIGCONT);
}

void shell_bg(int) {
  kill(-shell_job, SIGCONT);
}

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
#define FLUID_TAKES_NOTHING 1
// Has every write() to standard output return 0, having taken nothing: a
// seccomp filter that answers the call itself with "error" 0. Only for this
// architecture's own calls, and only for descriptor 1 (the low 32 bits of
// the first argument, little-endian here).
bool make_writes_take_nothing() {
#if defined(__x86_64__)
  constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#else
  constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#endif
  // The two last numbers of a jump say how many instructions to skip when equal and when not.
  // Another architecture at index 1 skips 5 and lands on index 7, which allows the call; only
  // write on descriptor 1 falls through to index 6.
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(std::size(code)), code};
  // Without no_new_privs the kernel refuses a filter from an unprivileged process. Both settings
  // last through exec.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#endif

void move_fd(int from, int to) {
  // When open() already gave the wanted number, closing from would lose the descriptor.
  if (from != to) {
    dup2(from, to);
    close(from);
  }
}

}  // namespace

// Drops a CR only directly before an LF: "a\r\r\n" becomes "a\r\n", and a lone CR stays.
std::string unix_lines(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      out += text[i];
  return out;
}

std::string screen_text(std::string_view written) {
  std::string shown;
  for (std::size_t i = 0; i < written.size(); ++i) {
    char c = written[i];
    if (c == '\x1b' && i + 1 < written.size() && written[i + 1] == '[') {
      std::size_t end = i + 2;
      // A sequence ends at its first byte from @ to ~. "\x1b[3C" gives three blanks and "\x1b[C",
      // with no number, one. A sequence cut off at the end shows nothing, so callers pass the
      // whole text again once more has come.
      while (end < written.size() && !(written[end] >= '@' && written[end] <= '~'))
        ++end;
      if (end < written.size() && written[end] == 'C')
        shown.append(
            std::max(1, std::atoi(std::string(written.substr(i + 2, end - i - 2)).c_str())), ' ');
      i = end;
    } else if (c != '\r') {
      shown += c;
    }
  }
  return shown;
}

bool takes_nothing_here() {
#ifdef FLUID_TAKES_NOTHING
  return !under_emulator() && !under_wine();
#else
  return false;
#endif
}

// With Job::foreground, *pid is the program itself; otherwise it is the session's leader, which
// starts the program as its own child.
int start_on_terminal(pid_t* pid, struct termios* settings, const TerminalSetup& setup) {
  int master, slave;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    abort();
  // Read before the fork, so the program cannot have changed them yet.
  tcgetattr(slave, settings);
  int in[2] = {-1, -1};
  if (setup.piped_input && pipe(in) != 0)
    abort();
  *pid = fork();
  if (*pid == 0) {
    close(master);
    login_tty(slave);
    if (setup.piped_input) {
      // While the child held this writing end itself, its input would never come to an end.
      close(in[1]);
      move_fd(in[0], 0);
    }
    if (!setup.output_to_terminal)
      move_fd(open("/dev/null", O_WRONLY), 1);
    if (setup.nonblocking)
      fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
    using Job = TerminalSetup::Job;
    if (setup.job == Job::foreground)
      exec_program({}, setup.ignored_signal, setup.blocked_signals);
    // This process, the session's leader, keeps the terminal's foreground
    // (but for a shell job) and reports how the program ended.
    pid_t job = fork();
    if (job == 0) {
      if (setup.job == Job::other_session)
        setsid();
      else
        setpgid(0, 0);
      exec_program({}, setup.ignored_signal, setup.blocked_signals);
    }
    // Parent and child both set the group, so it exists whichever runs first. For other_session
    // the parent must not: setsid() fails in a process that already leads a group.
    if (setup.job != Job::other_session)
      setpgid(job, job);
    signal(SIGTTOU, SIG_IGN);  // to hand the terminal over and take it back
    if (setup.job == Job::shell_job) {
      // Set before the handlers are installed, since with 0 they would signal the shell's own
      // group.
      shell_job = job;
      signal(kShellFg, shell_fg);
      signal(kShellBg, shell_bg);
      tcsetpgrp(0, job);
    }
    int status;
    for (;;) {
      if (waitpid(job, &status, WUNTRACED) < 0) {
        if (errno == EINTR)
          continue;
        _exit(1);
      }
      if (!WIFSTOPPED(status))
        break;
      // Nobody would continue such a job, so it is killed and the stop reported as the status.
      if (setup.job != Job::shell_job) {
        kill(job, SIGKILL);
        _exit(kStoppedByTerminal);
      }
      // The terminal is taken back before the message is written, so a test that has read the
      // message may send kShellFg at once.
      tcsetpgrp(0, getpgrp());
      std::string stopped = job_stopped(WSTOPSIG(status));
      if (write(1, stopped.data(), stopped.size()) < 0)
        _exit(1);
    }
    if (setup.job == Job::shell_job && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      // Takes the terminal back, as a shell does, and looks for input the
      // job left unread, with the terminal's settings as they are.
      tcsetpgrp(0, getpgrp());
      termios now;
      tcgetattr(0, &now);
      termios peek = now;
      // Without ICANON, and with VMIN and VTIME 0, the read returns at once even if nothing or
      // only part of a line is waiting. TCSANOW keeps the unread input, which a flushing change
      // would discard.
      peek.c_lflag &= ~(ICANON | ECHO);
      peek.c_cc[VMIN] = 0;
      peek.c_cc[VTIME] = 0;
      tcsetattr(0, TCSANOW, &peek);
      char left;
      ssize_t n = read(0, &left, 1);
      tcsetattr(0, TCSANOW, &now);
      _exit(n > 0 ? kLeftInputUnread : 0);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  close(slave);
  if (setup.piped_input) {
    close(in[0]);
    // A program that ends without reading must not kill the test through SIGPIPE. The text goes
    // out in a blocking write, so one larger than the pipe holds waits for the program to read.
    signal(SIGPIPE, SIG_IGN);
    if (write(in[1], setup.piped_input->data(), setup.piped_input->size()) < 0)
      perror("write to the program");
    close(in[1]);
  }
  return master;
}

std::string job_stopped(int sig) {
  std::string shown = "[";
  shown += strsignal(sig);
  return shown += "]\n";
}

int wait_for(pid_t pid, long* peak_kib) {
  long deadline = now_ms() + patience_ms();
  int status;
  rusage usage;
  for (;;) {
    // WNOHANG gives 0 while the child runs, which leaves room to check the deadline every 2 ms. A
    // hung child is killed and also reaped, and *peak_kib is then left as it was.
    pid_t got = wait4(pid, &status, WNOHANG, &usage);
    if (got == pid)
      break;
    if (now_ms() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
  if (peak_kib != nullptr)
    *peak_kib = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The caller owns the three descriptors and the pid returned, and has to close the former and wait
// for the latter.
Child start(Stdout out_mode, Stdin in_mode, const std::vector<std::string>& args, Stderr err_mode) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
    abort();
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    close(in[1]);
    close(out[0]);
    close(err[0]);
    if (in_mode == Stdin::closed)
      close(in[0]), close(0);
    else if (in_mode == Stdin::directory)
      close(in[0]), move_fd(open("/", O_RDONLY), 0);
    else if (in_mode == Stdin::write_only)
      close(in[0]), move_fd(open("/dev/null", O_WRONLY), 0);
    else
      move_fd(in[0], 0);
    if (in_mode == Stdin::nonblocking)
      fcntl(0, F_SETFL, O_NONBLOCK);
    // If standard input was closed above, open() may give descriptor 0; move_fd() then frees it
    // again, so it stays closed for the program.
    if (out_mode == Stdout::dev_full)
      close(out[1]), move_fd(open("/dev/full", O_WRONLY), 1);
    else if (out_mode == Stdout::closed)
      close(out[1]), close(1);
    else
      move_fd(out[1], 1);
    if (out_mode == Stdout::nonblocking) {
#ifdef F_SETPIPE_SZ
      fcntl(1, F_SETPIPE_SZ, 4096);
#endif
      fcntl(1, F_SETFL, O_NONBLOCK);
    }
    if (err_mode == Stderr::dev_full)
      close(err[1]), move_fd(open("/dev/full", O_WRONLY), 2);
    else
      move_fd(err[1], 2);
#ifdef FLUID_TAKES_NOTHING
    if (out_mode == Stdout::takes_nothing && !make_writes_take_nothing()) {
      perror("seccomp");
      _exit(127);
    }
#endif
    exec_program(args);
  }
  // The parent lets go of the child's ends; with out[1] still open here, reading the output would
  // never reach its end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  return {pid, in[1], out[0], err[0]};
}

Outcome run(const std::string& input, Stdout out_mode, Stdin in_mode,
            const std::vector<std::string>& args, Stderr err_mode) {
  Child child = start(out_mode, in_mode, args, err_mode);
  signal(SIGPIPE, SIG_IGN);
  // Lets the loop send as much as fits and go back to reading; a blocking write could deadlock
  // with a program that waits for its output to be drained.
  fcntl(child.in, F_SETFL, O_NONBLOCK);

  Outcome outcome;
  std::size_t sent = 0;
  int to_child = child.in;
  if (input.empty())
    close(to_child), to_child = -1;
  long deadline = now_ms() + patience_ms();
  bool out_open = true, err_open = true;
  while ((out_open || err_open) && now_ms() < deadline) {
    // poll() skips a descriptor of -1 and sets its revents to 0, which is how finished streams
    // drop out.
    pollfd fds[3] = {{out_open ? child.out : -1, POLLIN, 0},
                     {err_open ? child.err : -1, POLLIN, 0},
                     {to_child, POLLOUT, 0}};
    poll(fds, 3, 100);
    char buf[65536];
    // A page at a time from a non-blocking pipe, so that it is full more
    // often than not.
    std::size_t most = out_mode == Stdout::nonblocking ? 4096 : sizeof buf;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0)
        continue;
      ssize_t n = read(fds[i].fd, buf, most);
      if (n > 0)
        (i == 0 ? outcome.out : outcome.err).append(buf, n);
      else
        (i == 0 ? out_open : err_open) = false;
    }
    if (to_child >= 0 && fds[2].revents != 0) {
      ssize_t n = write(to_child, input.data() + sent, input.size() - sent);
      if (n > 0)
        sent += n;
      // On EAGAIN sent stays as it is and the rest is tried again in a later round.
      if (n < 0 && errno != EAGAIN)
        sent = input.size();  // the program stopped reading
      if (sent == input.size())
        close(to_child), to_child = -1;
    }
  }
  if (to_child >= 0)
    close(to_child);
  close(child.out);
  close(child.err);
  outcome.status = wait_for(child.pid);
  if (under_wine()) {
    outcome.out = unix_lines(outcome.out);
    outcome.err = unix_lines(outcome.err);
  }
  return outcome;
}

bool read_until(int fd, std::string* seen, std::string_view text) {
  long deadline = now_ms() + patience_ms();
  // The whole text is converted anew each time, so a control sequence split between two reads is
  // still recognised. If *seen already ends with text, nothing is read.
  while (!screen_text(*seen).ends_with(text)) {
    long left = deadline - now_ms();
    if (left <= 0)
      return false;
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0)
      continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0)
      return false;
    seen->append(buf, n);
  }
  return true;
}

int main(int argc, char** argv) {
  // Removes GoogleTest's own options from argv, so the words left are the command:
  // "--gtest_filter=X wine fluid.exe" leaves "wine" and "fluid.exe".
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    program().push_back(argv[i]);
  if (program().empty()) {
    fprintf(stderr, "usage: %s [gtest options] command that starts fluid\n", argv[0]);
    return 2;
  }
  return RUN_ALL_TESTS();
}
