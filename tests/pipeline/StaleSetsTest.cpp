// A run that writes fewer split sets than an earlier one takes the earlier run's further sets out
// of plugins.txt and, when it copies, out of the game's data folder, so their archives stop
// overriding the new ones; a user's own plugin of such a name stays, with its set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pipeline/ArchiveSets.h"
#include "pipeline/PluginsTxt.h"
#include "platform/AsciiCase.h"
#include "platform/TextFile.h"
#include "tests/pipeline/PipelineTestSupport.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using pipeline::TArchiveSettings;

constexpr std::uint64_t kMiB = 1 << 20;
const std::string kHeader1 = "# I only generated this file because I had nothing else to do!";
const std::string kHeader2 = "# Please don't get the wrong idea!";

class StaleSetsTest : public PackingTest {
 protected:
  // Three folders too large to share an archive under a limit of 1 MiB: three sets.
  games::TVeskGame& SkyrimWithThreeFolders() {
    games::TVeskGame& game = Game("SSE");
    std::uint32_t seed = 0;
    for (const char* file : {"meshes/a/a.nif", "meshes/b/b.nif", "meshes/c/c.nif"})
      WriteData(game, file, MakeBytes(600'000, ++seed, false));
    return game;
  }
  fs::path Data(const games::TVeskGame& game) const { return game.DataFolderPath; }
  fs::path PluginsTxt(const games::TVeskGame& game) const {
    return fs::path(game.AppDataPath) / "plugins.txt";
  }
  // The files lying directly in the data folder, with their bytes.
  std::map<std::string, Bytes> DataFiles(const games::TVeskGame& game) const {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(Data(game)))
      if (entry.is_regular_file())
        files[entry.path().filename().string()] = ReadFileBytes(entry.path());
    return files;
  }
  Lines LogLinesWith(std::string_view part) const {
    Lines lines;
    for (const std::string& line : port.LogLines())
      if (line.find(part) != std::string::npos) lines.push_back(line);
    return lines;
  }
};

TEST(NumberedSetOfPluginTest, OnlyTheNamesOfNumberedSets) {
  games::TVeskGame game("SSE", "Skyrim Special Edition", baSSE, false, false);
  game.PluginName = "VeskFile.esl";
  const struct {
    const char* Name;
    std::optional<std::size_t> Number;
  } cases[] = {
      {"VeskFile1.esl", 1},    {"VeskFile2.esl", 2},       {"veskfile17.ESL", 17},
      {"VeskFile.esl", {}},    {"VeskFile0.esl", {}},      {"VeskFile02.esl", {}},
      {"VeskFile2.esp", {}},   {"VeskFile2.esm", {}},      {"VeskFile-2.esl", {}},
      {"VeskFile2a.esl", {}},  {"MyVeskFile2.esl", {}},    {"VeskFile2.esl.bak", {}},
      {"VeskFile 2.esl", {}},  {"VeskFile1234567890.esl", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pipeline::NumberedSetOfPlugin(game, c.Name), c.Number) << c.Name;
  // Each set's own plugin name leads back to its number.
  for (std::size_t index = 1; index < 12; ++index)
    EXPECT_EQ(pipeline::NumberedSetOfPlugin(game, pipeline::NamedArchiveSet(game, index).PluginName),
              index);
}

TEST(UpdatePluginLinesTest, StaleLinesAreDroppedAndTheRestKept) {
  const auto isStale = [](std::string_view line) {
    return platform::LowerAscii(line).find("veskfile2") != std::string::npos;
  };
  const struct {
    const char* Name;
    Lines Before;
    std::optional<Lines> After;
    Lines Removed;
  } cases[] = {
      {"a stale line alone changes the file",
       {"# game", "a.esp", "*VeskFile.esl", "*VeskFile2.esl", "b.esp"},
       Lines{kHeader1, kHeader2, "a.esp", "*VeskFile.esl", "b.esp"},
       {"*VeskFile2.esl"}},
      {"active and inactive forms both go, in file order",
       {"VeskFile2.esl", "a.esp", "*VESKFILE2.ESL"},
       Lines{kHeader1, kHeader2, "a.esp", "*VeskFile.esl"},
       {"VeskFile2.esl", "*VESKFILE2.ESL"}},
      {"nothing stale, nothing to register", {"*VeskFile.esl"}, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    const pipeline::TPluginLinesUpdate update =
        pipeline::UpdatePluginLines(c.Before, "SSE", {"VeskFile.esl"}, isStale);
    EXPECT_EQ(update.Lines, c.After) << c.Name;
    EXPECT_EQ(update.Removed, c.Removed) << c.Name;
  }
}

// Three sets copied into the game, then a run of one set: what is left in plugins.txt and in the
// data folder, by what the data folder held and whether the second run copies.
TEST_F(StaleSetsTest, ARunOfOneSetAfterThreeLeavesOneSet) {
  const Bytes usersPlugin = ToBytes("a plugin of the user's own, named like a set");
  const struct {
    const char* Name;
    bool UsersOwnSet2;  // the user put a plugin of other bytes in place of VeskFile2.esl
    bool Copy;
    Lines Left;  // the set plugins plugins.txt keeps, and the data folder too when copying
  } cases[] = {
      {"all sets the tool's own, copied", false, true, {"VeskFile.esl"}},
      {"the user's own VeskFile2.esl, copied", true, true, {"VeskFile.esl", "VeskFile2.esl"}},
      {"not copied", false, false, {"VeskFile.esl"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    games::TVeskGame& game = SkyrimWithThreeFolders();
    fs::remove(PluginsTxt(game));
    ScanAndPack(game, {.AutoCopy = true, .SplitLimit = kMiB});
    ASSERT_EQ(DataFiles(game).size(), 7u) << testing::PrintToString(port.LogLines());
    // The user's own lines and files stay, among them names close to the sets'.
    Lines lines = platform::ReadTextFile(PluginsTxt(game));
    lines.insert(lines.begin() + 2, "*VeskFile1.esp");
    platform::WriteTextFile(PluginsTxt(game), lines, platform::TTextEncoding::teUtf16LE);
    WriteFileBytes(Data(game) / "VeskFile1.esp", ToBytes("the user's"));
    if (c.UsersOwnSet2) WriteFileBytes(Data(game) / "VeskFile2.esl", usersPlugin);
    const std::map<std::string, Bytes> before = DataFiles(game);

    ScanAndPack(game, {.AutoCopy = c.Copy, .SplitArchives = false});

    const platform::TTextFileContents plugins = platform::ReadTextFileContents(PluginsTxt(game));
    EXPECT_EQ(plugins.Encoding, platform::TTextEncoding::teUtf16LE);
    Lines expected = {kHeader1, kHeader2, "*VeskFile1.esp"};
    for (const std::string& name : c.Left) expected.push_back("*" + name);
    EXPECT_EQ(plugins.Lines, expected);

    std::map<std::string, Bytes> expectedData = before;
    if (c.Copy) {
      for (const char* name : {"VeskFile1.esl", "VeskFile1.bsa", "VeskFile2.esl", "VeskFile2.bsa"})
        if (std::string(name).starts_with("VeskFile1") || !c.UsersOwnSet2)
          expectedData.erase(name);
      expectedData["VeskFile.bsa"] = ReadFileBytes(Output(game) / "VeskFile.bsa");
    }
    EXPECT_EQ(DataFiles(game), expectedData);

    Lines removals = {"Background Loader: Removed VeskFile1.esl from Skyrim Special Edition's "
                      "Plugins.txt file!"};
    if (!c.UsersOwnSet2)
      removals.push_back(
          "Background Loader: Removed VeskFile2.esl from Skyrim Special Edition's Plugins.txt "
          "file!");
    if (c.Copy) {
      removals.push_back("Background Loader: Removed VeskFile1.bsa from Data folder!");
      removals.push_back("Background Loader: Removed VeskFile1.esl from Data folder!");
      if (c.UsersOwnSet2) {
        removals.push_back(
            "Background Loader: left in place: VeskFile2.esl, it was not written by VeskFileTool");
      } else {
        removals.push_back("Background Loader: Removed VeskFile2.bsa from Data folder!");
        removals.push_back("Background Loader: Removed VeskFile2.esl from Data folder!");
      }
    }
    Lines logged = LogLinesWith("Removed ");
    const Lines leftInPlace = LogLinesWith("left in place");
    logged.insert(logged.end(), leftInPlace.begin(), leftInPlace.end());
    EXPECT_EQ(logged, removals);

    fs::remove_all(Data(game));
  }
}

// A run that failed leaves the earlier sets registered and in the game: they are what is there.
TEST_F(StaleSetsTest, AFailedRunRemovesNothing) {
  games::TVeskGame& game = SkyrimWithThreeFolders();
  ScanAndPack(game, {.AutoCopy = true, .SplitLimit = kMiB});
  const Bytes registered = ReadFileBytes(PluginsTxt(game));
  const std::map<std::string, Bytes> before = DataFiles(game);
  WriteData(game, "meshes/d/gone.nif", ToBytes("removed after the scan"));
  Scan(game);
  fs::remove(Data(game) / "meshes/d/gone.nif");
  port.Clear();
  Pack(game, {.AutoCopy = true, .SplitArchives = false});
  ASSERT_FALSE(LogLinesWith(": Error: ").empty()) << testing::PrintToString(port.LogLines());
  EXPECT_EQ(ReadFileBytes(PluginsTxt(game)), registered);
  EXPECT_EQ(DataFiles(game), before);
  EXPECT_TRUE(LogLinesWith("Removed ").empty());
}

}  // namespace
}  // namespace vesk::test
