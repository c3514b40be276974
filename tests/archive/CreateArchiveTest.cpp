// Lists that CreateArchive refuses before the archive file exists, and what its errors name.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/DDS.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ErrorOf;

// Every test gets a temporary directory that starts empty, so a refused archive can be checked by
// the directory still being empty.
class CreateArchiveTest : public test::TempDirTest {
 protected:
  std::string ArchivePath() const { return Path("out.archive").string(); }
};

// In each case `first` stands earlier in the list than `second`, and the message must name them in
// that order and with the spelling of the list.
TEST_F(CreateArchiveTest, NamesWithTheSameLookupKeyAreRefusedNamingBoth) {
  struct Case {
    const char* what;
    TBSArchiveType type;
    std::vector<std::string> names;
    std::string first, second;
  };
  // The two clashing names are not neighbours, so comparing adjacent entries of the unsorted list
  // would miss them.
  const std::vector<std::string> caseOnly = {"meshes\\b.nif", "Meshes\\A.nif", "sound\\c.wav",
                                             "meshes\\a.nif"};
  const Case cases[] = {
      {"Morrowind, case only", baTES3, caseOnly, "Meshes\\A.nif", "meshes\\a.nif"},
      // The weak hash: two different names of a folder of numbered textures share one.
      {"Morrowind, different names",
       baTES3,
       {"textures\\gen011\\t00690.dds", "textures\\gen015\\t00100.dds",
        "textures\\gen018\\t00600.dds"},
       "textures\\gen011\\t00690.dds",
       "textures\\gen018\\t00600.dds"},
      {"Oblivion", baTES4, caseOnly, "Meshes\\A.nif", "meshes\\a.nif"},
      {"Fallout 3", baFO3, caseOnly, "Meshes\\A.nif", "meshes\\a.nif"},
      {"Skyrim SE", baSSE, caseOnly, "Meshes\\A.nif", "meshes\\a.nif"},
      {"Fallout 4, separators differ too",
       baFO4,
       {"meshes\\b.nif", "Meshes/A.nif", "readme", "meshes\\a.nif"},
       "Meshes/A.nif",
       "meshes\\a.nif"},
      {"Fallout 4 textures",
       baFO4dds,
       {"textures\\b.dds", "Textures\\A.dds", "textures\\a.dds"},
       "Textures\\A.dds",
       "textures\\a.dds"},
  };
  const Bytes texture = test::MakeTexture({.Width = 64, .Height = 64}, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, Bytes> textures;
    // The map's keys are case-sensitive, so both spellings of a clashing name have an entry for
    // the shape callback to find.
    for (const std::string& name : c.names) textures[name] = texture;
    std::vector<std::string> names = c.names;
    TBSArchive archive;
    archive.SetDDSInfoProc(test::InfoFromMemory(textures));
    EXPECT_EQ(ErrorOf([&] { archive.CreateArchive(ArchivePath(), c.type, names); }),
              "Files " + c.first + " and " + c.second +
                  " have the same name hash; the game could load only one of them");
    // A refusal leaves the object without an archive type and the directory without a file,
    // temporary ones included.
    EXPECT_EQ(archive.ArchiveType(), baNone);
    EXPECT_TRUE(fs::is_empty(Dir()));
  }
}

TEST_F(CreateArchiveTest, AFailureToCreateTheFileNamesTheArchive) {
  const std::string archive = Path("missing folder/out.bsa").string();
  std::vector<std::string> names = {"meshes\\a.nif"};
  TBSArchive bsa;
  const std::string error = ErrorOf([&] { bsa.CreateArchive(archive, baSSE, names); });
  // Finding the text at position 0 is a test for a prefix; what follows it is left open.
  EXPECT_EQ(error.rfind("Cannot create file \"" + archive + "\". ", 0), 0u) << error;
  // The user must see the path that was asked for, not that of a temporary file.
  EXPECT_EQ(error.find(".tmp"), std::string::npos) << error;
}

TEST_F(CreateArchiveTest, ABSAFileNameOver255BytesIsRefusedNamingTheFile) {
  // The limit applies to the name without its folder: 251 + 4 characters make 255, which is
  // accepted, and 252 + 4 make 256, which is not.
  const std::string longest = "meshes\\" + std::string(251, 'n') + ".nif";  // 255-byte name
  const std::string tooLong = "meshes\\" + std::string(252, 'n') + ".nif";
  for (const TBSArchiveType type : {baTES4, baFO3, baSSE}) {
    SCOPED_TRACE(static_cast<int>(type));
    std::vector<std::string> names = {"meshes\\a.nif", tooLong};
    TBSArchive archive;
    EXPECT_EQ(ErrorOf([&] { archive.CreateArchive(ArchivePath(), type, names); }),
              "File name is longer than 255 characters: " + tooLong);
    EXPECT_TRUE(fs::is_empty(Dir()));

    // The longest allowed name must also survive a round trip, not just get past the check.
    test::WriteArchive(ArchivePath(), type, {{longest, test::ToBytes("data")}});
    TBSArchive reader;
    reader.LoadFromFile(ArchivePath());
    EXPECT_EQ(reader.ExtractFileData(longest), test::ToBytes("data"));
    // The reader is closed first because Windows won't normally delete an open file. The removal
    // empties the directory again for the next type's check.
    reader.Close();
    fs::remove(ArchivePath());
  }
}

}  // namespace
}  // namespace vesk
