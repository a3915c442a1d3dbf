// In-memory ends for the streams, for driving the dialogue in-process.
#pragma once

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "stream.h"
#include "texts.h"

// Hands out its text in chunks of a given size, the way a pipe or a
// terminal may, and counts the reads.
class TextSource : public Source {
 public:
  TextSource(std::string_view text, std::size_t chunk) : text_(text), chunk_(chunk) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    ++reads;
    n = std::min({n, chunk_, text_.size() - pos_});
    text_.copy(buf, n, pos_);
    pos_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  bool ends_at_ctrl_z() const override { return windows; }
  int reads = 0;
  bool windows = false;  // whether a Ctrl-Z ends the text, as on Windows

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

// Keeps what is written and counts the writes. Once `room` bytes are spent
// it fails every write that does not fit, as a full disk does (ENOSPC), or
// with the errno given.
class TextSink : public Sink {
 public:
  explicit TextSink(std::size_t room = std::string::npos, int error = ENOSPC)
      : room_(room), error_(error) {}
  bool write(const char* buf, std::size_t n) override {
    ++writes;
    if (n > room_) {
      errno = error_;
      return false;
    }
    room_ -= n;
    text.append(buf, n);
    largest = std::max(largest, n);
    return true;
  }
  std::string text;
  int writes = 0;
  std::size_t largest = 0;  // the most written at once

 private:
  std::size_t room_;
  int error_;
};

// The program's streams in memory, set up as main() sets up its own:
// standard output and error kept in text sinks (standard output with the
// room given, as TextSink takes it), and standard input read from source,
// with the output flushed before each wait for more.
struct Streams {
  explicit Streams(Source& source, std::size_t room = std::string::npos)
      : out_text(room), in(source, out) {}
  Streams(const Streams&) = delete;
  Streams& operator=(const Streams&) = delete;
  TextSink out_text;
  TextSink err_text;
  Writer out{out_text};
  MessageWriter errors{err_text};
  Reader in;
};

// Answers each read with the next line, as a person typing does, and notes
// what had been written to screen by the time each read was made.
class Person : public Source {
 public:
  Person(std::vector<std::string> lines, const TextSink& screen)
      : lines_(std::move(lines)), screen_(screen) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    seen.push_back(screen_.text);
    if (next_ == lines_.size())
      return 0;
    return static_cast<std::ptrdiff_t>(lines_[next_++].copy(buf, n));
  }
  std::vector<std::string> seen;

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  const TextSink& screen_;
};
