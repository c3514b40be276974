#pragma once
// UTF-16 to UTF-8, for the places where Windows-born text arrives as UTF-16 code units (Wine's
// registry escapes, text files with a UTF-16 byte-order mark).
#include <optional>
#include <string>
#include <string_view>

namespace vesk::platform {

// Collects UTF-16 code units and raw UTF-8 bytes into UTF-8 text. Surrogate pairs are joined;
// an unpaired surrogate becomes U+FFFD rather than invalid UTF-8.
class TUtf8Builder {
 public:
  void AddUnit(char16_t unit);
  void AddUtf8(char byte);
  std::string Take();

 private:
  void FlushPendingHigh();
  void AddCodePoint(char32_t c);

  std::string fText;
  char16_t fPendingHigh = 0;
};

std::string Utf16ToUtf8(std::u16string_view text);

// The code point of the UTF-8 character at `at`, moving `at` past it. A byte that does not start a
// well-formed shortest sequence is taken alone and gives nothing.
std::optional<char32_t> NextUtf8CodePoint(std::string_view text, std::size_t& at);

// UTF-8 to UTF-16 code units; a byte that does not belong to valid UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace vesk::platform
