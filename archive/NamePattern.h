#pragma once
// Shell-style patterns over the names stored in archives: `*` matches within one folder level,
// `**` across levels (`a/**/b` matches `a/b` as well), `?` one character other than a separator.
// Letters match in either case, and `\` and `/` are the same separator. Names and patterns are
// UTF-8: `?` takes one character however many bytes it has.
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
  enum class TStepKind : std::uint8_t {
    skChar,      // one given character
    skOne,       // `?`
    skStar,      // `*`
    skGlobstar,  // `**`
    // Consumes nothing: leads into a `**/` that fills whole folder levels, and past it and its
    // separator, for no level at all. Only here may the separator be skipped; a `**` that took
    // characters must be followed by the separator.
    skLevels,
  };
  struct TStep {
    TStepKind Kind;
    char32_t Char;  // skChar: the folded character
  };

  // Adds the steps that can be reached from active ones without consuming a character.
  void Close(std::vector<std::uint8_t>& active) const;

  std::string fText;
  std::vector<TStep> fSteps;
};

}  // namespace vesk
