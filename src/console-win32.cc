// The Windows console, through the C runtime: its streams in text mode, so
// that line ends are CR LF and Ctrl-Z ends typed input, and _getch for the
// key.
#include "console.h"

#include <conio.h>
#include <io.h>

#include <cerrno>

namespace {

class FileSource : public Source {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    int got = _read(fd_, buf, static_cast<unsigned>(n));
    // A standard input that is closed, or that no handle can read from (as
    // wine gives for a closed one), has nothing to give.
    return got < 0 && (errno == EBADF || errno == EINVAL) ? 0 : got;
  }

 private:
  int fd_;
};

class FileSink : public Sink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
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

}  // namespace

namespace console {

Source& input() {
  static FileSource source(0);
  return source;
}

Sink& output() {
  static FileSink sink(1);
  return sink;
}

Sink& errors() {
  static FileSink sink(2);
  return sink;
}

void wait_for_key() {
  _getch();
}

}  // namespace console
