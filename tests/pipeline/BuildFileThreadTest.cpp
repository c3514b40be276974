/*
 * Checks the scan that walks a game's data folder and sorts the files to pack into lists. A test
 * writes files, runs Scan and then looks in two places: the shared state for the lists and the
 * sound flag, and the port for log lines, progress and effects. Tests that scan more than once
 * clear the port in between, so that each check sees only its own scan's messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pipeline/BannedFileNames.h"
#include "tests/pipeline/PipelineTestSupport.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// Directory order is not defined, so lists are sorted before they are compared.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

class BuildFileThreadTest : public PackingTest {
 protected:
  // The data path already ends in a separator, so the relative part can be appended directly.
  std::string Full(const games::TVeskGame& game, std::string_view relative) {
    return game.GetDataPath(true) + NativePath(relative);
  }
};

TEST_F(BuildFileThreadTest, SortsKeptFilesAndAppliesTheFilter) {
  // One game with BA2 archives and one with BSA archives, because only the first keeps textures in
  // a list of their own.
  for (const char* shortName : {"FO4", "SSE"}) {
    SCOPED_TRACE(shortName);
    games::TVeskGame& game = Game(shortName);
    for (const char* file : {"root.txt", "direct.wav", "textures/Armor/a.DDS", "meshes/a.nif",
                             "meshes/deep/er/b.nif", "Scripts/source/x.psc", "Scripts/x.pex",
                             "notes.dbx/readme.txt", "sound/fx/a.WAV", "meshes/old.bsa.bak"})
      WriteData(game, file, ToBytes("x"));
    // A leftover entry, which the scan must replace rather than add to.
    state.archiveList = {"stale"};
    // The first entry drops "Scripts/source/x.psc" despite the different case and separators. The
    // second matches inside a folder name too, so "notes.dbx/readme.txt" goes as well. "root.txt"
    // and "direct.wav" are left out because they lie directly in the data folder, while
    // "meshes/old.bsa.bak" stays: ".bsa" in mid-name does not exclude a file.
    Scan(game, {"Scripts\\Source\\", ".db"});

    const std::vector<std::string> dds = {Full(game, "textures/Armor/a.DDS")};
    std::vector<std::string> main = {Full(game, "meshes/a.nif"), Full(game, "meshes/deep/er/b.nif"),
                                     Full(game, "Scripts/x.pex"), Full(game, "sound/fx/a.WAV"),
                                     Full(game, "meshes/old.bsa.bak")};
    if (!game.isBA2) main.insert(main.end(), dds.begin(), dds.end());
    EXPECT_EQ(Sorted(state.archiveList), Sorted(main));
    EXPECT_EQ(state.textureList, game.isBA2 ? dds : std::vector<std::string>{});
    EXPECT_TRUE(state.hasSounds);
    EXPECT_FALSE(state.isBuildingFileList);
    std::vector<std::string> kept = main;
    if (game.isBA2) kept.push_back(dds.front());
    EXPECT_EQ(Sorted(port.FileListLines()), Sorted(kept));
    const std::vector<int> progress = port.Progress();  // the closing switch clears it again
    // Guards the index below, which would wrap around on a shorter list.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress[progress.size() - 2], 100);
    EXPECT_EQ(port.LogLines(), (std::vector<std::string>{
                                   "Background Loader: Building File List...",
                                   "Background Loader: Done.",
                               }));
    EXPECT_EQ(port.Effects().back(), "busy 1 1");
    port.Clear();
    // The texture list is left as FO4 filled it, and the SSE round expects to find it empty.
    state.archiveList.clear();
  }
}

// Neither sound file is kept: one lies directly in the data folder, the other falls under the
// banned paths. The flag must therefore follow the kept files, not every file the scan meets.
TEST_F(BuildFileThreadTest, SoundOnlyCountsWhenTheFileIsKept) {
  games::TVeskGame& game = Game("SSE");
  WriteData(game, "direct.wav", ToBytes("x"));
  WriteData(game, "sound/skse/a.wav", ToBytes("x"));
  WriteData(game, "meshes/a.nif", ToBytes("x"));
  Scan(game, pipeline::BannedFileNamePaths());
  EXPECT_FALSE(state.hasSounds);
  EXPECT_EQ(state.archiveList, std::vector<std::string>{Full(game, "meshes/a.nif")});
}

TEST_F(BuildFileThreadTest, NothingToPackDisablesCreateArchive) {
  const struct {
    const char* Name;
    std::vector<std::string> Filter;
    bool WriteNested;
  } cases[] = {{"only files directly in the folder", {}, false},
               {"filter entry in the folder's own path", {"GAMES/"}, true}};
  games::TVeskGame& game = Game("TES5");
  WriteData(game, "meshes/a.nif", ToBytes("x"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.WriteNested) fs::remove_all(fs::path(game.DataFolderPath) / "meshes");
    port.Clear();
    Scan(game, c.Filter);
    const std::vector<std::string> effects = port.Effects();
    ASSERT_GE(effects.size(), 2u);
    EXPECT_EQ(effects.back(), "run 0");
    EXPECT_EQ(port.LogLines().back(),
              "Background Loader: Error: No valid files were found in the directory!");
  }
}

TEST_F(BuildFileThreadTest, UnreadableFolderEmptiesBothListsAndSaysWhy) {
  games::TVeskGame& game = Game("FO4");
  // The picked folder takes precedence over the detected one, so this sends the scan to a folder
  // that does not exist.
  game.InputDataPath = Path("missing").string();
  // Both lists and the flag start out filled, as after an earlier scan. Were they to survive the
  // failure, the old files would still count as ready to pack.
  state.archiveList = {"old.nif"};
  state.textureList = {"old.dds"};
  state.hasSounds = true;
  Scan(game);
  EXPECT_TRUE(state.archiveList.empty());
  EXPECT_TRUE(state.textureList.empty());
  EXPECT_FALSE(state.hasSounds);
  const std::vector<std::string> log = port.LogLines();
  // Two lines are expected: the reason the folder could not be read, then the general message that
  // nothing was found.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "Background Loader: Error: Cannot read folder \"" + game.GetDataPath(true) +
                        "\". " + FileNotFoundReason());
  EXPECT_EQ(log[1], "Background Loader: Error: No valid files were found in the directory!");
  EXPECT_EQ(port.Effects().back(), "run 0");
}

TEST_F(BuildFileThreadTest, LinksArePackedAsTheirTargetsAndCyclesEnd) {
#ifdef _WIN32
  GTEST_SKIP() << "MinGW's standard library cannot create symbolic links";
#endif
  games::TVeskGame& game = Game("SSE");
  WriteFileBytes(Path("outside/real.nif"), ToBytes("real"));
  WriteData(game, "meshes/a.nif", ToBytes("x"));
  const fs::path data = game.DataFolderPath;
  fs::create_symlink(Path("outside/real.nif"), data / "meshes/linked.nif");
  // This link leads back to the folder that holds it, so following it blindly would never end.
  fs::create_directory_symlink(data / "meshes", data / "meshes/loop");
  // The target is relative to the link's own folder. From the game's root the scan could enter the
  // data folder again and list everything twice.
  fs::create_directory_symlink("..", data / "up");  // the game's root, which holds this folder
  fs::create_directory_symlink(Path("outside"), data / "shared");
  // A link without a target is passed over and does not stop the scan.
  fs::create_symlink(Path("nowhere"), data / "meshes/dangling.nif");
  Scan(game);
  // Linked files appear under the link's path, not the target's. "real.nif" is listed twice, once
  // for each name that leads to it, whereas "a.nif" appears once although both folder loops reach
  // it again.
  EXPECT_EQ(Sorted(state.archiveList),
            Sorted({Full(game, "meshes/a.nif"), Full(game, "meshes/linked.nif"),
                    Full(game, "shared/real.nif")}));
}

}  // namespace
}  // namespace vesk::test
