#include <gtest/gtest.h>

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

TEST(NamePatternTest, MatchesLevelsCaseAndSeparators) {
  for (const PatternCase& c : kCases) {
    const TNamePattern pattern(c.Pattern);
    EXPECT_EQ(pattern.Matches(c.Name), c.Matches) << c.Pattern << " vs " << c.Name;
    EXPECT_EQ(pattern.Text(), c.Pattern);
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

}  // namespace
}  // namespace vesk
