/*
 * Checks how a game record turns its path fields into data and root paths, and how ReInit derives
 * those fields again after the root has changed. A test that needs a detected game takes a record
 * on which Initialize has already run; the plain path test sets the fields by hand on a record
 * that was only constructed. For ReInit, the new root goes into DataFolderPath before the call,
 * and the derived fields are read afterwards.
 */
#include "games/VeskGame.h"
#include "platform/Paths.h"
#include "tests/games/GameFixture.h"

namespace vesk::games {
namespace {

class VeskGameTest : public test::GameTest {
 protected:
  TVeskGame InitializedSkyrim() {
    TVeskGame game("TES5", "Skyrim", baFO3, false, false, Environment());
    game.Initialize();
    return game;
  }
};

// A blank InputDataPath falls back to DataFolderPath, but a non-blank one is not trimmed: "
// /picked " keeps both spaces. At most one separator is added or removed, so "/g/Skyrim/Data//"
// without a separator becomes "/g/Skyrim/Data/".
TEST_F(VeskGameTest, DataAndRootPathsWithAndWithoutTrailingSeparator) {
  struct Case {
    std::string InputDataPath;
    std::string DataFolderPath;
    std::string RootFolderPath;
    bool Separator;
    std::string DataPath;
    std::string RootPath;
  };
  const std::vector<Case> cases = {
      {"", "/g/Skyrim/Data", "/g/Skyrim", true, "/g/Skyrim/Data/", "/g/Skyrim/"},
      {"   ", "/g/Skyrim/Data", "/g/Skyrim", true, "/g/Skyrim/Data/", "/g/Skyrim/"},
      {"\t ", "/g/Skyrim/Data/", "/g/Skyrim/", false, "/g/Skyrim/Data", "/g/Skyrim"},
      {"", "/g/Skyrim/Data/", "/g/Skyrim/", true, "/g/Skyrim/Data/", "/g/Skyrim/"},
      {"", "/g/Skyrim/Data//", "/g/Skyrim//", false, "/g/Skyrim/Data/", "/g/Skyrim/"},
      {" /picked ", "/g/Skyrim/Data", "/g/Skyrim", true, " /picked /", "/g/Skyrim/"},
      {"/picked/", "/g/Skyrim/Data", "", false, "/picked", ""},
      {"/picked", "Data", "", true, "/picked/", "/"},
  };
  TVeskGame game("TES5", "Skyrim", baFO3, false, false, Environment());
  for (const Case& c : cases) {
    game.InputDataPath = c.InputDataPath;
    game.DataFolderPath = c.DataFolderPath;
    game.RootFolderPath = c.RootFolderPath;
    EXPECT_EQ(game.GetDataPath(c.Separator), c.DataPath)
        << '"' << c.InputDataPath << "\" \"" << c.DataFolderPath << '"' << c.Separator;
    EXPECT_EQ(game.GetRootPath(c.Separator), c.RootPath)
        << '"' << c.RootFolderPath << '"' << c.Separator;
  }
}

TEST_F(VeskGameTest, ReInitRederivesFromANewRootWithoutSuffixesOrRegistry) {
  // The registered installation stays valid throughout, so a ReInit that went back to the registry
  // would find it and fail the checks on the empty root.
  Prefix().AddKey(std::string(test::kPublisherKey) + "Skyrim",
                  {test::StringValue("Installed Path", InstallGame("Registered", "Skyrim.esm"))});
  TVeskGame game = InitializedSkyrim();
  ASSERT_TRUE(game.isValidPath);
  const std::string empty = platform::FromFsPath(Path("empty root"));
  // ReInit reads this field as the new root, then overwrites it with the data folder below that
  // root.
  game.DataFolderPath = empty;
  game.ReInit();
  EXPECT_FALSE(game.isValidPath);
  EXPECT_EQ(game.RootFolderPath, empty);
  EXPECT_EQ(game.DataFolderPath, empty + "/Data");
  EXPECT_EQ(game.DataFilePath, empty + "/Data/Skyrim.esm");

  test::WriteFileBytes(Path("root/Data/Skyrim.esm"), test::ToBytes("TES4"));
  game.DataFolderPath = platform::FromFsPath(Path("root")) + "/";
  game.ReInit();
  EXPECT_TRUE(game.isValidPath);
  EXPECT_EQ(game.DataFilePath, platform::FromFsPath(Path("root/Data/Skyrim.esm")));
  EXPECT_EQ(game.DataFileName, "Skyrim.esm");
  // Still a single backslash after two ReInit calls: appending to the old value would have made it
  // grow.
  EXPECT_EQ(game.RegKeyName, "Skyrim\\");

  // The resulting path takes the lower-case spelling found on disk, not the usual
  // "Data/Skyrim.esm".
  test::WriteFileBytes(Path("lower/data/skyrim.esm"), test::ToBytes("TES4"));
  game.DataFolderPath = platform::FromFsPath(Path("lower"));
  game.ReInit();
  EXPECT_TRUE(game.isValidPath);
  EXPECT_EQ(game.DataFilePath, platform::FromFsPath(Path("lower/data/skyrim.esm")));
}

TEST_F(VeskGameTest, ReInitWithARootNotAllowedAsAPathLeavesTheGameInvalid) {
  TVeskGame game = InitializedSkyrim();
  // The length is given because the text holds a NUL: without it the string would end at
  // "/games/bad".
  game.DataFolderPath = std::string("/games/bad\0root", 15);
  game.ReInit();
  EXPECT_FALSE(game.isValidPath);
  EXPECT_NE(game.DetectionError.find("not allowed"), std::string::npos) << game.DetectionError;
}

}  // namespace
}  // namespace vesk::games
