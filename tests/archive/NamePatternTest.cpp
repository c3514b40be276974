#include <gtest/gtest.h>

#include <span>
#include <string>

#include "archive/NamePattern.h"

namespace vesk {
namespace {

struct PatternCase {
  const char* Pattern;
  const char* Name;
  bool Matches;
};

// Names as archives store them: "\" between the parts, any letter case.
constexpr PatternCase kCases[] = {
    // * stays within one folder level
    {"meshes\\actors\\*", "meshes\\actors\\dog.nif", true},
    {"meshes\\actors\\*", "meshes\\actors\\dog\\head.nif", false},
    {"meshes\\*.nif", "meshes\\a.nif", true},
    {"meshes\\*.nif", "meshes\\a.dds", false},
    {"*.nif", "meshes\\a.nif", false},
    {"*", "a.nif", true},
    {"meshes\\*\\*.nif", "meshes\\x\\a.nif", true},
    {"meshes\\*", "meshes\\", true},
    // ** crosses levels, and **/ may stand for no level at all
    {"textures/**/*.dds", "textures\\a\\b\\c.dds", true},
    {"textures/**/*.dds", "textures\\a.dds", true},
    {"textures/**/*.dds", "textures\\a\\b.nif", false},
    {"textures/**/*.dds", "meshes\\textures\\a.dds", false},
    {"**/*.dds", "a.dds", true},
    {"**/*.dds", "textures\\x\\a.dds", true},
    {"**", "textures\\x\\a.dds", true},
    {"textures**", "textures\\x\\a.dds", true},
    {"tex**.dds", "textures\\x\\a.dds", true},
    {"a/**/b/**/c", "a\\b\\c", true},
    {"a/**/b/**/c", "a\\x\\b\\y\\z\\c", true},
    {"a/**/b/**/c", "a\\x\\y\\c", false},
    {"a/***/c", "a\\x\\y\\c", true},
    // ? is one character, never a separator
    {"meshes\\?.nif", "meshes\\a.nif", true},
    {"meshes\\?.nif", "meshes\\ab.nif", false},
    {"meshes?a.nif", "meshes\\a.nif", false},
    {"???", "abc", true},
    {"???", "ab", false},
    // letter case and separators do not matter
    {"TEXTURES/Sky.DDS", "textures\\sky.dds", true},
    {"textures\\sky.dds", "Textures/SKY.dds", true},
    {"Meshes\\Actors\\*", "meshes/actors/Dog.NIF", true},
    // the whole name must match
    {"meshes", "meshes\\a.nif", false},
    {"a.nif", "meshes\\a.nif", false},
    {"meshes\\a.nif", "meshes\\a.nif.bak", false},
    {"", "", true},
    {"", "a", false},
    {"*", "", true},
    {"non-ascii-\xC3\xA9*", "non-ascii-\xC3\xA9t\xC3\xA9.txt", true},
};

void ExpectMatches(std::span<const PatternCase> cases) {
  for (const PatternCase& c : cases) {
    const TNamePattern pattern(c.Pattern);
    EXPECT_EQ(pattern.Matches(c.Name), c.Matches) << c.Pattern << " vs " << c.Name;
    EXPECT_EQ(pattern.Text(), c.Pattern);
  }
}

TEST(NamePatternTest, MatchesLevelsCaseAndSeparators) {
  ExpectMatches(kCases);
}

// Only a `**/` that fills whole levels may stand for no level at all; once it has taken
// characters, the separator after it must follow in the name.
TEST(NamePatternTest, DoubleStarSlashNeedsTheSeparator) {
  constexpr PatternCase kLevelCases[] = {
      {"meshes/**/body.nif", "meshes\\actors\\femalebody.nif", false},
      {"meshes/**/body.nif", "meshes\\actors\\body.nif", true},
      {"meshes/**/body.nif", "meshes\\body.nif", true},
      {"meshes/**/body.nif", "meshes\\a\\b\\body.nif", true},
      {"meshes/**/body.nif", "meshes\\xbody.nif", false},
      {"**/body/*", "meshes\\nobody\\x.nif", false},
      {"**/body/*", "meshes\\body\\x.nif", true},
      {"**/body/*", "body\\x.nif", true},
      {"**/body/*", "xbody\\x.nif", false},
      // `**` inside a level is no whole level: the separator after it is always needed
      {"a**/b/*", "ab\\f.txt", false},
      {"a**/b/*", "a\\b\\f.txt", true},
      {"a**/b/*", "ax\\y\\b\\f.txt", true},
      {"a/x**/b", "a\\xb", false},
      {"a/x**/b", "a\\x\\b", true},
      {"a/**/**/b", "a\\b", true},
      {"a/**/**/b", "a\\x\\b", true},
      {"a/**/**/b", "a\\xb", false},
  };
  ExpectMatches(kLevelCases);
}

// Names are UTF-8; a byte outside well-formed UTF-8 counts as one character of its own.
TEST(NamePatternTest, QuestionMarkIsOneCharacter) {
  constexpr PatternCase kCharacterCases[] = {
      {"textures/?.dds", "textures\\\xC3\xA9.dds", true},
      {"textures/??.dds", "textures\\\xC3\xA9.dds", false},
      {"?", "\xE6\x97\xA5", true},
      {"??", "\xE6\x97\xA5", false},
      {"?", "\xF0\x9F\x98\x80", true},
      {"a?b", "a\xC3\xA9" "b", true},
      {"*\xC3\xA9?", "x\xC3\xA9\xC3\xA9", true},
      {"?", "\xE9", true},
      {"??", "\xC3\xC3", true},
      {"\xC3?", "\xC3\xA9", false},
      {"\xC3\xA9", "\xC3\xA9", true},
  };
  ExpectMatches(kCharacterCases);
}

// The plain characters a pattern begins and ends with are checked against the name's ends first;
// the name must still hold them apart, and a `**/` that fills no level needs no separator there.
TEST(NamePatternTest, PlainEndsOfThePattern) {
  constexpr PatternCase kEndCases[] = {
      {"ab*ba", "abba", true},
      {"ab*ba", "aba", false},
      {"ab*ba", "ABxBA", true},
      {"a*a", "a", false},
      {"a?", "a", false},
      {"**/**/", "", true},
      {"a/**/", "a\\", true},
      {"a/**/", "a", false},
      {"a/**/b", "a\\b", true},
      {"x/**/*.nif", "x\\a.nif", true},
      {"x/**/*.nif", "y\\a.nif", false},
      {"x/**/*.nif", "x\\a.nIF", true},
      {"*.nif", "\xC3\xA9.nif", true},
      {"*.nif", "a.ni\xC3\xA9", false},
      {"\xC3\xA9*", "\xC3\xA9x", true},
      {"*\xC3", "x\xC3", true},
      {"*f", "\xC3" "f", true},
      {"?f", "\xC3" "f", true},
  };
  ExpectMatches(kEndCases);
}

// Patterns of more than 63 steps are matched by the general path; both sides of the limit agree.
TEST(NamePatternTest, LongPatterns) {
  for (const std::size_t length : {62, 63, 64, 65, 200}) {
    const std::string name(length, 'a');
    const std::string starred = "*" + name.substr(1);
    const std::string questioned = name.substr(0, length - 1) + "?";
    EXPECT_TRUE(TNamePattern(name).Matches(name)) << length;
    EXPECT_TRUE(TNamePattern(starred).Matches(name)) << length;
    EXPECT_TRUE(TNamePattern(questioned).Matches(name)) << length;
    EXPECT_FALSE(TNamePattern(starred).Matches(name.substr(2))) << length;
    EXPECT_FALSE(TNamePattern(questioned).Matches(name + "a")) << length;
    EXPECT_TRUE(TNamePattern("**/" + starred).Matches("x\\" + name)) << length;
  }
}

// A backtracking matcher takes exponential time on stars that can each take any part of a long
// name that ends in a mismatch; this one answers at once.
TEST(NamePatternTest, ManyStarsOverALongNameThatDoesNotMatch) {
  std::string pattern;
  for (int i = 0; i < 30; ++i) pattern += "**a";
  pattern += "b";
  const std::string name(2000, 'a');
  EXPECT_FALSE(TNamePattern(pattern).Matches(name));
  EXPECT_TRUE(TNamePattern(pattern).Matches(name + "b"));
}

// The same over folder levels: every `**/` can take any run of whole levels of a deep name.
TEST(NamePatternTest, ManyLevelStarsOverADeepNameThatDoesNotMatch) {
  std::string pattern;
  for (int i = 0; i < 30; ++i) pattern += "**/a/";
  pattern += "b";
  std::string name;
  for (int i = 0; i < 1000; ++i) name += "a\\";
  EXPECT_FALSE(TNamePattern(pattern).Matches(name + "c"));
  EXPECT_TRUE(TNamePattern(pattern).Matches(name + "b"));
}

}  // namespace
}  // namespace vesk
