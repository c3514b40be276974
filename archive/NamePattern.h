#pragma once
// Shell-style patterns over the names stored in archives: `*` matches within one folder level,
// `**` across levels (`a/**/b` matches `a/b` as well), `?` one character other than a separator.
// Letters match in either case, and `\` and `/` are the same separator. Names and patterns are
// UTF-8: `?` takes one character however many bytes it has.
#include <array>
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

  // The steps as bits of one word (bit i for step i, the bit past the last for the match), for
  // patterns short enough: a character then costs a few word operations and no allocation.
  struct TStepBits {
    std::array<std::uint64_t, 128> Ascii{};  // skChar steps, by their character
    std::vector<std::pair<char32_t, std::uint64_t>> Other;  // skChar steps of any other one
    std::uint64_t One = 0;
    std::uint64_t Star = 0;
    std::uint64_t Globstar = 0;
    std::uint64_t Levels = 0;
  };
  static constexpr std::size_t kMostBitSteps = 63;

  void MakeStepBits();
  std::uint64_t CharBits(char32_t c) const;
  std::uint64_t CloseBits(std::uint64_t active) const;
  bool MatchesBits(std::string_view name) const;
  bool MatchesSteps(std::string_view name) const;
  // Adds the steps that can be reached from active ones without consuming a character.
  void Close(std::vector<std::uint8_t>& active) const;

  std::string fText;
  std::vector<TStep> fSteps;
  TStepBits fBits;
  // The pattern's leading and trailing steps that are plain ASCII characters: the name must begin
  // and end with them byte for byte, letter case and separator kind aside.
  std::size_t fPrefix = 0;
  std::size_t fSuffix = 0;
};

}  // namespace vesk
