// The ends of the program's streams: where its input comes from and where
// its output goes. Each platform's console gives its own.
#pragma once

#include <cstddef>

// Where input comes from. read() stores up to n bytes at buf and returns how
// many it stored, 0 at the end of input, or -1 on failure with errno set.
class Source {
 public:
  virtual std::ptrdiff_t read(char* buf, std::size_t n) = 0;

  // Says that the input is not the platform's text (it is UTF-16): from here
  // on, read() hands over its bytes as they are, where a platform would
  // otherwise translate line ends or stop at a Ctrl-Z (Windows' text mode).
  virtual void read_as_binary() {}

 protected:
  ~Source() = default;
};

// Where output goes. write() writes all n bytes, or returns false with errno
// set.
class Sink {
 public:
  virtual bool write(const char* buf, std::size_t n) = 0;

 protected:
  ~Sink() = default;
};
