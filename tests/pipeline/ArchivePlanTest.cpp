// Planning which archive each file goes to: folders whole and in the order they first appear,
// a folder past the limit cut by file, a file past it refused; and the sets a run writes for
// gigabytes of sparse files, measured from the disk without reading them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "pipeline/ArchivePlan.h"
#include "pipeline/ArchiveSets.h"
#include "tests/pipeline/PipelineTestSupport.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using pipeline::TPlanEntry;

struct TPlanCase {
  const char* Name;
  std::vector<TPlanEntry> Entries;
  std::vector<std::uint32_t> Expected;
};

// A general BA2 uncompressed: 24 bytes of header and about 50 of tables per file, so sizes in
// thousands against a limit of 10'000 leave the tables' share visible but small.
TEST(ArchivePlanTest, FoldersStayTogetherInListOrder) {
  const TStoredSizeBound bound(baFO4, false);
  const std::vector<TPlanCase> cases = {
      {"nothing", {}, {}},
      {"all in one", {{"a\\1", 1000}, {"b\\1", 1000}, {"c\\1", 1000}}, {0, 0, 0}},
      {"the next folder opens an archive",
       {{"a\\1", 4000}, {"a\\2", 4000}, {"b\\1", 4000}},
       {0, 0, 1}},
      {"a folder interrupted by its subfolder stays whole",
       {{"a\\1", 3000}, {"a\\sub\\1", 3000}, {"a\\2", 3000}, {"b\\1", 3000}},
       {0, 0, 0, 1}},
      {"folders compare without case", {{"A\\1", 4000}, {"x\\1", 4000}, {"a\\2", 4000}}, {0, 1, 0}},
      {"a folder past the limit is cut by file, the next folder fills up",
       {{"s\\1", 4000}, {"s\\2", 4000}, {"s\\3", 4000}, {"s\\4", 4000}, {"t\\1", 1000}},
       {0, 0, 1, 1, 1}},
      {"a large folder starts in an archive of its own",
       {{"a\\1", 2000}, {"s\\1", 4000}, {"s\\2", 4000}, {"s\\3", 4000}},
       {0, 1, 1, 2}},
      {"a file exactly at the limit", {{"a\\1", 1000}, {"b\\1", 10'000 - 24 - 38 - 3}}, {0, 1}},
  };
  for (const TPlanCase& c : cases)
    EXPECT_EQ(pipeline::PlanArchives(c.Entries, bound, 10'000), c.Expected) << c.Name;
}

TEST(ArchivePlanTest, AFileTooLargeForAnyArchiveIsNamed) {
  const std::vector<TPlanEntry> entries = {{"a\\1", 10}, {"meshes\\big.nif", 10'000}};
  try {
    pipeline::PlanArchives(entries, TStoredSizeBound(baFO4, false), 10'000);
    FAIL() << "accepted";
  } catch (const pipeline::EArchivePlanError& e) {
    EXPECT_EQ(std::string(e.what()),
              "meshes\\big.nif is too large for one archive: it may take 10076 bytes, the limit "
              "is 10000");
  }
}

// A BSA holds a folder's records in every archive that holds one of its files.
TEST(ArchivePlanTest, EveryPartOfACutFolderCountsItsRecords) {
  const TStoredSizeBound bound(baSSE, false);
  const std::string name = "f\\x";
  const std::uint64_t file = bound.File(name, 1000);
  const std::uint64_t limit = bound.Archive() + bound.Folder("f") + 2 * file;
  const std::vector<TPlanEntry> entries = {{name, 1000}, {name, 1000}, {name, 1000}};
  EXPECT_EQ(pipeline::PlanArchives(entries, bound, limit), (std::vector<std::uint32_t>{0, 0, 1}));
  EXPECT_EQ(pipeline::PlanArchives(entries, bound, limit - 1),
            (std::vector<std::uint32_t>{0, 1, 2}));
}

class SparsePlanTest : public PackingTest {
 protected:
  static constexpr std::uint64_t kMiB = 1 << 20;

  // A file that reads as zeros and takes no room on the disk.
  void WriteSparse(games::TVeskGame& game, const std::string& relative, std::uint64_t size) {
    const fs::path path = fs::path(game.DataFolderPath) / relative;
    WriteFileBytes(path, {});
    fs::resize_file(path, size);
  }
};

// About 5 GB: six folders of 510 MiB and one of 2100 MiB, past a BSA's 2 GiB. The large folder is
// cut: two of its files in the first archive, the third with two folders in the second, the last
// four folders in the third.
TEST_F(SparsePlanTest, GigabytesSplitIntoArchivesWithinTheLimit) {
  games::TVeskGame& game = Game("SSE");
  for (int folder = 0; folder < 6; ++folder)
    for (int file = 0; file < 5; ++file)
      WriteSparse(game,
                  "textures/set" + std::to_string(folder) + "/t" + std::to_string(file) + ".dds",
                  102 * kMiB);
  for (int file = 0; file < 3; ++file)
    WriteSparse(game, "meshes/huge/m" + std::to_string(file) + ".nif", 700 * kMiB);
  Scan(game);
  // In name order, whatever order the file system lists: the large folder comes first.
  std::vector<std::string> list = state.archiveList;
  std::sort(list.begin(), list.end());
  ASSERT_EQ(list.size(), 33u);

  const auto sets = pipeline::PlanArchiveSets(game, {}, list, {}, state.scannedFolder, false);
  ASSERT_EQ(sets.size(), 3u);
  const std::vector<std::size_t> counts = {2, 11, 20};
  const std::string root = game.GetDataPath(true);
  const TStoredSizeBound bound(baSSE, false);
  std::map<std::string, std::set<std::size_t>> setsOfFolder;
  std::multiset<std::string> packed;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    EXPECT_EQ(sets[i].MainFiles.size(), counts[i]) << i;
    EXPECT_EQ(sets[i].MainName, i == 0 ? "VeskFile.bsa" : "VeskFile" + std::to_string(i) + ".bsa");
    EXPECT_EQ(sets[i].PluginName,
              i == 0 ? "VeskFile.esl" : "VeskFile" + std::to_string(i) + ".esl");
    std::uint64_t size = bound.Archive();
    std::set<std::string> folders;
    for (const std::string& file : sets[i].MainFiles) {
      const std::string relative = file.substr(root.size());
      const std::string folder = fs::path(relative).parent_path().string();
      if (folders.insert(folder).second) size += bound.Folder(folder);
      size += bound.File(relative, fs::file_size(file));
      setsOfFolder[folder].insert(i);
      packed.insert(file);
    }
    EXPECT_LE(size, std::uint64_t{2048} * kMiB) << i;
  }
  EXPECT_EQ(packed, std::multiset<std::string>(list.begin(), list.end()));
  for (const auto& [folder, in] : setsOfFolder)
    EXPECT_EQ(in.size(), folder == NativePath("meshes/huge") ? 2u : 1u) << folder;

  // Splitting off, or a BA2 game without a limit of the user's: one archive, the list as it is.
  const auto whole = pipeline::PlanArchiveSets(game, {.SplitArchives = false}, list, {},
                                               state.scannedFolder, false);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].MainFiles, list);
}

TEST_F(SparsePlanTest, Fallout4IsSplitOnlyAtTheUsersLimit) {
  games::TVeskGame& game = Game("FO4");
  for (int file = 0; file < 3; ++file)
    WriteSparse(game, "meshes/m" + std::to_string(file) + ".nif", 1000 * kMiB);
  Scan(game);
  EXPECT_EQ(
      pipeline::PlanArchiveSets(game, {}, state.archiveList, {}, state.scannedFolder, false).size(),
      1u);
  const auto sets = pipeline::PlanArchiveSets(game, {.SplitLimit = 1500 * kMiB}, state.archiveList,
                                              {}, state.scannedFolder, false);
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[2].MainName, "VeskFile2 - Main.ba2");
  EXPECT_EQ(sets[2].TextureName, "VeskFile2 - Textures.ba2");
  EXPECT_EQ(sets[2].PluginName, "VeskFile2.esl");
}

// Refused before the output folder is touched: the last run's results stay.
TEST_F(SparsePlanTest, AFileLargerThanTheLimitStopsTheRunBeforeAnythingIsWritten) {
  games::TVeskGame& game = Game("SSE");
  WriteData(game, "meshes/small.nif", MakeBytes(100, 1));
  Scan(game);
  Pack(game, {});
  const auto before = FilesBelow(Path("VeskOutput"));
  WriteSparse(game, "meshes/big/huge.nif", 2049 * kMiB);
  Scan(game);
  port.Clear();
  Pack(game, {});
  EXPECT_EQ(FilesBelow(Path("VeskOutput")), before);
  const auto log = port.LogLines();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(),
            "Background Loader: Error: meshes\\big\\huge.nif is too large for one archive: it may "
            "take 2148532341 bytes, the limit is 2147483648");
}

}  // namespace
}  // namespace vesk::test
