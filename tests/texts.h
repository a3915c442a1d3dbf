// The dialogue's texts as the tests expect them, byte for byte, named as the
// program names them.
#pragma once

#include <string>
#include <string_view>

inline const std::string kBanner =
    "Program of fluid \n"
    "By Miss Tevrasa Quellmar\n"
    "Class 6/1 No.22 ID40376\n"
    "Orrisfield school\n";
inline const std::string kPromptF = "input f = ";
inline const std::string kPromptA = "input a = ";
inline const std::string kOutput = "output is ";
inline const std::string kExitQuestion = "\nResult of fluid\nAre you Exit Program (y or n) : ";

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
