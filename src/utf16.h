// Input in UTF-16, as Windows Notepad ("Unicode") and Windows PowerShell 5.1
// (`>`) write text files, read as the UTF-8 the rest of the program reads.
#pragma once

#include <cstddef>
#include <string_view>

#include "byte_stream.h"

// A Source that reads UTF-16 from another and hands it out as UTF-8. A lone
// surrogate, or an odd byte at the end, becomes U+FFFD, the replacement
// character, so that the word it stands in is refused as any bad word is.
class Utf16Source : public Source {
 public:
  // From here on, reads UTF-16 of the given byte order from raw, starting
  // with the bytes `first`, already read from it (at most kSize of them);
  // the byte-order mark is not among them.
  void start(Source& raw, bool big_endian, std::string_view first);

  // At least 4 bytes must be asked for: a character takes up to 4. (Inline,
  // so that the class has no key function: its type information is then
  // made wherever it is needed, also where the code that uses it is built
  // with RTTI and the program without, as in the sanitizer builds.)
  std::ptrdiff_t read(char* buf, std::size_t n) override { return read_utf8(buf, n); }

  static constexpr std::size_t kSize = 64 * 1024;

 private:
  // Turns the whole characters read so far into UTF-8 at [out, end), as far
  // as they fit, and returns the end of what it wrote.
  char* decode(char* out, char* end);
  unsigned unit(std::size_t at) const;
  std::ptrdiff_t read_utf8(char* buf, std::size_t n);

  Source* raw_ = nullptr;
  bool big_endian_ = false;
  bool ended_ = false;
  std::size_t next_ = 0;  // the first byte of in_ not yet decoded
  std::size_t have_ = 0;  // the end of what was read into in_
  unsigned char in_[kSize];
};
