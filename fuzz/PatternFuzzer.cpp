// Name patterns of `vesk-archive list`/`extract` and the window's filter: for any pattern and
// name, the matcher agrees with a plain reference that follows the rules word for word. The
// matcher itself runs on inputs of any length, where a backtracking matcher would hang.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/NamePattern.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The rules: letters in any case, "\" and "/" the same separator; "?" one character other than
// a separator; "*" any characters within a level; "**" any characters across levels, except that
// "**/" at the start of a level stands for any number of whole levels, none included.
class TReference {
 public:
  TReference(std::string_view pattern, std::string_view name)
      : fPattern(Folded(pattern)), fName(Folded(name)),
        fMemo((fPattern.size() + 1) * (fName.size() + 1)) {}

  bool Matches() { return Match(0, 0); }

 private:
  static std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c == '\\') c = '/';
    }
    return folded;
  }

  // The byte length of the UTF-8 character at i.
  std::size_t CharLength(std::size_t i) const {
    std::size_t length = 1;
    while (i + length < fName.size() && (static_cast<unsigned char>(fName[i + length]) & 0xC0) == 0x80)
      ++length;
    return length;
  }

  bool Match(std::size_t p, std::size_t n) {
    std::optional<bool>& memo = fMemo[p * (fName.size() + 1) + n];
    if (!memo) memo = Step(p, n);
    return *memo;
  }

  bool Step(std::size_t p, std::size_t n) {
    if (p == fPattern.size()) return n == fName.size();
    const char c = fPattern[p];
    if (c == '?') return n < fName.size() && fName[n] != '/' && Match(p + 1, n + CharLength(n));
    if (c != '*') return n < fName.size() && fName[n] == c && Match(p + 1, n + 1);
    std::size_t stars = 0;
    while (p + stars < fPattern.size() && fPattern[p + stars] == '*') ++stars;
    const std::size_t after = p + stars;
    if (stars == 1)
      return Match(after, n) || (n < fName.size() && fName[n] != '/' && Match(p, n + 1));
    const bool levelStart = p == 0 || fPattern[p - 1] == '/';
    if (levelStart && after < fPattern.size() && fPattern[after] == '/') {
      // Whole levels: none, or one more "level/" and again.
      if (Match(after + 1, n)) return true;
      const std::size_t slash = fName.find('/', n);
      return slash != std::string::npos && Match(p, slash + 1);
    }
    return Match(after, n) || (n < fName.size() && Match(p, n + 1));
  }

  std::string fPattern;
  std::string fName;
  std::vector<std::optional<bool>> fMemo;
};

// Past these lengths only the matcher runs: the reference's table grows with their product.
constexpr std::size_t kReferenceLimit = 512;

}  // namespace

// The input: the pattern, a NUL, the name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk;
  fuzz::TInputTexts texts({data, size}, '\0');
  const std::string pattern(texts.Next());
  const std::string_view name = texts.Rest();
  const bool matches = TNamePattern(pattern).Matches(name);
  if (pattern.size() > kReferenceLimit || name.size() > kReferenceLimit) return 0;
  if (!fuzz::IsUtf8(pattern) || !fuzz::IsUtf8(name)) return 0;
  fuzz::Check(matches == TReference(pattern, name).Matches(), "the matcher follows the rules",
              "pattern \"" + pattern + "\", name \"" + std::string(name) + "\": matcher says " +
                  (matches ? "match" : "no match"));
  return 0;
}
