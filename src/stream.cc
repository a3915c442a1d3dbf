#include "stream.h"

#include <cerrno>
#include <cstring>

void Writer::put_long(std::string_view text) {
  if (!flush())
    return;
  if (text.size() >= kSize) {
    write_through(text.data(), text.size());
    return;
  }
  std::memcpy(buf_, text.data(), text.size());
  len_ = text.size();
}

bool Writer::flush() {
  if (len_ > 0) {
    write_through(buf_, len_);
    len_ = 0;
  }
  return error_ == 0;
}

void Writer::write_through(const char* p, std::size_t n) {
  if (error_ == 0 && !sink_.write(p, n))
    error_ = errno != 0 ? errno : EIO;
}

bool Reader::refill(std::size_t keep_from) {
  std::size_t kept = end_ - keep_from;
  if (keep_from > 0 && kept > 0)
    std::memmove(buf_, buf_ + keep_from, kept);
  pos_ -= keep_from;
  end_ = kept;
  mark_end();
  if (ended_)
    return false;
  if (!pending_.flush()) {
    ended_ = true;
    return false;
  }
  std::ptrdiff_t n = source_.read(buf_ + end_, kSize - end_);
  if (n > 0) {
    end_ += static_cast<std::size_t>(n);
    mark_end();
    return true;
  }
  if (n < 0)
    error_ = errno != 0 ? errno : EIO;
  ended_ = true;
  return false;
}

bool Reader::skip_space() {
  for (;;) {
    if (skip_space_here() < buf_ + end_)
      return true;
    if (!refill(end_))
      return false;
  }
}

void Reader::skip_word() {
  for (;;) {
    pos_ = static_cast<std::size_t>(find_space(buf_ + pos_, buf_ + end_) - buf_);
    if (pos_ < end_ || !refill(end_))
      return;
  }
}

bool Reader::read_word_slow(Word* word) {
  if (!skip_space())
    return false;
  std::size_t start = pos_;
  for (;;) {
    pos_ = static_cast<std::size_t>(find_space(buf_ + pos_, buf_ + end_) - buf_);
    if (pos_ < end_ || pos_ - start > kMaxWord)
      break;
    // The word runs on past what has been read: keep it and read more.
    bool more = refill(start);
    start = 0;
    if (!more)
      break;
  }
  std::size_t len = pos_ - start;
  if (len <= kMaxWord) {
    *word = {std::string_view(buf_ + start, len), false};
    return true;
  }
  std::memcpy(cut_, buf_ + start, kMaxWord);
  skip_word();
  *word = {std::string_view(cut_, kMaxWord), true};
  return true;
}

int Reader::read_initial_slow() {
  if (!skip_space())
    return -1;
  unsigned char initial = static_cast<unsigned char>(buf_[pos_]);
  skip_word();
  if (pos_ < end_)
    ++pos_;  // the white space after the word
  return initial;
}

void Reader::drop_line() {
  for (;;) {
    const void* nl = std::memchr(buf_ + pos_, '\n', end_ - pos_);
    if (nl != nullptr) {
      pos_ = static_cast<std::size_t>(static_cast<const char*>(nl) - buf_) + 1;
      return;
    }
    pos_ = end_;
    if (!refill(end_))
      return;
  }
}
