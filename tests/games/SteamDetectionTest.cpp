/*
 * Checks how games are found through Steam libraries, Proton prefixes and plain Wine prefixes. A
 * test first lays out a home folder, Steam's files and the prefixes on disk; Build() then creates
 * a locator for a given TPosixEnvironment, puts it into the fixture's environment and returns a
 * new table. The paths, DetectedIn, WinePrefix and DetectionError of the Skyrim Special Edition
 * row show which place won. A table keeps what was found when it was built, so a change on disk
 * needs another Build().
 */
#include <sstream>

#include "cli/GameCommands.h"
#include "games/GameTable.h"
#include "games/posix/WineGameLocator.h"
#include "tests/games/GameFixture.h"
#include "tests/platform/SteamFixture.h"

namespace vesk::games {
namespace {

namespace fs = std::filesystem;

using test::StringValue;

constexpr std::uint32_t kSkyrimSE = 489830;
// Index in the built table, where row 0 is the placeholder and row 1 is TES5.
constexpr std::size_t kSkyrimSERow = 2;
constexpr std::string_view kShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A home folder of the test's own with Steam in ~/.local/share/Steam; the game table is built with
// the locator a real start-up uses, the test's prefix serving the games found nowhere.
class SteamDetectionTest : public test::GameTest {
 protected:
  // Filled by hand instead of read from the process, so the home folder and Wine settings of the
  // machine running the test have no influence. WinePrefix is left unset; a test that needs it
  // sets it on its copy.
  platform::TPosixEnvironment Posix() const {
    platform::TPosixEnvironment environment;
    environment.Home = Path("home").string();
    environment.User = "alice";
    return environment;
  }
  fs::path SteamRoot() const { return Path("home/.local/share/Steam"); }
  fs::path Library(std::string_view name) const {
    // The folder must exist before canonical() is called, which throws for a missing path. The
    // resolved form is needed because DetectedIn is compared as text, and a temporary folder may
    // lie behind a symbolic link.
    fs::create_directories(Path(name));
    return fs::canonical(Path(name));
  }

  TGameList Build(const platform::TPosixEnvironment& posix) {
    // One locator for each call, kept until the fixture ends, so a test can hold two tables at
    // once.
    fLocators.push_back(std::make_unique<TWineGameLocator>(
        posix, platform::TSteamLibraries::DefaultRoots(posix.Home)));
    // Supplies the registry and user folders of the fixture's prefix, which is why a game found
    // nowhere still gets a per-user folder below LocalAppData().
    TGameEnvironment environment = Environment();
    environment.Locator = fLocators.back().get();
    return BuildGameTable(environment, fPayloads);
  }

  // Skyrim Special Edition in the second library of Steam's list, with its Proton prefix (as
  // Proton leaves it once the game has run: steamuser's folders in user.reg).
  test::TWinePrefix InstallSkyrimSE(const fs::path& library) {
    return InstallSkyrimSE(library, SteamRoot());
  }
  // Takes the Steam folder as a parameter for tests that use another home than SteamRoot(). The
  // Steam folder is itself the first library in the list, and the game goes into the second, so
  // detection has to read the list to find it.
  test::TWinePrefix InstallSkyrimSE(const fs::path& library, const fs::path& steamRoot) {
    test::WriteLibraryFolders(steamRoot, {steamRoot, library});
    test::InstallSteamApp(library, kSkyrimSE, "Skyrim Special Edition", "Data/Skyrim.esm");
    test::TWinePrefix prefix(test::ProtonPrefixPath(library, kSkyrimSE));
    fs::create_directories(prefix.DriveC() / "users/steamuser/Documents");
    // These values decide the game's document and settings folders. Both are Windows paths, so
    // they have to be translated through this prefix's drive C and not the fixture's.
    prefix.AddUserKey(kShellFolders,
                      {StringValue("Personal", "C:\\users\\steamuser\\Documents"),
                       StringValue("Local AppData", "C:\\users\\steamuser\\AppData\\Local")});
    return prefix;
  }

  const payloads::TPayloads fPayloads;

 private:
  std::vector<std::unique_ptr<TWineGameLocator>> fLocators;  // games keep pointers into them
};

TEST_F(SteamDetectionTest, ProtonGameIsFoundWithItsOwnPrefixFolders) {
  const fs::path card = Library("card");
  const test::TWinePrefix prefix = InstallSkyrimSE(card);
  const TGameList games = Build(Posix());

  const TVeskGame& game = *games[kSkyrimSERow];
  // The registry plays no part here: no install key is written, and the root comes from the
  // library's own layout.
  const std::string install = (card / "steamapps/common/Skyrim Special Edition").string();
  const std::string steamuser = prefix.DriveC().string() + "/users/steamuser";
  EXPECT_EQ(game.SteamAppId, kSkyrimSE);
  EXPECT_TRUE(game.isValidPath);
  EXPECT_EQ(game.RootFolderPath, install);
  EXPECT_EQ(game.DataFilePath, install + "/Data/Skyrim.esm");
  EXPECT_EQ(game.ConfigPath, steamuser + "/Documents/My Games/Skyrim Special Edition/Skyrim.ini");
  // plugins.txt of a packing run goes here, where the game reads it.
  EXPECT_EQ(game.AppDataPath, steamuser + "/AppData/Local/Skyrim Special Edition");
  EXPECT_EQ(game.DetectedIn, "Steam library " + card.string() + ", Proton prefix " +
                                 test::ProtonPrefixPath(card, kSkyrimSE).string());
  EXPECT_EQ(game.DetectionError, "");
  // Windows programs for the game (the texture packer) run in the game's own prefix.
  EXPECT_EQ(game.WinePrefix, test::ProtonPrefixPath(card, kSkyrimSE).string());

  // Skyrim is installed nowhere, so its row shows the fallback: DetectedIn lists the places
  // searched, WinePrefix stays empty and the per-user folder is the fixture's. The .wine folder is
  // listed although this test never creates it.
  const TVeskGame& skyrim = *games[1];
  EXPECT_EQ(skyrim.WinePrefix, "");
  EXPECT_FALSE(skyrim.isValidPath);
  EXPECT_EQ(skyrim.DetectedIn, "not found; looked in Steam libraries " +
                                   fs::canonical(SteamRoot()).string() + ", " + card.string() +
                                   "; Wine prefix " + Path("home/.wine").string());
  EXPECT_EQ(skyrim.AppDataPath, LocalAppData() + "/Skyrim");
}

// Proton writes the install key only once the game has run; a key that leads nowhere the game is
// leaves the Steam install folder in charge.
TEST_F(SteamDetectionTest, GameListShowsWhereEachGameWasFound) {
  const fs::path card = Library("card");
  InstallSkyrimSE(card);
  std::ostringstream out;
  cli::WriteGameList(out, Build(Posix()));
  const std::string text = out.str();
  // Each fragment starts at a game's heading, so the Detection line must follow it directly, and
  // for the game found the Root line must come next.
  for (const std::string& expected : std::vector<std::string>{
           "[1] TES5 - Skyrim: not found\n    Detection:       not found; looked in Steam "
           "libraries ",
           "[2] SSE - Skyrim Special Edition: valid\n    Detection:       Steam library " +
               card.string() + ", Proton prefix " +
               test::ProtonPrefixPath(card, kSkyrimSE).string() + "\n    Root:            " +
               card.string() + "/steamapps/common/Skyrim Special Edition\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << "missing:\n"
                                                      << expected << "\nin:\n"
                                                      << text;
}

TEST_F(SteamDetectionTest, PrefixInstallKeyLeadsWhenItFindsTheGame) {
  struct Case {
    std::string Key;   // empty: no install key
    std::string Root;  // expected; "" for the Steam install folder
  };
  // No key, a key to a folder with the game, and a key to a folder without it. Only the second
  // moves the root, to Moved on the prefix's drive C; the other two keep the Steam install folder.
  const std::vector<Case> cases = {{"", ""}, {"C:\\Moved", "Moved"}, {"C:\\Nowhere", ""}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // A library and Proton prefix for each case, so that the key of one case cannot serve the
    // next.
    const fs::path card = Library("card" + std::to_string(i));
    test::TWinePrefix prefix = InstallSkyrimSE(card);
    // Present in every case, so the first and third also show that a copy lying in the prefix is
    // not picked up unless the key names it.
    test::WriteFileBytes(prefix.DriveC() / "Moved/Data/Skyrim.esm", test::ToBytes("TES4"));
    if (!c.Key.empty())
      prefix.AddKey("Software\\Wow6432Node\\Bethesda Softworks\\Skyrim Special Edition",
                    {StringValue("Installed Path", c.Key)});
    const TGameList games = Build(Posix());
    const TVeskGame& game = *games[kSkyrimSERow];
    EXPECT_TRUE(game.isValidPath) << c.Key;
    EXPECT_EQ(game.RootFolderPath, c.Root.empty()
                                       ? (card / "steamapps/common/Skyrim Special Edition").string()
                                       : (prefix.DriveC() / c.Root).string())
        << c.Key;
  }
}

TEST_F(SteamDetectionTest, WinePrefixVariableComesFirstWhenItHoldsTheGame) {
  const fs::path card = Library("card");
  InstallSkyrimSE(card);
  // Replaces the fixture's prefix, so InstallGame(), Prefix() and DriveC() now work on the folder
  // that WinePrefix names below.
  NewPrefix("wine");
  // The game files are there before the first Build(); only the key is held back, so the key alone
  // makes the difference between the two tables.
  const std::string root = InstallGame("SSE", "Skyrim.esm");
  platform::TPosixEnvironment posix = Posix();
  posix.WinePrefix = Path("wine").string();

  const TGameList without = Build(posix);  // the key is not there yet: passed over
  EXPECT_EQ(without[kSkyrimSERow]->RootFolderPath,
            (card / "steamapps/common/Skyrim Special Edition").string());

  Prefix().AddKey(std::string(test::kRedirectedPublisherKey) + "Skyrim Special Edition",
                  {StringValue("Installed Path", root)});
  // The second table needs a new Build(), which opens the registry again and so sees the key just
  // added. The game in Steam is still installed, so this root shows precedence and not a lack of
  // choice.
  const TGameList with = Build(posix);
  const TVeskGame& game = *with[kSkyrimSERow];
  EXPECT_TRUE(game.isValidPath);
  EXPECT_EQ(game.RootFolderPath, DriveC("Games/SSE"));
  EXPECT_EQ(game.DetectedIn, "Wine prefix " + Path("wine").string() + " ($WINEPREFIX)");
}

TEST_F(SteamDetectionTest, DotWineServesWithoutSteam) {
  NewPrefix("home/.wine");
  // Matches the User set in Posix(). No shell folder values are written here, so the expected
  // per-user folder follows from this user's folder in the prefix.
  fs::create_directories(Prefix().DriveC() / "users/alice");
  Prefix().AddKey(std::string(test::kRedirectedPublisherKey) + "Skyrim Special Edition",
                  {StringValue("Installed Path", InstallGame("SSE", "Skyrim.esm"))});
  const TGameList games = Build(Posix());
  const TVeskGame& game = *games[kSkyrimSERow];
  EXPECT_TRUE(game.isValidPath);
  // Without "($WINEPREFIX)" at the end, which marks a prefix taken from the variable.
  EXPECT_EQ(game.DetectedIn, "Wine prefix " + Path("home/.wine").string());
  EXPECT_EQ(game.WinePrefix, Path("home/.wine").string());
  EXPECT_EQ(game.AppDataPath, DriveC("users/alice/AppData/Local/Skyrim Special Edition"));
}

// A refused Steam file leaves the game undetected, with the reason where the user looks.
TEST_F(SteamDetectionTest, MalformedSteamFilesLeaveTheGameUndetectedWithTheReason) {
  struct Case {
    bool List;  // the library list, else the game's manifest
    std::string Text;
    std::string Reason;
  };
  const std::vector<Case> cases = {
      {false, "\"AppState\"\n{\n}}", "appmanifest_489830.acf\", line 3: \"}\" without a block"},
      {true, "\"libraryfolders", "libraryfolders.vdf\", line 1: a quoted text is not closed"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    platform::TPosixEnvironment posix = Posix();
    // Each case has its own home, so the Steam folder is worked out from it and passed on; the
    // shorter overload would write below SteamRoot().
    posix.Home = Path("home" + std::to_string(i)).string();
    const fs::path root = fs::path(posix.Home) / ".local/share/Steam";
    const fs::path card = Library("card" + std::to_string(i));
    InstallSkyrimSE(card, root);
    // Has to follow InstallSkyrimSE(), which sets up a complete installation; only one file is
    // then replaced, so the failure can come from nothing else.
    test::WriteFileBytes(
        c.List ? root / "steamapps/libraryfolders.vdf" : card / "steamapps/appmanifest_489830.acf",
        test::ToBytes(c.Text));
    const TGameList games = Build(posix);
    const TVeskGame& game = *games[kSkyrimSERow];
    EXPECT_FALSE(game.isValidPath) << c.Reason;
    EXPECT_TRUE(game.DetectedIn.starts_with("not found; looked in")) << game.DetectedIn;
    // The reason has to name the file and the line, because DetectedIn only says where the search
    // went.
    EXPECT_NE(game.DetectionError.find(c.Reason), std::string::npos) << game.DetectionError;
  }
}

}  // namespace
}  // namespace vesk::games
