#pragma once
// Conversion between the program's UTF-8 text and the single-byte code page that archive names,
// INI files and other game-facing text use (Windows-1252 on POSIX, the ANSI code page on Windows).
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk::platform {

class ECodePageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes in the code page, or nothing when a character has no single-byte form (or the text is
// not valid UTF-8). Never substitutes a replacement character.
std::optional<std::string> TryToAnsi(std::string_view utf8);

// As TryToAnsi, but throws ECodePageError "<what>: <utf8>" when the text cannot be converted.
std::string ToAnsi(std::string_view utf8, std::string_view what);

// Every byte of the code page has a character, so this always succeeds.
std::string FromAnsi(std::string_view ansi);

inline bool IsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace vesk::platform
