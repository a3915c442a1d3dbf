// The Windows console, through the C runtime: its streams in text mode, so
// that line ends are CR LF and Ctrl-Z ends typed input, and _getch for the
// key.
#include "console.h"

#include <conio.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>

namespace {

class FdSource : public Source {
 public:
  constexpr explicit FdSource(int fd) : fd_(fd) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    int got = _read(fd_, buf, static_cast<unsigned>(n));
    // A standard input that is closed, or that no handle can read from (as
    // wine gives for a closed one), has nothing to give.
    return got < 0 && (errno == EBADF || errno == EINVAL) ? 0 : got;
  }
  // UTF-16 has bytes that text mode would take for a line end or a Ctrl-Z.
  void read_as_binary() override { _setmode(fd_, _O_BINARY); }

 private:
  int fd_;
};

class FdSink : public Sink {
 public:
  constexpr explicit FdSink(int fd) : fd_(fd) {}
  bool write(const char* buf, std::size_t n) override {
    while (n > 0) {
      int done = _write(fd_, buf, static_cast<unsigned>(n));
      if (done <= 0) {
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
  _getch();
}

}  // namespace console
