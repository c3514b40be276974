/*
 * Pins the name hashes and the name-splitting helpers to fixed values. Archives find files by
 * these hashes, so a changed result would make existing archives unreadable by name even if
 * writing and reading still agreed with each other. The cases cover letter case, separators, empty
 * names and characters outside ASCII, where the hash kinds differ.
 */
#include <gtest/gtest.h>

#include "archive/Hashes.h"

namespace vesk {
namespace {

// The upper half comes from the first half of the name: for "abc" that is 'a', 0x61. A single
// letter has an empty first half, so "a" leaves the upper half 0, and 0x61 rotated right by one
// bit gives 0x80000030.
TEST(HashesTest, HashTES3Examples) {
  EXPECT_EQ(HashTES3("abc"), 0x00000061'80006318ull);
  EXPECT_EQ(HashTES3("a"), 0x00000000'80000030ull);
  EXPECT_EQ(HashTES3(""), 0u);
  EXPECT_EQ(HashTES3("meshes\\a.nif"), 0x68731608'54B77132ull);
  EXPECT_EQ(HashTES3("MESHES\\A.NIF"), HashTES3("meshes\\a.nif"));
}

struct TES4Case {
  const char* name;
  const char* ext;
  std::uint32_t high;
  std::uint32_t low;
};

// The low word can be read off the name: "ab" gives 'a' in the top byte, length 2 below it and 'b'
// in the lowest, 0x61020062. Known extensions add bits: ".kf" turns the 0x61 of "a" into 0xE1. An
// empty name gives 0 whatever its extension.
TEST(HashesTest, HashTES4Examples) {
  const TES4Case cases[] = {
      {"meshes", "", 0x322F3A9A, 0x6D066573},
      {"bucket", ".nif", 0xCCCD74BA, 0x6206E574},
      {"sky", ".dds", 0x8DDBA9C5, 0x7303EBF9},
      {"a", ".kf", 0x1711E3E9, 0x610100E1},
      {"ab", "", 0, 0x61020062},
      {"hello", ".wav", 0x9798E8E5, 0xE8056C6F},
      {"BUCKET", ".NIF", 0xCCCD74BA, 0x6206E574},
      {"", ".nif", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.ext);
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(HashTES4(c.name, c.ext), std::uint64_t{c.high} << 32 | c.low);
  }
}

TEST(HashesTest, HashTES4ExtensionBitsUseOnlyFirstFourCharacters) {
  const std::uint64_t nif = HashTES4("bucket", ".nif");
  const std::uint64_t nifx = HashTES4("bucket", ".nifx");
  // The letters of "bucket" leave this bit clear, so it can only come from the extension. The full
  // extension still enters the high word, which is why the two hashes differ there.
  EXPECT_EQ(nifx & 0x8000, 0x8000u);
  EXPECT_EQ(nifx & 0xFFFFFFFF, nif & 0xFFFFFFFF);
  EXPECT_NE(nifx >> 32, nif >> 32);
  EXPECT_EQ(HashTES4("a", ".kfx") & 0x80, 0u);  // ".kf" counts only as exactly three characters
}

TEST(HashesTest, HashFO4Examples) {
  EXPECT_EQ(HashFO4("meshes"), 0x0B70CE37u);
  EXPECT_EQ(HashFO4("abc"), 0xCA6598D0u);
  EXPECT_EQ(HashFO4("textures/armor"), 0x055583E3u);
  EXPECT_EQ(HashFO4("Textures\\Armor"), 0x055583E3u);
  EXPECT_EQ(HashFO4(""), 0u);
  // The byte 0xE9 adds nothing to the hash.
  EXPECT_EQ(HashFO4("a\xE9"), HashFO4("a"));
}

// The first character lands in the lowest byte: "dds" is 0x64, 0x64, 0x73 from the bottom up, and
// the fifth letter of "bgsmx" is dropped. The last literal is split because a hex escape swallows
// every hex digit after it, including the 'a'.
TEST(HashesTest, ExtensionCodePacksFirstFourLoweredCharacters) {
  EXPECT_EQ(ExtensionCode("dds"), 0x00736464u);
  EXPECT_EQ(ExtensionCode("NIF"), 0x0066696Eu);
  EXPECT_EQ(ExtensionCode("bgsmx"), 0x6D736762u);
  EXPECT_EQ(ExtensionCode(""), 0u);
  // The low byte of each UTF-16 code unit, not the code-page byte: U+0152 gives 0x52, lowered.
  EXPECT_EQ(ExtensionCode("\xC5\x92x"), 0x7872u);
  // Lowering touches ASCII letters only: the capital U+00C9 keeps its byte 0xC9.
  EXPECT_EQ(ExtensionCode("\xC3\xA9t\xC3\x89"), 0x00C974E9u);
  // A character beyond U+FFFF is two code units.
  EXPECT_EQ(ExtensionCode("\xF0\x9F\x98\x80"
                          "a"),
            0x0061003Du);
}

// Position counts from 1 so that 0 can mean not found: the last separator of "textures\a\b.dds"
// has index 10 and gives 11. Without a separator SplitFolder puts the whole name in Second, while
// SplitExtension leaves Second empty. The separator is dropped, but the dot stays with the
// extension.
TEST(HashesTest, SplitFolderAndExtension) {
  EXPECT_EQ(SplitFolder("a.nif").Position, 0u);
  EXPECT_EQ(SplitFolder("a.nif").Second, "a.nif");
  const auto dds = SplitFolder("textures\\a\\b.dds");
  EXPECT_EQ(dds.Position, 11u);
  EXPECT_EQ(dds.First, "textures\\a");
  EXPECT_EQ(dds.Second, "b.dds");
  EXPECT_EQ(SplitFolder("a/b\\c.dds").First, "a/b");
  EXPECT_EQ(SplitFolder("a/b/c.dds").First, "a/b");

  EXPECT_EQ(SplitExtension("readme").Position, 0u);
  EXPECT_EQ(SplitExtension("readme").Second, "");
  const auto gz = SplitExtension("archive.tar.gz");
  EXPECT_EQ(gz.First, "archive.tar");
  EXPECT_EQ(gz.Second, ".gz");
}

}  // namespace
}  // namespace vesk
