#pragma once
// The window's two text comparisons: names that match ignoring the case of ASCII letters, and
// text that is blank once trimmed (every character a blank or a control character), and trimming.
#include <algorithm>
#include <string_view>

namespace vesk::app {

inline bool SameText(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

inline bool IsBlankChar(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

inline bool IsBlank(std::string_view text) {
  return std::ranges::all_of(text, IsBlankChar);
}

// The text without the blanks at either end.
inline std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankChar(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace vesk::app
