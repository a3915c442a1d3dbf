// The dialogue's texts as the tests expect them, byte for byte, named as the
// program names them (kBanner, kPromptF, kPromptA, kOutput, kExitQuestion),
// from tests/texts.json; and input as Windows saves it.
#pragma once

#include <string>
#include <string_view>

#include "texts_fixture.h"

// text in UTF-16 with its byte-order mark first, as Windows Notepad's
// "Unicode" (UTF-16LE) and "Unicode big endian" save it.
inline std::string utf16(std::u16string_view text, bool big_endian) {
  std::string bytes = big_endian ? "\xfe\xff" : "\xff\xfe";
  for (char16_t u : text) {
    char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xff);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}
inline std::string utf16le(std::u16string_view text) {
  return utf16(text, false);
}
inline std::string utf16be(std::u16string_view text) {
  return utf16(text, true);
}
