/*
 * Checks how Steam libraries and the apps in them are found, against a made-up home folder in the
 * test's own directory. A test first lays out roots, lists and manifests, then constructs
 * TSteamLibraries from the default roots of that home and compares libraries, problems and
 * lookups. The layout has to be complete before the object is constructed. Expected paths are in
 * canonical form, because the libraries are reported with links resolved.
 */
#include "platform/posix/SteamLibraries.h"
#include "tests/platform/SteamFixture.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSkyrimSE = 489830;

class SteamLibrariesTest : public test::TempDirTest {
 protected:
  // fs::canonical throws for a path that does not exist, so call this after the folder has been
  // made.
  fs::path Canonical(std::string_view relative) const { return fs::canonical(Path(relative)); }
  std::vector<fs::path> DefaultRoots() const {
    return TSteamLibraries::DefaultRoots(Path("home").string());
  }
};

// ~/.steam/steam links to ~/.local/share/Steam, and both list the same libraries, one of them
// again through a link: each library counts once, in the order first met.
TEST_F(SteamLibrariesTest, EveryLibraryOnceEvenThroughLinks) {
  const fs::path root = Path("home/.local/share/Steam");
  fs::create_directories(Path("home/.steam"));
  fs::create_directory_symlink(root, Path("home/.steam/steam"));
  fs::create_directories(Path("mnt"));
  // The link dangles at this point. WriteLibraryFolders makes card/steamapps before it comes to
  // mnt/card-link, so by then the link leads to a real folder. With the two list entries swapped,
  // making the folder through the link would fail.
  fs::create_directory_symlink(Path("card"), Path("mnt/card-link"));
  test::WriteLibraryFolders(root, {root, Path("card"), Path("mnt/card-link"), Path("gone")});
  fs::remove_all(Path("gone"));  // a library since removed (an unplugged card)
  const TSteamLibraries steam(DefaultRoots());
  // Four listed paths shrink to two: the root is met through both default roots and its own list,
  // card-link resolves to card, and the deleted folder drops out without being reported as a
  // problem.
  EXPECT_EQ(steam.Libraries(),
            (std::vector<fs::path>{Canonical("home/.local/share/Steam"), Canonical("card")}));
  EXPECT_TRUE(steam.Problems().empty());
}

TEST_F(SteamLibrariesTest, FindsTheAppInTheLibraryHoldingItsManifest) {
  const fs::path root = Path("home/.local/share/Steam");
  test::WriteLibraryFolders(root, {root, Path("card")});
  test::InstallSteamApp(Path("card"), kSkyrimSE, "Skyrim Special Edition");
  // The root comes first in the list but holds no manifest, so the lookup has to go on to the
  // second library.
  const TSteamAppLookup lookup = TSteamLibraries(DefaultRoots()).FindApp(kSkyrimSE);
  ASSERT_TRUE(lookup.App);
  EXPECT_EQ(lookup.App->Library, Canonical("card"));
  EXPECT_EQ(lookup.App->InstallFolder,
            Canonical("card") / "steamapps/common/Skyrim Special Edition");
  // The fixture never creates compatdata, so the prefix is reported as a path whether or not the
  // folder exists.
  EXPECT_EQ(lookup.App->ProtonPrefix, Canonical("card") / "steamapps/compatdata/489830/pfx");
  EXPECT_EQ(lookup.Problem, "");
  // An id without a manifest in either library gives no App.
  EXPECT_FALSE(TSteamLibraries(DefaultRoots()).FindApp(377160).App);
}

TEST_F(SteamLibrariesTest, FlatpakRootIsALibrary) {
  const fs::path root = Path("home/.var/app/com.valvesoftware.Steam/.local/share/Steam");
  // No libraryfolders.vdf is written here, so the root has to count as a library without being
  // listed anywhere.
  fs::create_directories(root / "steamapps");
  test::InstallSteamApp(root, kSkyrimSE, "Skyrim Special Edition");
  const TSteamLibraries steam(DefaultRoots());
  EXPECT_EQ(steam.Libraries(), std::vector<fs::path>{fs::canonical(root)});
  EXPECT_TRUE(steam.FindApp(kSkyrimSE).App);
  // An empty home folder yields no libraries and no exception.
  EXPECT_TRUE(TSteamLibraries(TSteamLibraries::DefaultRoots("")).Libraries().empty());
}

TEST_F(SteamLibrariesTest, MalformedLibraryListIsRefusedWithItsReason) {
  const fs::path root = Path("home/.local/share/Steam");
  test::WriteFileBytes(root / "steamapps/libraryfolders.vdf",
                       test::ToBytes("\"libraryfolders\"\n{\n\t\"1\" { \"path\" \"" +
                                     Path("card").string() + "\" }\n"));
  test::InstallSteamApp(Path("card"), kSkyrimSE, "Skyrim Special Edition");
  const TSteamLibraries steam(DefaultRoots());
  // The root stays a library although its list is refused. The entry for card was complete before
  // the error, yet it is not kept, so the app installed there is not found below.
  EXPECT_EQ(steam.Libraries(), std::vector<fs::path>{Canonical("home/.local/share/Steam")});
  ASSERT_EQ(steam.Problems().size(), 1u);
  EXPECT_NE(steam.Problems()[0].find("libraryfolders.vdf\", line 4: a block is not closed"),
            std::string::npos)
      << steam.Problems()[0];
  EXPECT_FALSE(steam.FindApp(kSkyrimSE).App);
}

TEST_F(SteamLibrariesTest, ManifestsThatCannotBeUsedAreRefusedWithTheirReason) {
  const fs::path library = Path("home/.local/share/Steam");
  // Pairs of manifest text and a part of the expected reason. The first three are broken in syntax
  // or lack a needed name; the last is well formed, but its installdir would lead out of
  // steamapps/common.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\"AppState\"\n{\n\t\"installdir\" \"Skyrim\"\n", "line 4: a block is not closed"},
      {"\"AppState\" { \"appid\" \"489830\" }", "names no \"installdir\""},
      {"\"Other\" { \"installdir\" \"Skyrim\" }", "has no \"AppState\" block"},
      {"\"AppState\" { \"installdir\" \"../../..\" }", "not a folder name: \"../../..\""},
  };
  for (const auto& [text, reason] : cases) {
    // Each round overwrites the same manifest and builds a new TSteamLibraries, so no result can
    // come from the case before.
    test::WriteFileBytes(library / "steamapps/appmanifest_489830.acf", test::ToBytes(text));
    const TSteamAppLookup lookup = TSteamLibraries(DefaultRoots()).FindApp(kSkyrimSE);
    EXPECT_FALSE(lookup.App) << text;
    EXPECT_NE(lookup.Problem.find("appmanifest_489830.acf"), std::string::npos) << lookup.Problem;
    EXPECT_NE(lookup.Problem.find(reason), std::string::npos) << lookup.Problem;
  }
}

}  // namespace
}  // namespace vesk::platform
