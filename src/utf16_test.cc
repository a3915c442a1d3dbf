#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fakes.h"
#include "utf16.h"

namespace {

// Everything the source hands out, read `room` bytes at a time from UTF-16
// (after its mark) handed out `chunk` bytes at a time; "!" and the count
// where a read gives more than it was asked for.
std::string read_all(const std::string& utf16, bool big_endian, std::size_t room,
                     std::size_t chunk) {
  TextSource raw(utf16.substr(2), chunk);
  auto source = std::make_unique<Utf16Source>();  // too large for the stack of every test
  source->start(raw, big_endian, "");
  std::string text;
  char buf[64];
  for (;;) {
    std::ptrdiff_t n = source->read(buf, room);
    if (n <= 0)
      return n < 0 ? text + "(failed)" : text;
    if (static_cast<std::size_t>(n) > room)
      return text + "!" + std::to_string(n);
    text.append(buf, static_cast<std::size_t>(n));
  }
}

// UTF-16 turns into the same UTF-8, whatever the room it is read into (at
// least 4 bytes, the longest character) and however it comes: each
// character whole, never more than was asked for, none lost at the end.
TEST(Utf16Source, GivesTheSameUtf8InAnyRoom) {
  const std::string fffd = "\xef\xbf\xbd";
  const struct {
    const char* name;
    std::string input;  // with its mark
    std::string utf8;
  } cases[] = {
      {"the first and last code points of each length of UTF-8",
       utf16le(u"\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010ffff"),
       "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
      {"the same, big-endian", utf16be(u"\u0080\u0800\U00010000"),
       "\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80"},
      // U+DC00 starts the low surrogates, and U+E000 is the first character
      // after them.
      {"U+D7FF and U+E000 are characters, around the surrogates", utf16le(u"\ud7ff\ue000"),
       "\xed\x9f\xbf\xee\x80\x80"},
      {"U+DC00 twice: two low surrogates alone", "\xff\xfe" + std::string("\x00\xdc\x00\xdc", 4),
       fffd + fffd},
      {"a high surrogate before U+E000, which is no low one",
       "\xff\xfe" + std::string("\x3d\xd8\x00\xe0", 4), fffd + "\xee\x80\x80"},
      {"a high surrogate, then an odd byte, last", utf16be(u"a") + "\xd8\x3d\xdc",
       "a" + fffd + fffd},
      {"an odd byte last, after characters of every length",
       utf16le(u"a\u00e9\u20ac\U0001f600") + "x", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" + fffd},
  };
  for (const auto& c : cases) {
    bool big_endian = c.input.starts_with("\xfe\xff");
    for (std::size_t room = 4; room <= 9; ++room) {
      for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, c.input.size()}) {
        SCOPED_TRACE(std::string(c.name) + ", room " + std::to_string(room) + ", chunk " +
                     std::to_string(chunk));
        EXPECT_EQ(read_all(c.input, big_endian, room, chunk), c.utf8);
      }
    }
  }
}

}  // namespace
