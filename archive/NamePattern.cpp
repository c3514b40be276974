#include "archive/NamePattern.h"

#include <algorithm>

namespace vesk {
namespace {

char Fold(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c == '\\' ? '/' : c;
}

}  // namespace

TNamePattern::TNamePattern(std::string pattern) : fText(std::move(pattern)) {
  for (std::size_t i = 0; i < fText.size(); ++i) {
    const char c = Fold(fText[i]);
    if (c == '?') {
      fSteps.push_back({TStepKind::skOne, 0, 0});
    } else if (c != '*') {
      fSteps.push_back({TStepKind::skChar, c, 0});
    } else {
      const std::size_t end = fText.find_first_not_of('*', i);
      const std::size_t stars = (end == std::string::npos ? fText.size() : end) - i;
      i += stars - 1;
      if (stars == 1) {
        fSteps.push_back({TStepKind::skStar, 0, 1});
      } else {
        const bool beforeSeparator = end != std::string::npos && Fold(fText[end]) == '/';
        fSteps.push_back({TStepKind::skGlobstar, 0, std::uint8_t(beforeSeparator ? 2 : 1)});
      }
    }
  }
}

void TNamePattern::Close(std::vector<std::uint8_t>& active) const {
  // Skips lead forward only, so one pass in step order reaches everything.
  for (std::size_t i = 0; i < fSteps.size(); ++i)
    if (active[i] && fSteps[i].Skip != 0) active[i + fSteps[i].Skip] = 1;
}

bool TNamePattern::Matches(std::string_view name) const {
  // Every step the name's prefix can have reached, at once; the last slot is the match.
  const std::size_t count = fSteps.size();
  std::vector<std::uint8_t> active(count + 1, 0);
  std::vector<std::uint8_t> next(count + 1, 0);
  active[0] = 1;
  Close(active);
  for (const char raw : name) {
    const char c = Fold(raw);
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
