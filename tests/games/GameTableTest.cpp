/*
 * Pins the table that BuildGameTable returns: a placeholder in row 0 and six games after it. The
 * first test installs and registers every game of kRows, builds the table once and compares it
 * field by field with the expected rows. The other two cover what stays empty, in the placeholder
 * and in games that no usable registry value leads to.
 */
#include "games/GameTable.h"
#include "tests/games/GameFixture.h"

namespace vesk::games {
namespace {

using payloads::TFileContainer;
using payloads::TPayloads;
using test::StringValue;

class GameTableTest : public test::GameTest {
 protected:
  // The rows are compared by address with the containers in this object, so it has to be the one
  // passed to BuildGameTable and has to outlive the table.
  const TPayloads fPayloads;
};

// What one row should hold once its game is installed. The test puts the prefix, My Games or the
// local application-data folder before the game's own paths; the output paths are compared as they
// stand.
struct TExpectedRow {
  std::string ShortName;
  std::string Name;
  TBSArchiveType BSAType;
  bool isBA2;
  std::string RegKey;  // below the publisher keys, or the uninstall keys for Fallout 76
  std::string MasterFile;
  std::string IniFile;  // below My Games
  std::string PerUserFolder;
  std::string OutputFolder;
  std::string MainArchive;
  // Empty for the games with a .bsa, which have a single archive.
  std::string TextureArchive;
  std::string PluginName;
  // Pointers to members let this constant table name a container before any TPayloads exists; the
  // test applies them to fPayloads.
  TFileContainer TPayloads::*PluginFile;
  // Null where the game has no such file, as in the three Skyrim rows.
  TFileContainer TPayloads::*ConfigFile;
  std::uint32_t SteamAppId;
};

// The order must match the game table, because the test pairs the rows by index. Names that look
// alike do differ: Fallout 4 uses "Fallout 4" for its output folder but "Fallout4" for its key and
// settings, and Fallout 76 has "Fallout 76" as its key but "Fallout76" as its per-user folder.
const std::vector<TExpectedRow> kRows = {
    {"TES5", "Skyrim", baFO3, false, "Skyrim", "Skyrim.esm", "Skyrim/Skyrim.ini", "Skyrim",
     "VeskOutput/Skyrim", "VeskOutput/Skyrim/VeskFile.bsa", "", "VeskFile.esm",
     &TPayloads::VeskFileTES5, nullptr, 72850},
    {"SSE", "Skyrim Special Edition", baSSE, false, "Skyrim Special Edition", "Skyrim.esm",
     "Skyrim Special Edition/Skyrim.ini", "Skyrim Special Edition",
     "VeskOutput/Skyrim Special Edition", "VeskOutput/Skyrim Special Edition/VeskFile.bsa", "",
     "VeskFile.esl", &TPayloads::VeskFileSSE, nullptr, 489830},
    {"SSEVR", "Skyrim VR", baSSE, false, "Skyrim VR", "Skyrim.esm", "Skyrim VR/Skyrim.ini",
     "Skyrim VR", "VeskOutput/Skyrim VR", "VeskOutput/Skyrim VR/VeskFile.bsa", "", "VeskFile.esm",
     &TPayloads::VeskFileSSEVR, nullptr, 611670},
    {"FO4", "Fallout 4", baFO4, true, "Fallout4", "Fallout4.esm", "Fallout4/Fallout4.ini",
     "Fallout4", "VeskOutput/Fallout 4", "VeskOutput/Fallout 4/VeskFile - Main.ba2",
     "VeskOutput/Fallout 4/VeskFile - Textures.ba2", "VeskFile.esl", &TPayloads::VeskFileFO4,
     &TPayloads::VeskCfgFO4, 377160},
    {"FO4VR", "Fallout 4 VR", baFO4, true, "Fallout4VR", "Fallout4.esm", "Fallout4VR/Fallout4.ini",
     "Fallout4VR", "VeskOutput/Fallout 4 VR", "VeskOutput/Fallout 4 VR/VeskFile - Main.ba2",
     "VeskOutput/Fallout 4 VR/VeskFile - Textures.ba2", "VeskFile.esm", &TPayloads::VeskFileFO4VR,
     &TPayloads::VeskCfgFO4VR, 611660},
    {"FO76", "Fallout 76", baFO4, true, "Fallout 76", "SeventySix.esm", "Fallout 76/Fallout76.ini",
     "Fallout76", "VeskOutput/Fallout 76", "VeskOutput/Fallout 76/VeskFile - Main.ba2",
     "VeskOutput/Fallout 76/VeskFile - Textures.ba2", "VeskFile.esm", &TPayloads::VeskFileFO76,
     &TPayloads::VeskCfgFO76, 1151340},
};

// Every game installed in its own folder; Fallout 76 registered only through its uninstall entry
// (with a publisher key beside it that points elsewhere and must be ignored).
TEST_F(GameTableTest, RowsDeriveTheirInstallationsAndOutputs) {
  for (const TExpectedRow& row : kRows) {
    // The folder carries the short name, which no key or master file uses, so a correct root can
    // only have come from the registry.
    const std::string root = InstallGame(row.ShortName, row.MasterFile);
    if (row.ShortName == "FO76") {
      Prefix().AddKey(std::string(test::kRedirectedUninstallKey) + row.RegKey,
                      {StringValue("Path", root)});
      // The decoy folder holds the master file too. Following this key would still give a valid
      // game, and only the path comparisons would reveal it.
      Prefix().AddKey(std::string(test::kRedirectedPublisherKey) + row.RegKey,
                      {StringValue("Installed Path", InstallGame("Decoy", row.MasterFile))});
    } else {
      Prefix().AddKey(std::string(test::kRedirectedPublisherKey) + row.RegKey,
                      {StringValue("Installed Path", root)});
    }
  }
  const TGameList games = BuildGameTable(Environment(), fPayloads);
  // Has to stop the test on failure, since the loop below reads up to games[6].
  ASSERT_EQ(games.size(), 7u);
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const TExpectedRow& row = kRows[i];
    // Skips the placeholder: kRows[0], TES5, belongs to games[1].
    const TVeskGame& game = *games[i + 1];
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(game.ShortName, row.ShortName);
    EXPECT_EQ(game.Name, row.Name);
    EXPECT_EQ(game.BSAType, row.BSAType);
    EXPECT_EQ(game.isBA2, row.isBA2);
    EXPECT_EQ(game.RegKeyName, row.RegKey + "\\");
    EXPECT_EQ(game.RootFolderPath, DriveC("Games/" + row.ShortName));
    EXPECT_EQ(game.DataFolderPath, DriveC("Games/" + row.ShortName + "/Data"));
    EXPECT_EQ(game.DataFilePath, DriveC("Games/" + row.ShortName + "/Data/" + row.MasterFile));
    EXPECT_TRUE(game.isValidPath);
    EXPECT_EQ(game.ConfigPath, Documents() + "/My Games/" + row.IniFile);
    EXPECT_EQ(game.AppDataPath, LocalAppData() + "/" + row.PerUserFolder);
    EXPECT_EQ(game.OutputDataPath, row.OutputFolder);
    EXPECT_EQ(game.BSAMainPath, row.MainArchive);
    EXPECT_EQ(game.BSATexturePath, row.TextureArchive);
    EXPECT_EQ(game.PluginName, row.PluginName);
    EXPECT_EQ(game.PluginFile, &(fPayloads.*row.PluginFile));
    // Applying a null member pointer is undefined, hence the test before it is used.
    EXPECT_EQ(game.ConfigFile, row.ConfigFile ? &(fPayloads.*row.ConfigFile) : nullptr);
    EXPECT_EQ(game.SteamAppId, row.SteamAppId);
    EXPECT_EQ(game.SelectButton, row.ShortName + "PathSelectButton");
    EXPECT_EQ(game.SelectBox, "Setting" + row.ShortName + "Path");
    // The light flag belongs exactly to the stubs deployed as .esl.
    const bool light = (test::ReadU32(game.PluginFile->Data(), 8) & 0x200) != 0;
    // Checked in both directions: the bit 0x200 in the word at byte 8 must be set for SSE and FO4,
    // the two .esl rows, and clear for the four .esm rows.
    EXPECT_EQ(light, row.PluginName.ends_with(".esl"));
    EXPECT_EQ(game.DetectionError, "");
  }
}

TEST_F(GameTableTest, PlaceholderRowIsCreatedButNotInitialized) {
  InstallGame("Skyrim", "Skyrim.esm");
  const TGameList games = BuildGameTable(Environment(), fPayloads);
  const TVeskGame& placeholder = *games[0];
  EXPECT_EQ(placeholder.ShortName, "GRID");
  EXPECT_EQ(placeholder.Name, "Gridiron!");
  EXPECT_EQ(placeholder.BSAType, baTES3);
  EXPECT_FALSE(placeholder.isBA2);
  // Initialize() would have added a backslash here and .esm to the name below; the bare names show
  // that it did not run.
  EXPECT_EQ(placeholder.RegKeyName, "Gridiron!");
  EXPECT_EQ(placeholder.DataFileName, "Gridiron!");
  EXPECT_EQ(placeholder.ConfigPath, Documents() + "/My Games");
  EXPECT_EQ(placeholder.DataFolderPath, "");
  EXPECT_FALSE(placeholder.isValidPath);
  EXPECT_EQ(placeholder.PluginName + placeholder.SelectButton + placeholder.SelectBox, "");
  EXPECT_EQ(placeholder.PluginFile, nullptr);
  EXPECT_EQ(placeholder.SteamAppId, 0u);
  EXPECT_EQ(placeholder.ConfigFile, nullptr);
  // Filled in even so: the output path needs only the display name, no detected installation.
  EXPECT_EQ(placeholder.BSAMainPath, "VeskOutput/Gridiron!/VeskFile.bsa");
}

TEST_F(GameTableTest, UndetectedGamesStayInTheTableAsNotValid) {
  // Binary data where text is expected: this must mark the Skyrim row alone and not keep the rest
  // of the table from being built.
  Prefix().AddKey(std::string(test::kRedirectedPublisherKey) + "Skyrim",
                  {"\"Installed Path\"=hex:01,02"});
  const TGameList games = BuildGameTable(Environment(), fPayloads);
  for (std::size_t i = 1; i < games.size(); ++i) {
    EXPECT_FALSE(games[i]->isValidPath) << games[i]->Name;
    EXPECT_EQ(games[i]->RootFolderPath, "") << games[i]->Name;
  }
  EXPECT_NE(games[1]->DetectionError.find("REG_BINARY"), std::string::npos);
  // A missing key is no error. SSE is simply not found, while TES5 above has a key with a value
  // that cannot be used.
  EXPECT_EQ(games[2]->DetectionError, "");
}

}  // namespace
}  // namespace vesk::games
