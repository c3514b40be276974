#include "archive/NamePattern.h"

#include <algorithm>

#include "platform/Unicode.h"

namespace vesk {
namespace {

// Past the last code point: a byte outside well-formed UTF-8 still matches only itself.
constexpr char32_t kLoneByte = 0x110000;

// The character at `at`, folded, moving `at` past it.
char32_t NextFolded(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  const std::optional<char32_t> c = platform::NextUtf8CodePoint(text, at);
  if (!c) return kLoneByte + static_cast<unsigned char>(text[start]);
  if (*c >= 'A' && *c <= 'Z') return *c - 'A' + 'a';
  return *c == '\\' ? '/' : *c;
}

}  // namespace

TNamePattern::TNamePattern(std::string pattern) : fText(std::move(pattern)) {
  bool levelStart = true;  // at the pattern's start or just past a separator
  for (std::size_t at = 0; at < fText.size();) {
    const std::size_t start = at;
    const char32_t c = NextFolded(fText, at);
    if (c == '?') {
      fSteps.push_back({TStepKind::skOne, 0});
    } else if (c != '*') {
      fSteps.push_back({TStepKind::skChar, c});
    } else {
      at = std::min(fText.find_first_not_of('*', start), fText.size());
      if (at - start == 1) {
        fSteps.push_back({TStepKind::skStar, 0});
      } else {
        std::size_t after = at;
        const bool wholeLevels = levelStart && at < fText.size() && NextFolded(fText, after) == '/';
        if (wholeLevels) fSteps.push_back({TStepKind::skLevels, 0});
        fSteps.push_back({TStepKind::skGlobstar, 0});
      }
    }
    levelStart = c == '/';
  }
}

void TNamePattern::Close(std::vector<std::uint8_t>& active) const {
  // Every skip leads forward, so one pass in step order reaches everything.
  for (std::size_t i = 0; i < fSteps.size(); ++i) {
    if (!active[i]) continue;
    switch (fSteps[i].Kind) {
      case TStepKind::skStar:
      case TStepKind::skGlobstar:
        active[i + 1] = 1;
        break;
      case TStepKind::skLevels:
        active[i + 1] = 1;  // into the `**`
        active[i + 3] = 1;  // past the `**` and its separator
        break;
      case TStepKind::skChar:
      case TStepKind::skOne:
        break;
    }
  }
}

bool TNamePattern::Matches(std::string_view name) const {
  // Every step the name's prefix can have reached, at once; the last slot is the match.
  const std::size_t count = fSteps.size();
  std::vector<std::uint8_t> active(count + 1, 0);
  std::vector<std::uint8_t> next(count + 1, 0);
  active[0] = 1;
  Close(active);
  for (std::size_t at = 0; at < name.size();) {
    const char32_t c = NextFolded(name, at);
    std::fill(next.begin(), next.end(), std::uint8_t{0});
    for (std::size_t i = 0; i < count; ++i) {
      if (!active[i]) continue;
      const TStep& step = fSteps[i];
      switch (step.Kind) {
        case TStepKind::skChar:
          if (c == step.Char) next[i + 1] = 1;
          break;
        case TStepKind::skOne:
          if (c != '/') next[i + 1] = 1;
          break;
        case TStepKind::skStar:
          if (c != '/') next[i] = 1;
          break;
        case TStepKind::skGlobstar:
          next[i] = 1;
          break;
        case TStepKind::skLevels:
          break;
      }
    }
    Close(next);
    if (std::none_of(next.begin(), next.end(), [](std::uint8_t on) { return on != 0; }))
      return false;
    active.swap(next);
  }
  return active[count] != 0;
}

}  // namespace vesk
