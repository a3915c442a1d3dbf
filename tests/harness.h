// Runs the program under test as a child process and talks to it.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command that starts the program under test, taken from the test's own
// command line. Under wine it starts with "wine".
std::vector<std::string>& program();
bool under_wine();
// Whether it runs under qemu-user, as a cross-build's tests do.
bool under_emulator();

// How long to wait for the program before calling it hung.
int patience_ms();

enum class Stdin {
  pipe,
  closed,
  directory,
  write_only,   // a file opened for writing only, as `0>file` gives
  nonblocking,  // a pipe set O_NONBLOCK, as another program may leave it
};
enum class Stdout {
  pipe,
  dev_full,
  closed,
  nonblocking,    // a pipe of one page set O_NONBLOCK, read a page at a
                  // time: writes take a part of what they are given, or fail
                  // with EAGAIN while it is full, even once it is widened
  takes_nothing,  // a pipe whose every write takes no byte and gives 0, as
                  // POSIX allows a device to (Linux only, by a seccomp
                  // filter: takes_nothing_here() says whether it can be)
};
// Whether Stdout::takes_nothing can be set up for the program here: not
// under qemu-user, which refuses seccomp filters, nor under wine, which
// writes through descriptors of its own, nor off Linux.
bool takes_nothing_here();

enum class Stderr {
  pipe,
  dev_full,  // a device that is always full: every write fails
};

struct Outcome {
  std::string out;
  std::string err;
  int status;  // the exit status, 128 + the signal that ended it, or -1 if hung
};

// Runs the program in a session of its own, so without a controlling
// terminal, with input on its standard input, and waits for it to end.
// Under wine, CR LF in its output reads as LF.
Outcome run(const std::string& input, Stdout out = Stdout::pipe, Stdin in = Stdin::pipe,
            const std::vector<std::string>& args = {}, Stderr err = Stderr::pipe);

// A program running in a session of its own, its standard streams on pipes
// (or as the modes say).
struct Child {
  pid_t pid;
  int in;
  int out;
  int err;
};
Child start(Stdout out = Stdout::pipe, Stdin in = Stdin::pipe,
            const std::vector<std::string>& args = {}, Stderr err = Stderr::pipe);

// Reads from fd, appending to *seen, until what it shows ends with text
// (as screen_text() gives it). False if the stream ends or patience runs out
// first.
bool read_until(int fd, std::string* seen, std::string_view text);

// Waits for pid to end: its status as in Outcome; a hung child is killed.
// Stores its peak resident memory in *peak_kib if asked.
int wait_for(pid_t pid, long* peak_kib = nullptr);

// CR LF as LF.
std::string unix_lines(std::string text);

// The text a terminal shows, from what was written to it: CR dropped,
// cursor moves to the right as blanks, other control sequences dropped.
std::string screen_text(std::string_view written);

// How the program started on a terminal of its own meets it.
struct TerminalSetup {
  // Standard input from a pipe that holds this text, or else the terminal.
  std::optional<std::string> piped_input;
  // Standard output to the terminal, or else to /dev/null.
  bool output_to_terminal = true;
  enum class Job {
    foreground,     // as a shell starts a command
    shell_job,      // as a shell with job control starts one: in a process
                    // group of its own, given the terminal's foreground
    background,     // as a shell starts a job with &: not in the foreground
    other_session,  // in a session of its own, to which the terminal is no
                    // controlling terminal (so not in its foreground either)
  } job = Job::foreground;
  // A signal the program is started to ignore (as nohup does), or 0.
  int ignored_signal = 0;
  // Signals blocked when the program starts, as its parent may leave them.
  std::vector<int> blocked_signals = {};
  // Whether the terminal is left non-blocking (O_NONBLOCK), as another
  // program may leave it.
  bool nonblocking = false;
};
// The status of a program that its terminal stopped (when not foreground).
inline constexpr int kStoppedByTerminal = 99;
// The status of a shell job that ended well but left input on the terminal
// unread.
inline constexpr int kLeftInputUnread = 98;
// What the shell of a shell job writes to the terminal when the job is
// stopped by sig: "[Stopped (tty input)]" for SIGTTIN, as bash says it.
std::string job_stopped(int sig);
// The shell of a shell job takes the terminal back when the job stops, as a
// shell does; sent to the shell (the pid that start_on_terminal gives), these
// signals have it go on with the job as its commands fg and bg do.
inline constexpr int kShellFg = SIGUSR1;  // the terminal given back, SIGCONT
inline constexpr int kShellBg = SIGUSR2;  // SIGCONT, in the background

// Starts the program in a new session on a new terminal, whose settings it
// stores in *settings first. Returns the terminal's master side.
int start_on_terminal(pid_t* pid, struct termios* settings, const TerminalSetup& setup = {});
