#include "utf16.h"

#include <cassert>
#include <cstring>

namespace {

// U+FFFD, the replacement character, in UTF-8.
constexpr std::string_view kReplacement = "\xef\xbf\xbd";

bool is_high_surrogate(unsigned u) {
  return u >= 0xd800 && u < 0xdc00;
}

bool is_low_surrogate(unsigned u) {
  return u >= 0xdc00 && u < 0xe000;
}

// Writes code point c as UTF-8 at out and returns the end.
char* put_utf8(char* out, unsigned c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xc0 | c >> 6);
    *out++ = static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xe0 | c >> 12);
    *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3f));
    *out++ = static_cast<char>(0x80 | (c & 0x3f));
  } else {
    *out++ = static_cast<char>(0xf0 | c >> 18);
    *out++ = static_cast<char>(0x80 | (c >> 12 & 0x3f));
    *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3f));
    *out++ = static_cast<char>(0x80 | (c & 0x3f));
  }
  return out;
}

char* put_replacement(char* out) {
  std::memcpy(out, kReplacement.data(), kReplacement.size());
  return out + kReplacement.size();
}

}  // namespace

void Utf16Source::start(Source& raw, bool big_endian, std::string_view first) {
  assert(first.size() <= kSize);
  raw_ = &raw;
  big_endian_ = big_endian;
  std::memcpy(in_, first.data(), first.size());
  next_ = 0;
  have_ = first.size();
}

unsigned Utf16Source::unit(std::size_t at) const {
  unsigned first = in_[at];
  unsigned second = in_[at + 1];
  return big_endian_ ? first << 8 | second : second << 8 | first;
}

char* Utf16Source::decode(char* out, char* end) {
  constexpr std::ptrdiff_t kLongest = 4;  // bytes of UTF-8 for one character
  while (end - out >= kLongest && have_ - next_ >= 2) {
    unsigned u = unit(next_);
    if (is_high_surrogate(u)) {
      if (have_ - next_ < 4 && !ended_)
        break;  // its low surrogate may be in the next read
      if (have_ - next_ >= 4 && is_low_surrogate(unit(next_ + 2))) {
        out = put_utf8(out, 0x10000 + ((u - 0xd800) << 10) + (unit(next_ + 2) - 0xdc00));
        next_ += 4;
        continue;
      }
      out = put_replacement(out);  // a high surrogate alone
    } else if (is_low_surrogate(u)) {
      out = put_replacement(out);  // a low surrogate alone
    } else {
      out = put_utf8(out, u);
    }
    next_ += 2;
  }
  if (ended_ && have_ - next_ == 1 && end - out >= kLongest) {
    out = put_replacement(out);  // half a unit at the end of the input
    next_ = have_;
  }
  return out;
}

std::ptrdiff_t Utf16Source::read_utf8(char* buf, std::size_t n) {
  assert(n >= 4);
  for (;;) {
    char* end = decode(buf, buf + n);
    if (end != buf || ended_)
      return end - buf;
    // Less than a character left: keep it, and read more behind it.
    std::memmove(in_, in_ + next_, have_ - next_);
    have_ -= next_;
    next_ = 0;
    std::ptrdiff_t got = raw_->read(reinterpret_cast<char*>(in_) + have_, kSize - have_);
    if (got < 0)
      return -1;
    if (got == 0)
      ended_ = true;
    have_ += static_cast<std::size_t>(got);
  }
}
