/*
 * Checks how a TBethesdaGame derives its root, data, settings and per-user paths from a registry
 * and two user folders. The tests that look for a game first write keys and files into the
 * fixture's Wine prefix, then pass Environment() to a record and compare its public fields with
 * paths built from DriveC(), Documents() and LocalAppData(). A record constructed with true has
 * its paths at once; with false the test calls Initialize() itself, after it has read or renamed
 * the fields.
 */
#include "games/BethesdaGame.h"
#include "tests/games/GameFixture.h"

namespace vesk::games {
namespace {

using test::kPublisherKey;
using test::kRedirectedPublisherKey;
using test::StringValue;

class BethesdaGameTest : public test::GameTest {};

// Each case: keys of a fresh prefix, and where a record named Skyrim then finds its data folder.
TEST_F(BethesdaGameTest, FindsTheInstallationThroughTheRegistry) {
  struct Key {
    // Ends in a backslash, because the loop appends Skyrim to it directly.
    std::string_view Parent;
    // Whole lines of name and data, so a case can also hold data that is not text.
    std::vector<std::string> Values;
  };
  struct Case {
    std::string Name;
    std::vector<Key> Keys;
    std::string Root;       // below drive_c; empty: not found
    std::string ErrorPart;  // expected in DetectionError; empty: no error
  };
  // The name half of a value line, for the two cases that spell out their own data: a dword, and a
  // string with an escaped NUL at its end.
  const std::string path = "\"Installed Path\"=";
  // The first publisher key that exists decides, WOW6432Node before the plain one; if its value is
  // absent or not text, the lookup ends there.
  const std::vector<Case> cases = {
      {"only below WOW6432Node",
       {{kRedirectedPublisherKey, {StringValue("Installed Path", "C:\\Games\\Wow")}}},
       "Games/Wow",
       ""},
      {"only the plain key",
       {{kPublisherKey, {StringValue("Installed Path", "C:\\Games\\Plain")}}},
       "Games/Plain",
       ""},
      {"both keys: WOW6432Node wins",
       {{kPublisherKey, {StringValue("Installed Path", "C:\\Games\\Plain")}},
        {kRedirectedPublisherKey, {StringValue("Installed Path", "C:\\Games\\Wow")}}},
       "Games/Wow",
       ""},
      {"quoted value",
       {{kRedirectedPublisherKey, {StringValue("Installed Path", "\"C:\\Games\\Quoted\"")}}},
       "Games/Quoted",
       ""},
      {"value ending in a backslash",
       {{kRedirectedPublisherKey, {StringValue("Installed Path", "C:\\Games\\Slash\\")}}},
       "Games/Slash/",
       ""},
      {"value name in another case",
       {{kRedirectedPublisherKey, {StringValue("INSTALLED PATH", "C:\\Games\\Case")}}},
       "Games/Case",
       ""},
      {"key without the value: the plain key is not tried",
       {{kRedirectedPublisherKey, {StringValue("Version", "1.5")}},
        {kPublisherKey, {StringValue("Installed Path", "C:\\Games\\Plain")}}},
       "",
       ""},
      {"no key", {}, "", ""},
      {"uninstall key of a publisher game",
       {{"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
         {StringValue("Path", "C:\\Games\\Un")}}},
       "",
       ""},
      {"value that is not text",
       {{kRedirectedPublisherKey, {path + "dword:00000001"}},
        {kPublisherKey, {StringValue("Installed Path", "C:\\Games\\Plain")}}},
       "",
       "Registry value \"Installed Path\" of key \\SOFTWARE\\WOW6432Node\\Bethesda "
       "Softworks\\Skyrim\\ is not text but REG_DWORD"},
      {"value holding its terminating NUL",
       {{kRedirectedPublisherKey, {path + "\"C:\\\\Games\\\\Wow\\0\""}}},
       "Games/Wow",
       ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // A new prefix for each case keeps the keys of one case out of the next.
    NewPrefix("case" + std::to_string(i));
    for (const Key& key : c.Keys) Prefix().AddKey(std::string(key.Parent) + "Skyrim", key.Values);
    // All six folders hold a master file in every case. A lookup that followed the wrong key would
    // therefore land on a real installation and show up as a wrong path, and a case that expects
    // nothing cannot pass just because the files are missing.
    for (const char* folder : {"Wow", "Plain", "Quoted", "Slash", "Case", "Un"})
      InstallGame(folder, "Skyrim.esm");

    const TBethesdaGame game("TES5", "Skyrim", true, Environment());
    // Not found: the data folder is "Data", relative to the working folder.
    const bool found = !c.Root.empty();
    std::string_view root = c.Root;
    // Only the data folder needs the root without its slash: Games/Slash/ must give
    // Games/Slash/Data with a single separator, while RootFolderPath is compared with the slash
    // still on.
    if (root.ends_with('/')) root.remove_suffix(1);
    const std::string dataFolder = found ? DriveC(root) + "/Data" : "Data";
    EXPECT_EQ(game.RootFolderPath, found ? DriveC(c.Root) : "") << c.Name;
    EXPECT_EQ(game.DataFolderPath, dataFolder) << c.Name;
    EXPECT_EQ(game.DataFilePath, dataFolder + "/Skyrim.esm") << c.Name;
    EXPECT_EQ(game.isValidPath, found) << c.Name;
    // An empty text is found in any string, so a case without an error needs this exact
    // comparison; the others look for their part within a longer message.
    if (c.ErrorPart.empty())
      EXPECT_EQ(game.DetectionError, "") << c.Name;
    else
      EXPECT_NE(game.DetectionError.find(c.ErrorPart), std::string::npos)
          << c.Name << ": " << game.DetectionError;
  }
}

// Wine, like Windows, ignores the letter case of the registry's path and of the game's own names;
// the disk of a prefix keeps whatever case the installer or the game used.
TEST_F(BethesdaGameTest, FindsTheInstallationWhateverTheLetterCase) {
  test::WriteFileBytes(Prefix().DriveC() / "Games" / "Skyrim" / "data" / "skyrim.esm",
                       test::ToBytes("TES4"));
  std::filesystem::create_directories(std::filesystem::path(Documents()) / "my games" / "skyrim");
  std::filesystem::create_directories(std::filesystem::path(LocalAppData()) / "SKYRIM");
  Prefix().AddKey(std::string(kRedirectedPublisherKey) + "Skyrim",
                  {StringValue("Installed Path", "c:\\games\\skyrim\\")});
  const TBethesdaGame game("TES5", "Skyrim", true, Environment());
  EXPECT_EQ(game.RootFolderPath, DriveC("Games/Skyrim/"));
  EXPECT_EQ(game.DataFolderPath, DriveC("Games/Skyrim/data"));
  EXPECT_EQ(game.DataFilePath, DriveC("Games/Skyrim/data/skyrim.esm"));
  EXPECT_TRUE(game.isValidPath);
  // No INI file exists here, so its name keeps the record's spelling while the folders above it
  // take that of the disk.
  EXPECT_EQ(game.ConfigPath, Documents() + "/my games/skyrim/Skyrim.ini");
  EXPECT_EQ(game.AppDataPath, LocalAppData() + "/SKYRIM");
}

TEST_F(BethesdaGameTest, CreateFillsNamesAndUserFoldersAndInitializeDerivesOnce) {
  TBethesdaGame game("SSE", "Skyrim Special Edition", false, Environment());
  for (const std::string* field : {&game.ConfigFileName, &game.ConfigFolderName, &game.DataFileName,
                                   &game.AppDataName, &game.RegKeyName})
    EXPECT_EQ(*field, "Skyrim Special Edition");
  EXPECT_EQ(game.ShortName, "SSE");
  // Until Initialize() runs, this is only the folder that will hold the game's own settings
  // folder.
  EXPECT_EQ(game.ConfigPath, Documents() + "/My Games");
  EXPECT_EQ(game.AppDataPath, LocalAppData());
  EXPECT_EQ(game.DataFolderName, "Data");
  // The joined text is empty only if all three parts are.
  EXPECT_EQ(game.DataFolderPath + game.DataFilePath + game.RootFolderPath, "");
  EXPECT_FALSE(game.isAlternativeRegPath);
  EXPECT_FALSE(game.isValidPath);

  game.Initialize();
  // Initialize() rewrites fields in place: this one changes from a bare name to a full path, and
  // RegKeyName below gains a backslash.
  EXPECT_EQ(game.ConfigFolderName, Documents() + "/My Games/Skyrim Special Edition");
  EXPECT_EQ(game.ConfigPath,
            Documents() + "/My Games/Skyrim Special Edition/Skyrim Special Edition.ini");
  EXPECT_EQ(game.AppDataPath, LocalAppData() + "/Skyrim Special Edition");
  EXPECT_EQ(game.RegKeyName, "Skyrim Special Edition\\");
  EXPECT_EQ(game.DataFileName, "Skyrim Special Edition.esm");
}

TEST_F(BethesdaGameTest, SetAllNamesRenamesEverythingButTheDisplayName) {
  Prefix().AddKey(std::string(kPublisherKey) + "Fallout4",
                  {StringValue("Installed Path", InstallGame("Fallout 4", "Fallout4.esm"))});
  TBethesdaGame game("FO4", "Fallout 4", false, Environment());
  // Has to come before Initialize(), which builds the key, file and folder names from the fields
  // set here.
  game.SetAllNames("Fallout4");
  game.Initialize();
  EXPECT_EQ(game.Name, "Fallout 4");
  EXPECT_EQ(game.ShortName, "FO4");
  EXPECT_EQ(game.RegKeyName, "Fallout4\\");
  EXPECT_EQ(game.DataFilePath, DriveC("Games/Fallout 4/Data/Fallout4.esm"));
  EXPECT_EQ(game.ConfigPath, Documents() + "/My Games/Fallout4/Fallout4.ini");
  EXPECT_EQ(game.AppDataPath, LocalAppData() + "/Fallout4");
  EXPECT_TRUE(game.isValidPath);
}

}  // namespace
}  // namespace vesk::games
