#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "archive/OutputPath.h"
#include "archive/StoredName.h"
#include "tests/archive/ArchiveTestSupport.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using enum TNameFault;

struct NameCase {
  std::string Name;
  TNameFault Fault;
};

// Names a Windows folder can hold as they stand; the rule is the same on every system, since the
// archives are for games on Windows.
const std::vector<NameCase> kNameCases = {
    {"meshes\\a.nif", nfNone},
    {"meshes/sub\\a.nif", nfNone},
    {"a\\COM0", nfNone},
    {"a\\COM10", nfNone},
    {"a\\LPT", nfNone},
    {"a\\console.txt", nfNone},
    {"a\\nul_x.txt", nfNone},
    {"a\\.hidden", nfNone},
    {"a\\x.y z", nfNone},
    {"textures\\\xC3\xA9t\xC3\xA9.dds", nfNone},
    {"a\\tilde~,;=[]{}!@#$%^&'+.txt", nfNone},
    // leaving the folder
    {"..\\up.txt", nfLeavesFolder},
    {"c:\\x.txt", nfLeavesFolder},
    {"C:x.txt", nfLeavesFolder},
    {"\\abs.txt", nfLeavesFolder},
    {"/abs.txt", nfLeavesFolder},
    {"a\\\\b.txt", nfLeavesFolder},
    {"dot\\.\\d.txt", nfLeavesFolder},
    {"a\\", nfLeavesFolder},
    {"", nfLeavesFolder},
    {"con\\..\\..\\up.txt", nfLeavesFolder},  // leaving weighs more
    // characters no Windows name holds
    {std::string("meshes\\a.nif\0x", 14), nfBadCharacter},
    {"meshes\\a\tb.nif", nfBadCharacter},
    {"meshes\\a\nb.nif", nfBadCharacter},
    {"meshes\\a\x1F.nif", nfBadCharacter},
    {"meshes\\a:b.nif", nfBadCharacter},
    {"meshes\\a.nif:stream", nfBadCharacter},
    {"meshes\\a<b.nif", nfBadCharacter},
    {"meshes\\a>b.nif", nfBadCharacter},
    {"meshes\\a\"b.nif", nfBadCharacter},
    {"meshes\\a|b.nif", nfBadCharacter},
    {"meshes\\a?b.nif", nfBadCharacter},
    {"meshes\\a*b.nif", nfBadCharacter},
    // devices
    {"sounds\\CON", nfDeviceName},
    {"sounds\\con.wav", nfDeviceName},
    {"Nul.tar.gz\\x.txt", nfDeviceName},
    {"a\\prn", nfDeviceName},
    {"a\\aux .txt", nfDeviceName},
    {"a\\COM1", nfDeviceName},
    {"a\\com9.log", nfDeviceName},
    {"a\\LPT5", nfDeviceName},
    {"a\\COM\xC2\xB9.txt", nfDeviceName},
    {"a\\lpt\xC2\xB3", nfDeviceName},
    // trailing dots and spaces
    {"a\\trailingdot.", nfTrailingDotOrSpace},
    {"trailing \\space.txt", nfTrailingDotOrSpace},
    {"textures\\a.dds.", nfTrailingDotOrSpace},
    {"a\\...", nfTrailingDotOrSpace},
};

TEST(StoredName, OneRuleOnEverySystem) {
  for (const NameCase& c : kNameCases)
    EXPECT_EQ(FindNameFault(c.Name), c.Fault) << PrintableName(c.Name);
}

TEST(StoredName, MessagesShowControlCharactersAndSayWhatIsWrong) {
  EXPECT_EQ(PrintableName(std::string("a\\b\0c\n\x7F", 7)), "a\\b\\x00c\\x0A\\x7F");
  EXPECT_EQ(test::ErrorOf([] { CheckStoredName(std::string("meshes\\a.nif\0x", 14)); }),
            "File name has a character Windows does not allow in names (a control character or "
            "one of <>:\"|?*): meshes\\a.nif\\x00x");
  EXPECT_EQ(test::ErrorOf([] { CheckStoredName("textures\\a.dds."); }),
            "File name has a part ending in a dot or a space, which Windows drops: "
            "textures\\a.dds.");
  EXPECT_EQ(RefusalMessage(nfLeavesFolder, "..\\x"),
            "Refused to extract a file whose path leaves the output folder: ..\\x");
  EXPECT_EQ(RefusalMessage(nfBadCharacter, "meshes\\a:b.nif"),
            "Refused to extract a file whose name has a character Windows does not allow in names "
            "(a control character or one of <>:\"|?*): meshes\\a:b.nif");
  EXPECT_EQ(RefusalMessage(nfDeviceName, "sounds\\con.wav"),
            "Refused to extract a file whose name has a part Windows reserves for a device (CON, "
            "PRN, AUX, NUL, COM1-9, LPT1-9): sounds\\con.wav");
}

class StoredNameArchiveTest : public test::TempDirTest {};

// The engine keeps the rule whoever calls it: the names are refused when the archive is laid out
// (the BSA kinds), when a file is added (the BA2 kinds, whose list may hold paths on disk), and
// by the check a caller runs on its list beforehand. Nothing is left on disk.
TEST_F(StoredNameArchiveTest, EveryKindRefusesNamesAgainstTheRule) {
  for (const NameCase& c : kNameCases) {
    if (c.Fault == nfNone || c.Fault == nfLeavesFolder) continue;
    const std::string expected = test::ErrorOf([&] { CheckStoredName(c.Name); });
    for (TBSArchiveType type : {baTES3, baTES4, baFO3, baSSE, baFO4, baFO4dds}) {
      SCOPED_TRACE(PrintableName(c.Name) + " in kind " + std::to_string(static_cast<int>(type)));
      std::vector<std::string> names = {c.Name};
      EXPECT_EQ(test::ErrorOf([&] { CheckArchiveNames(type, names); }), expected);
      if (type == baFO4dds) continue;  // its files must be DDS textures on disk
      EXPECT_EQ(test::ErrorOf([&] {
                  TBSArchive archive;
                  archive.CreateArchive(Path("a.arc").string(), type, names);
                  archive.AddFile(c.Name, test::ToBytes("data"));
                  archive.Save();
                }),
                expected);
      EXPECT_TRUE(fs::is_empty(Dir()));
    }
  }
}

}  // namespace
}  // namespace vesk
