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

// A byte below 0x80 folded as NextFolded folds its character; any other byte stays itself, which
// no ASCII character equals.
char32_t FoldedByte(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  if (b >= 'A' && b <= 'Z') return b - 'A' + 'a';
  return b == '\\' ? '/' : b;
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
  if (fSteps.size() <= kMostBitSteps) MakeStepBits();
}

void TNamePattern::MakeStepBits() {
  for (std::size_t i = 0; i < fSteps.size(); ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    const TStep& step = fSteps[i];
    switch (step.Kind) {
      case TStepKind::skChar:
        if (step.Char < fBits.Ascii.size()) {
          fBits.Ascii[step.Char] |= bit;
        } else {
          auto same = std::find_if(fBits.Other.begin(), fBits.Other.end(),
                                   [&](const auto& other) { return other.first == step.Char; });
          if (same == fBits.Other.end()) same = fBits.Other.insert(same, {step.Char, 0});
          same->second |= bit;
        }
        break;
      case TStepKind::skOne:
        fBits.One |= bit;
        break;
      case TStepKind::skStar:
        fBits.Star |= bit;
        break;
      case TStepKind::skGlobstar:
        fBits.Globstar |= bit;
        break;
      case TStepKind::skLevels:
        fBits.Levels |= bit;
        break;
    }
  }
  const auto literal = [&](std::size_t i) {
    return fSteps[i].Kind == TStepKind::skChar && fSteps[i].Char < 0x80;
  };
  while (fPrefix < fSteps.size() && literal(fPrefix)) ++fPrefix;
  while (fPrefix + fSuffix < fSteps.size() && literal(fSteps.size() - 1 - fSuffix)) ++fSuffix;
  // A `**/` that fills no level skips its separator, which then need not be in the name.
  for (std::size_t i = 0; i < fSteps.size(); ++i)
    if (fSteps[i].Kind == TStepKind::skLevels) fSuffix = std::min(fSuffix, fSteps.size() - (i + 3));
}

std::uint64_t TNamePattern::CharBits(char32_t c) const {
  if (c < fBits.Ascii.size()) return fBits.Ascii[c];
  for (const auto& [other, bits] : fBits.Other)
    if (other == c) return bits;
  return 0;
}

std::uint64_t TNamePattern::CloseBits(std::uint64_t active) const {
  // As Close: a star leads one step on, a `**/` that fills levels also three, past its separator.
  for (;;) {
    const std::uint64_t reached = active |
                                  (active & (fBits.Star | fBits.Globstar | fBits.Levels)) << 1 |
                                  (active & fBits.Levels) << 3;
    if (reached == active) return active;
    active = reached;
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
  return fSteps.size() <= kMostBitSteps ? MatchesBits(name) : MatchesSteps(name);
}

bool TNamePattern::MatchesBits(std::string_view name) const {
  const std::size_t count = fSteps.size();
  if (name.size() < fPrefix + fSuffix) return false;
  const auto sameBytes = [&](std::size_t from, std::size_t step, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
      if (FoldedByte(name[from + i]) != fSteps[step + i].Char) return false;
    return true;
  };
  if (!sameBytes(0, 0, fPrefix) || !sameBytes(name.size() - fSuffix, count - fSuffix, fSuffix))
    return false;
  // Between them, as in MatchesSteps, with ASCII characters taken a byte at a time. The ASCII
  // bytes around `middle` belong to no other character, so it splits no character of the name.
  const std::string_view middle = name.substr(fPrefix, name.size() - fPrefix - fSuffix);
  std::uint64_t active = CloseBits(std::uint64_t{1} << fPrefix);
  for (std::size_t at = 0; at < middle.size() && active != 0;) {
    const char32_t c = static_cast<unsigned char>(middle[at]) < 0x80 ? FoldedByte(middle[at++])
                                                                     : NextFolded(middle, at);
    std::uint64_t next = (active & CharBits(c)) << 1 | (active & fBits.Globstar);
    if (c != '/') next |= (active & fBits.One) << 1 | (active & fBits.Star);
    active = CloseBits(next);
  }
  return (active >> (count - fSuffix) & 1) != 0;
}

bool TNamePattern::MatchesSteps(std::string_view name) const {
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
