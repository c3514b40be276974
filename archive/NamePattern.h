#pragma once
// Shell-style patterns over the names stored in archives: `*` matches within one folder level,
// `**` across levels (`a/**/b` matches `a/b` as well), `?` one character other than a separator.
// Letters match in either case, and `\` and `/` are the same separator.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

class TNamePattern {
 public:
  explicit TNamePattern(std::string pattern);

  const std::string& Text() const { return fText; }
  // Runs in time proportional to the name's length times the pattern's, never more: no
  // backtracking, however many stars.
  bool Matches(std::string_view name) const;

 private:
  enum class TStepKind : std::uint8_t { skChar, skOne, skStar, skGlobstar };
  struct TStep {
    TStepKind Kind;
    char Char;  // skChar: the folded character
    // How many steps may be passed over without consuming anything: 1 for `*` and `**`, 2 for
    // `**` followed by a separator (no folder level at all); 0 for the others.
    std::uint8_t Skip;
  };

  // Adds the steps that can be reached from active ones without consuming a character.
  void Close(std::vector<std::uint8_t>& active) const;

  std::string fText;
  std::vector<TStep> fSteps;
};

}  // namespace vesk
