#pragma once
// Letter case folded for 'A'-'Z' only: the rule of Windows-born names (registry keys, Steam's
// files, file names a game expects), which must not depend on the process's locale.
#include <algorithm>
#include <string>
#include <string_view>

namespace vesk::platform {

constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace vesk::platform
