/*
 * Holds output in a buffer until it fills or is flushed, and scans input where it lies in another,
 * reading more only when a scan reaches its end. The reader's slow paths go through refill(),
 * which moves the bytes still needed to the front, flushes the pending output and then reads. The
 * first refill also settles whether the input is decoded from UTF-16 or ends at a Ctrl-Z. The end
 * of input, a failed read or a failed flush sets ended_, which stops later reads.
 */
#include "stream.h"

#include <cerrno>
#include <cstring>

template <std::size_t kBufferSize>
void BasicWriter<kBufferSize>::put_long(std::string_view text) {
  if (!flush())
    return;
  if (text.size() >= kSize) {
    write_through(text.data(), text.size());
    return;
  }
  std::memcpy(buf_, text.data(), text.size());
  next_ = buf_ + text.size();
}

template <std::size_t kBufferSize>
bool BasicWriter<kBufferSize>::flush() {
  if (next_ != buf_) {
    write_through(buf_, static_cast<std::size_t>(next_ - buf_));
    // Emptied even when the write failed, so the room that make_room() promises is there either
    // way.
    next_ = buf_;
  }
  return error_ == 0;
}

template <std::size_t kBufferSize>
void BasicWriter<kBufferSize>::write_through(const char* p, std::size_t n) {
  if (error_ == 0 && !sink_.write(p, n))
    error_ = errno != 0 ? errno : EIO;
}

template class BasicWriter<Writer::kSize>;
template class BasicWriter<MessageWriter::kSize>;

bool Reader::refill(const char* keep_from) {
  auto kept = static_cast<std::size_t>(end_ - keep_from);
  if (keep_from != buf_ && kept > 0)
    std::memmove(buf_, keep_from, kept);
  // Done while next_ still points into the old layout: with keep_from at offset 65000 and next_ at
  // 65536, next_ becomes offset 536.
  next_ = buf_ + (next_ - keep_from);
  end_ = buf_ + kept;
  mark_end();
  if (ended_)
    return false;
  if (!pending_.flush()) {
    ended_ = true;
    return false;
  }
  if (!read_more())
    return false;
  if (at_start_) {
    at_start_ = false;
    read_byte_order_mark();
    if (from_ == &source_)  // text, not UTF-16
      watch_for_ctrl_z();
  }
  return true;
}

bool Reader::read_more() {
  char* from = end_;
  std::ptrdiff_t n = from_->read(end_, static_cast<std::size_t>(buf_ + kSize - end_));
  if (n > 0) {
    end_ += n;
    if (ends_at_ctrl_z_)
      end_at_ctrl_z(from);
    mark_end();
    // False if a Ctrl-Z was the first byte read; one after some text gives true here, and ended_
    // stops the next refill.
    return end_ > from;
  }
  if (n < 0)
    error_ = errno != 0 ? errno : EIO;
  ended_ = true;
  return false;
}

void Reader::read_byte_order_mark() {
  constexpr std::string_view kUtf8 = "\xef\xbb\xbf";
  constexpr std::string_view kUtf16Little = "\xff\xfe";
  constexpr std::string_view kUtf16Big = "\xfe\xff";
  auto read_so_far = [this] {
    return std::string_view(buf_, static_cast<std::size_t>(end_ - buf_));
  };
  auto may_grow_into = [&read_so_far](std::string_view mark) {
    return read_so_far().size() < mark.size() && mark.starts_with(read_so_far());
  };
  // The first read may have brought only a part of it.
  while ((may_grow_into(kUtf8) || may_grow_into(kUtf16Little) || may_grow_into(kUtf16Big)) &&
         read_more()) {
  }
  std::string_view start = read_so_far();
  if (start.starts_with(kUtf8)) {
    next_ = buf_ + kUtf8.size();
  } else if (start.starts_with(kUtf16Little) || start.starts_with(kUtf16Big)) {
    // The bytes after the mark go to utf16_ before buf_ is emptied and filled with decoded text,
    // since start is a view of buf_.
    utf16_.start(source_, start.starts_with(kUtf16Big), start.substr(2));
    from_ = &utf16_;
    next_ = end_ = buf_;
    mark_end();
    read_more();
  }
}

void Reader::watch_for_ctrl_z() {
  ends_at_ctrl_z_ = source_.ends_at_ctrl_z();
  if (ends_at_ctrl_z_) {
    end_at_ctrl_z(buf_);
    mark_end();
  }
}

void Reader::end_at_ctrl_z(char* from) {
  if (void* ctrl_z = std::memchr(from, '\x1a', static_cast<std::size_t>(end_ - from))) {
    end_ = static_cast<char*>(ctrl_z);
    ended_ = true;
  }
}

bool Reader::skip_space() {
  for (;;) {
    if (skip_space_here() < end_)
      return true;
    if (!refill(end_))
      return false;
  }
}

void Reader::skip_word() {
  for (;;) {
    next_ = find_space(next_, end_);
    if (next_ < end_ || !refill(end_))
      return;
  }
}

std::optional<Word> Reader::read_word_slow() {
  if (!skip_space())
    return std::nullopt;
  const char* start = next_;
  for (;;) {
    next_ = find_space(next_, end_);
    // A word of exactly 1024 bytes at the end of the buffer reads on, as only the next byte tells
    // whether it must be cut.
    if (next_ < end_ || static_cast<std::size_t>(next_ - start) > kMaxWord)
      break;
    // The word runs on past what has been read: keep it and read more.
    bool more = refill(start);
    start = buf_;
    if (!more)
      break;
  }
  auto len = static_cast<std::size_t>(next_ - start);
  if (len <= kMaxWord)
    return Word{std::string_view(start, len), false};
  // Copied out first, because skip_word() may refill buf_ over the word.
  std::memcpy(cut_, start, kMaxWord);
  skip_word();
  return Word{std::string_view(cut_, kMaxWord), true};
}

int Reader::read_initial_slow() {
  if (!skip_space())
    return -1;
  auto initial = static_cast<unsigned char>(*next_);
  skip_word();
  // False only when the word ran to the end of input, where no byte is left to step over.
  if (next_ < end_)
    ++next_;  // the white space after the word
  return initial;
}

void Reader::drop_line() {
  // A line ends at LF, CR LF or a lone CR, as Windows and old Macs write
  // them: at CR LF the LF is left, white space for the next read.
  for (;;) {
    while (next_ < end_) {
      char c = *next_++;
      if (c == '\n' || c == '\r')
        return;
    }
    if (!refill(end_))
      return;
  }
}
