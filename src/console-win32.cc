// The Windows console, through the C runtime (msvcrt.dll): standard input
// read as it is, byte for byte, standard output and error in text mode, so
// that their line ends are CR LF, and _getch for the key.
//
// Standard input is not read in text mode: that mode joins CR LF inside
// UTF-16 code units and ends the input at any byte 0x1a in them, and it
// holds back a line that ends in CR alone until the next byte shows whether
// an LF follows. The Reader does text mode's part itself: CR LF and CR end
// lines, and a Ctrl-Z ends text (ends_at_ctrl_z below).
#include "console.h"

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Whether fd stands for a handle at all: not for a standard stream that was
// closed when the program started (the runtime gives -2 for those, older
// ones -1).
bool has_handle(int fd) {
  intptr_t handle = _get_osfhandle(fd);
  return handle != -1 && handle != -2;
}

class FdSource : public Source {
 public:
  constexpr explicit FdSource(int fd) : fd_(fd) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    int got = _read(fd_, buf, static_cast<unsigned>(n));
    if (got >= 0)
      return got;
    // A closed standard input has nothing to give: the end of input. (Wine
    // gives it a handle that no read can use, which fails as EINVAL.) One
    // open for writing only (`0>file`) is a failed read, as on POSIX: EBADF.
    if (!has_handle(fd_) || errno == EINVAL)
      return 0;
    return -1;
  }
  bool ends_at_ctrl_z() const override { return true; }

 private:
  int fd_;
};

// Whether a failed write failed because the pipe's reader has gone, as
// `fluid | more` with more quit leaves it. The runtime maps these to EPIPE
// or, for the last two, to EINVAL, which would blame the caller.
bool reader_gone() {
  DWORD error = GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

// SIGPIPE's number on POSIX, where a write to a pipe whose reader has gone
// ends the program by that signal, and a shell reports status 128 + 13.
constexpr int kSigpipe = 13;

class FdSink : public Sink {
 public:
  constexpr explicit FdSink(int fd) : fd_(fd) {}
  bool write(const char* buf, std::size_t n) override {
    while (n > 0) {
      int done = _write(fd_, buf, static_cast<unsigned>(n));
      if (done <= 0) {
        // With no one left to read, the program ends as the POSIX builds
        // end by SIGPIPE: at once, with no message, status 128 + 13 (Git
        // for Windows ends so too).
        if (done < 0 && reader_gone())
          std::_Exit(128 + kSigpipe);
        if (done == 0)
          errno = ENOSPC;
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

// Constant-initialised: no guard, nothing to run at start-up.
constinit FdSource standard_input(0);
constinit FdSink standard_output(1);
constinit FdSink standard_error(2);

}  // namespace

namespace console {

void set_up() {
  // Standard input as bytes, whatever mode the runtime opened it in.
  _setmode(0, _O_BINARY);
}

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
  // The key is for the person at the console who typed the answers: with
  // standard input from a file or a pipe there is no one to wait for, as on
  // POSIX. (_isatty would not do: it is true of the NUL device too.)
  DWORD mode;
  if (!GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(0)), &mode))
    return;
  _getch();
}

}  // namespace console
