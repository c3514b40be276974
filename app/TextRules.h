#pragma once
// The window's two text comparisons: names that match ignoring the case of ASCII letters, and
// text that is blank once trimmed (every character a blank or a control character).
#include <algorithm>
#include <string_view>

namespace vesk::app {

inline bool SameText(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

inline bool IsBlank(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

}  // namespace vesk::app
