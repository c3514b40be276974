// Games found through the Win32 registry: the test writes the keys an installer would write,
// below a key of its own that stands in for the local-machine hive.
#include "games/BethesdaGame.h"
#include "games/GameTable.h"
#include "games/VeskGame.h"
#include "platform/Paths.h"
#include "platform/win32/RegistryWin32.h"
#include "platform/win32/WideString.h"
#include "tests/platform/Win32RegistryFixture.h"

namespace vesk::games {
namespace {

using platform::FromFsPath;
using platform::SystemKnownFolders;

// The publisher keys end in a backslash because the tests append the game's key name directly.
constexpr std::string_view kPublisherKey = "SOFTWARE\\Bethesda Softworks\\";
// Windows redirects 32-bit programs that write below SOFTWARE to WOW6432Node, so a 64-bit reader
// has to look there by name.
constexpr std::string_view kRedirectedPublisherKey = "SOFTWARE\\WOW6432Node\\Bethesda Softworks\\";
constexpr std::string_view kRedirectedUninstallKey =
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

class Win32GameDetectionTest : public test::RegistryKeysTest {
 protected:
  void SetUp() override {
    RegistryKeysTest::SetUp();
    // Built only after the base class has finished its own set-up, because it is opened on the key
    // that Base() names.
    fRegistry = std::make_unique<platform::TWin32Registry>(Base());
  }

  // Lends out the registry without giving up ownership, so the result must not be used after the
  // fixture is gone, nor before SetUp, when the pointer is still null.
  TGameEnvironment Environment() const { return {fRegistry.get(), &SystemKnownFolders()}; }

  // Puts the master file into <test folder>\Games\<folder>\Data and returns the game's root.
  std::string InstallGame(std::string_view folder, std::string_view master) {
    const std::filesystem::path root = Dir() / "Games" / platform::ToFsPath(folder);
    test::WriteFileBytes(root / "Data" / platform::ToFsPath(master), test::ToBytes("TES4"));
    return FromFsPath(root);
  }

  std::string Documents() const { return SystemKnownFolders().Documents(); }
  std::string LocalAppData() const { return SystemKnownFolders().LocalAppData(); }

 private:
  std::unique_ptr<platform::TWin32Registry> fRegistry;
};

// Each case: values written below fresh keys, and which installation a record named Skyrim finds.
TEST_F(Win32GameDetectionTest, FindsTheInstallationThroughTheRegistry) {
  struct Value {
    std::string_view Parent;
    std::wstring Data;  // stored with exactly these units; the root's path replaces "*"
    DWORD Type = REG_SZ;
  };
  struct Case {
    std::string Name;
    std::vector<Value> Values;
    std::string Folder;     // the installation found; empty: none
    std::string ErrorPart;  // expected in DetectionError; empty: no error
  };
  // A registry string has a terminator only if the writer counted it in the size. The cases
  // therefore spell out each one, as a string of length one, since a NUL inside a plain literal
  // would cut the text short.
  const std::wstring nul(1, L'\0');
  const std::vector<Case> cases = {
      {"only below WOW6432Node", {{kRedirectedPublisherKey, L"*Wow" + nul}}, "Wow", ""},
      {"only the plain key", {{kPublisherKey, L"*Plain" + nul}}, "Plain", ""},
      {"both keys: WOW6432Node wins",
       {{kPublisherKey, L"*Plain" + nul}, {kRedirectedPublisherKey, L"*Wow" + nul}},
       "Wow",
       ""},
      {"quoted value", {{kRedirectedPublisherKey, L"\"*Quoted\"" + nul}}, "Quoted", ""},
      {"value ending in a backslash", {{kRedirectedPublisherKey, L"*Slash\\" + nul}}, "Slash", ""},
      {"terminator counted twice", {{kRedirectedPublisherKey, L"*Twice" + nul + nul}}, "Twice", ""},
      {"older text after the terminator",
       {{kRedirectedPublisherKey, L"*Wow" + nul + L"C:\\Old" + nul}},
       "Wow",
       ""},
      {"no terminator", {{kRedirectedPublisherKey, L"*Plain"}}, "Plain", ""},
      {"folder outside ASCII",
       {{kRedirectedPublisherKey, L"*Caf\u00e9 \u65e5\u672c" + nul}},
       "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC",
       ""},
      {"uninstall key of a publisher game",
       {{"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\", L"*Plain" + nul}},
       "",
       ""},
      {"value that is not text",
       {{kRedirectedPublisherKey, std::wstring(L"\1\0", 2), REG_DWORD},
        {kPublisherKey, L"*Plain" + nul}},
       "",
       "Registry value \"Installed Path\" of key \\SOFTWARE\\WOW6432Node\\Bethesda "
       "Softworks\\Skyrim\\ is not text but REG_DWORD"},
      {"no key", {}, "", ""},
  };
  // Ends in a backslash, so replacing the star in "*Wow" gives the full path of the Wow folder.
  const std::string games = FromFsPath(Dir() / "Games") + "\\";
  // All installations exist before the first case runs. Picking the wrong key would therefore
  // still give a valid game, and only the comparison of paths shows the mistake.
  for (const char* folder :
       {"Wow", "Plain", "Quoted", "Slash", "Twice", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"})
    InstallGame(folder, "Skyrim.esm");

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // A subtree for each case, such as "case 0\", keeps values written by earlier cases out of
    // sight of later ones.
    const std::string keys = "case " + std::to_string(i) + "\\";
    for (const Value& value : c.Values) {
      std::wstring data = value.Data;
      // The REG_DWORD value has no star and is written as it is.
      if (const auto star = data.find(L'*'); star != std::wstring::npos)
        data.replace(star, 1, platform::Utf8ToWide(games));
      // Written raw, so that a missing or doubled terminator reaches the registry exactly as the
      // case gives it.
      SetRawValue(keys + std::string(value.Parent) + "Skyrim", "Installed Path", value.Type, data);
    }
    // Declared before the game, which is handed a pointer to it, so that it is destroyed after the
    // game.
    const platform::TWin32Registry registry(Base() + "\\" + keys);
    const TBethesdaGame game("TES5", "Skyrim", true, {&registry, &SystemKnownFolders()});

    const bool found = !c.Folder.empty();
    // With nothing found the paths stay relative: "Data" and "Data\Skyrim.esm".
    const std::string dataFolder = found ? games + c.Folder + "\\Data" : "Data";
    EXPECT_EQ(game.DataFolderPath, dataFolder) << c.Name;
    EXPECT_EQ(game.DataFilePath, dataFolder + "\\Skyrim.esm") << c.Name;
    EXPECT_EQ(game.isValidPath, found) << c.Name;
    // Comparing only the start lets a root keep a trailing separator from the registry value. With
    // no folder expected, the prefix is the Games folder itself, so a root anywhere below it fails
    // the check.
    EXPECT_EQ(game.RootFolderPath.starts_with(games + c.Folder), found) << c.Name;
    // In the REG_DWORD case the plain key beside the bad value names a good installation, yet
    // nothing may be found: a value of the wrong type ends the search with an error instead of
    // falling through to the next key. A missing key, by contrast, is no error.
    if (c.ErrorPart.empty())
      EXPECT_EQ(game.DetectionError, "") << c.Name;
    else
      EXPECT_NE(game.DetectionError.find(c.ErrorPart), std::string::npos)
          << c.Name << ": " << game.DetectionError;
  }
}

// Every game installed in its own folder; Fallout 76 registered only through its uninstall entry,
// with a publisher key beside it that points elsewhere and must be ignored.
TEST_F(Win32GameDetectionTest, TheGameTableFindsEveryGame) {
  struct Row {
    std::string ShortName;
    // The game's key name below the publisher key or, for Fallout 76, below the uninstall key.
    std::string RegKey;
    std::string MasterFile;
    std::string IniFile;  // below My Games
    // Below the local application data folder. It is kept apart from RegKey because the two can
    // differ: "Fallout76" here against "Fallout 76" in the registry.
    std::string PerUserFolder;
  };
  const std::vector<Row> rows = {
      {"TES5", "Skyrim", "Skyrim.esm", "Skyrim\\Skyrim.ini", "Skyrim"},
      {"SSE", "Skyrim Special Edition", "Skyrim.esm", "Skyrim Special Edition\\Skyrim.ini",
       "Skyrim Special Edition"},
      {"SSEVR", "Skyrim VR", "Skyrim.esm", "Skyrim VR\\Skyrim.ini", "Skyrim VR"},
      {"FO4", "Fallout4", "Fallout4.esm", "Fallout4\\Fallout4.ini", "Fallout4"},
      {"FO4VR", "Fallout4VR", "Fallout4.esm", "Fallout4VR\\Fallout4.ini", "Fallout4VR"},
      {"FO76", "Fallout 76", "SeventySix.esm", "Fallout 76\\Fallout76.ini", "Fallout76"},
  };
  for (const Row& row : rows) {
    // The folder is named after the short name, which differs from the registry key, so a path put
    // together from the key name instead of the registered value would not match.
    const std::string root = InstallGame(row.ShortName, row.MasterFile);
    if (row.ShortName == "FO76") {
      SetText(std::string(kRedirectedUninstallKey) + row.RegKey, "Path", root);
      // The decoy has a master file too, so reading this key would yield a valid game at the wrong
      // root, which the check of RootFolderPath catches.
      SetText(std::string(kRedirectedPublisherKey) + row.RegKey, "Installed Path",
              InstallGame("Decoy", row.MasterFile));
    } else {
      SetText(std::string(kRedirectedPublisherKey) + row.RegKey, "Installed Path", root);
    }
  }
  const payloads::TPayloads payloads;
  // The table is built after all the keys are written, since detection has to be complete when
  // this call returns: nothing below initializes the games.
  const TGameList games = BuildGameTable(Environment(), payloads);
  // The table has one entry more than the rows, at index 0, which is why the games below are read
  // at i + 1. Stopping here on a wrong size keeps that index within the table.
  ASSERT_EQ(games.size(), rows.size() + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const TVeskGame& game = *games[i + 1];
    SCOPED_TRACE(row.ShortName);
    const std::string root = FromFsPath(Dir() / "Games" / row.ShortName);
    EXPECT_EQ(game.ShortName, row.ShortName);
    EXPECT_EQ(game.RootFolderPath, root);
    EXPECT_EQ(game.DataFilePath, root + "\\Data\\" + row.MasterFile);
    EXPECT_TRUE(game.isValidPath);
    EXPECT_EQ(game.ConfigPath, Documents() + "\\My Games\\" + row.IniFile);
    EXPECT_EQ(game.AppDataPath, LocalAppData() + "\\" + row.PerUserFolder);
    EXPECT_EQ(game.GetDataPath(true), root + "\\Data\\");
    // Unlike the paths above, this one is relative and does not depend on where the game is
    // installed.
    EXPECT_EQ(game.BSAMainPath, "VeskOutput\\" + game.Name + "\\" + game.BSAMainName);
    EXPECT_EQ(game.DetectionError, "");
  }
  // The extra first entry must not pick up any of the installations written above.
  EXPECT_FALSE(games[0]->isValidPath);
}

// Windows takes '/' as a separator too: a root typed or saved with one keeps it, and gets no
// second separator after it.
TEST_F(Win32GameDetectionTest, APathEndingInASlashKeepsItsOwnSeparator) {
  TVeskGame game("SSE", "Skyrim Special Edition", baFO3, false, false, Environment());
  game.RootFolderPath = "C:/Games/Saved SSE/";
  // Mixed separators: only the last character counts, and the backslash after the drive stays as
  // it is. Being non-blank, this value decides the data path without DataFolderPath being set.
  game.InputDataPath = "D:\\Picked/";
  EXPECT_EQ(game.GetRootPath(true), "C:/Games/Saved SSE/");
  EXPECT_EQ(game.GetRootPath(false), "C:/Games/Saved SSE");
  EXPECT_EQ(game.GetDataPath(true), "D:\\Picked/");
  EXPECT_EQ(game.GetDataPath(false), "D:\\Picked");
}

}  // namespace
}  // namespace vesk::games
