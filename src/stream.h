// Buffered byte streams for the dialogue: a Reader that splits its input into
// words, and a Writer that holds output back until someone must see it.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "byte_stream.h"
#include "scan.h"
#include "utf16.h"

// Output held back in a buffer of kSize bytes: standard output's Writer,
// or the smaller MessageWriter of standard error.
template <std::size_t kBufferSize>
class BasicWriter {
 public:
  static constexpr std::size_t kSize = kBufferSize;

  explicit BasicWriter(Sink& sink) : sink_(sink) {}
  BasicWriter(const BasicWriter&) = delete;
  BasicWriter& operator=(const BasicWriter&) = delete;

  // Appends text; it reaches the sink when the buffer fills or on flush().
  // After a failed write, further text is dropped.
  void put(std::string_view text) {
    if (fits(text.size())) {
      std::memcpy(next_, text.data(), text.size());
      next_ += text.size();
    } else {
      put_long(text);
    }
  }

  // Makes room for n more bytes, n at most kSize, behind the pending text,
  // which is written out first if need be, for several puts in room: one
  // check for all of them. The room lasts until it is used up; a flush only
  // adds to it.
  void make_room(std::size_t n) {
    if (!fits(n))
      flush();
  }
  // Appends text to room made before, with no check of its own.
  void put_in_room(std::string_view text) {
    assert(fits(text.size()));
    std::memcpy(next_, text.data(), text.size());
    next_ += text.size();
  }

  // Reserves n bytes of the room made before and returns where they start:
  // write there, then commit() where the writing ended.
  char* reserve([[maybe_unused]] std::size_t n) {
    assert(fits(n));
    return next_;
  }
  // Appends what was written from reserve()'s start up to end.
  void commit(char* end) { next_ = end; }

  // Writes out everything pending. False once any write has failed.
  bool flush();

  // The errno of the first failed write, or 0.
  int error() const { return error_; }

 private:
  // Whether n more bytes fit in the buffer: for a constant n, one comparison
  // with a constant address.
  bool fits(std::size_t n) const { return n <= kSize && next_ <= buf_ + kSize - n; }
  void put_long(std::string_view text);
  void write_through(const char* p, std::size_t n);

  Sink& sink_;
  char* next_ = buf_;  // end of the pending text
  int error_ = 0;
  char buf_[kSize];
};

// Standard output. Batch output goes out in writes of up to 1 MiB: the
// larger they are, the fewer times a pipe's reader must be woken for them
// (with a pipe as large, which the POSIX console asks for).
using Writer = BasicWriter<1024 * 1024>;

// Standard error, which carries one-line messages, each flushed at its end:
// the longest the program writes, "fluid: number too long: " and 43 bytes
// of the word, or a read or write error and the system's words for it, fit
// several times over. A longer one would go out in parts.
using MessageWriter = BasicWriter<512>;

extern template class BasicWriter<Writer::kSize>;
extern template class BasicWriter<MessageWriter::kSize>;

// A word as the Reader hands it out: at most Reader::kMaxWord of its bytes,
// valid until the next call on the Reader.
struct Word {
  std::string_view text;
  bool cut = false;  // the word was longer than text
};

class Reader {
 public:
  // The longest word kept whole; longer words are cut to this length.
  static constexpr std::size_t kMaxWord = 1024;

  // Before it waits for more input, the Reader flushes `pending`, so that
  // whatever was written is visible to the person who must answer it. If that
  // flush fails, reading stops as if the input had ended.
  Reader(Source& source, Writer& pending) : source_(source), pending_(pending) { mark_end(); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Skips white space and reads the next word; none at the end of input.
  std::optional<Word> read_word() {
    // Fast path, inline: the word and the white space after it are in the
    // buffer already. The chunked cases of stream_test.cc take both paths.
    const char* start = skip_space_here();
    const char* stop = find_space(start, end_);
    if (stop == end_ || static_cast<std::size_t>(stop - start) > kMaxWord)
      return read_word_slow();
    next_ = stop;
    return Word{std::string_view(start, static_cast<std::size_t>(stop - start)), false};
  }

  // Skips white space, consumes the next word, however long, and the white
  // space byte after it, and returns the word's first byte (0..255), or -1
  // at the end of input.
  int read_initial() {
    // Fast path, inline, for a word of one byte (as answers are) with white
    // space after it in the buffer. The chunked cases of stream_test.cc take
    // both paths.
    // (At the end of what was read, the byte after the NUL is 0 as well.)
    const char* start = skip_space_here();
    if (is_space(start[1])) {
      next_ = start + 2;
      return static_cast<unsigned char>(*start);
    }
    return read_initial_slow();
  }

  // For a reader of words that reads a word where it lies in the buffer, as
  // read_number does: skips the white space in the buffer and returns where
  // the next word starts. The bytes from there end, at the latest, with a NUL
  // one past what was read, which is not white space, so a scan that stops at
  // a byte it does not know needs no other bound; kZerosAfter zero bytes
  // follow the NUL, for a scan that reads eight at a time. A word found
  // whole there ends with white space.
  const char* word_start() { return skip_space_here(); }

  // Consumes the input through p, a white space byte at or after where
  // word_start() returned: the word before it and that one byte after it.
  void consume_through(const char* p) { next_ = p + 1; }

  // Discards input up to and including the next line end: LF, CR or CR LF.
  void drop_line();

  // The errno of a failed read, or 0. A failed read ends the input.
  int error() const { return error_; }

 private:
  // Skips the white space in the buffer, up to the end of what was read, and
  // returns where it stopped.
  const char* skip_space_here() {
    while (is_space(*next_))  // stops at the NUL at end_ at the latest
      ++next_;
    return next_;
  }
  // Puts the NUL at end_, and zeros after it where a scan may read.
  void mark_end() { std::memset(end_, 0, 1 + kZerosAfter); }
  // The slow paths, which read more input as they need it.
  std::optional<Word> read_word_slow();
  int read_initial_slow();
  bool skip_space();
  void skip_word();
  // Moves the bytes from keep_from on to the front of the buffer and reads
  // more behind them. False at the end of input.
  bool refill(const char* keep_from);
  // Reads more behind what was read. False at the end of input.
  bool read_more();
  // Reads the byte-order mark at the very start of the input, if there is
  // one, as Windows Notepad and PowerShell write them at the start of a
  // file: a UTF-8 one is skipped, no part of the first word; after a UTF-16
  // one (either byte order) the input is read as UTF-16. Called once, after
  // the first read.
  void read_byte_order_mark();
  // For text, not UTF-16, from a source where a Ctrl-Z ends text (Windows):
  // ends the input at the first Ctrl-Z, in what was read already and in all
  // that is read after. Called once, after read_byte_order_mark().
  void watch_for_ctrl_z();
  // Ends the input at the first Ctrl-Z read at or after `from`, if any: the
  // end of text where the source says so (Windows).
  void end_at_ctrl_z(char* from);

  static constexpr std::size_t kSize = 64 * 1024;
  Source& source_;
  Source* from_ = &source_;  // source_, or utf16_ reading it
  Writer& pending_;
  const char* next_ = buf_;  // next unread byte in buf_
  char* end_ = buf_;         // end of the bytes read into buf_, where a NUL is
  bool ended_ = false;
  bool at_start_ = true;         // nothing read yet
  bool ends_at_ctrl_z_ = false;  // text found, from a source where Ctrl-Z ends it
  int error_ = 0;
  char cut_[kMaxWord];  // the kept part of a word too long for the buffer
  Utf16Source utf16_;
  static_assert(Utf16Source::kSize >= kSize, "the first read must fit, less the mark");
  // Zeros after the NUL that ends what was read, for the in-place scans.
  static constexpr std::size_t kZerosAfter = 16;
  static_assert(kZerosAfter >= kScanOverread);
  // Room for the NUL after a full buffer, and the zeros after it.
  char buf_[kSize + 1 + kZerosAfter];
};
