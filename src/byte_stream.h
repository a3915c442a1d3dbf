// The ends of the program's streams: where its input comes from and where
// its output goes. Each platform's console gives its own.
#pragma once

#include <cstddef>

// Where input comes from. read() stores up to n bytes at buf and returns how
// many it stored, 0 at the end of input, or -1 on failure with errno set.
class Source {
 public:
  virtual std::ptrdiff_t read(char* buf, std::size_t n) = 0;

  // Whether a Ctrl-Z (0x1a) ends the input where it is read as text, as it
  // ends text files and typed input on Windows. read() itself hands over
  // every byte as it is, so that the Reader can tell text from UTF-16 first.
  virtual bool ends_at_ctrl_z() const { return false; }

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
