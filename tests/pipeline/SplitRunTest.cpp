// Packing runs that split at a small limit: the same logic as at 2 GiB, on megabytes. Every
// archive within the limit and read back with the engine, every file once, each set with its
// stub plugin, registered and copied; Skyrim's texture archive compressed beside sounds.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/BSArchive.h"
#include "platform/TextFile.h"
#include "tests/archive/DDSFixtures.h"
#include "tests/pipeline/PipelineTestSupport.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using pipeline::TArchiveSettings;

// 1,048,576 bytes. The file sizes in the tests are chosen against this number, so changing it
// changes how many sets a run is expected to write.
constexpr std::uint64_t kMiB = 1 << 20;

// Holds what the split tests share: a writer of files that compression cannot shrink, and readers
// of text files and of the log that the inherited port records.
class SplitRunTest : public PackingTest {
 protected:
  // Random bytes: compression cannot make room, so the limit is met by the plan alone.
  void WriteRandom(games::TVeskGame& game, const std::string& relative, std::size_t size) {
    // The seed moves on with each call, so files written by one test differ in content and a
    // swapped file fails the byte comparison. A test starts with a new fixture and so with the
    // same seeds again.
    WriteData(game, relative, MakeBytes(size, ++fSeed, false));
  }
  std::vector<std::string> Lines(const fs::path& file) { return platform::ReadTextFile(file); }
  std::vector<std::string> LogLinesStartingWith(std::string_view start) {
    std::vector<std::string> lines;
    for (const std::string& line : port.LogLines())
      if (line.starts_with(start)) lines.push_back(line);
    return lines;
  }

 private:
  std::uint32_t fSeed = 0;
};

// Stored name (lower case, "\") -> bytes of every file in the archive; fails past the limit.
std::map<std::string, Bytes> ReadBack(const fs::path& path, std::uint64_t limit) {
  // This is EXPECT because a fatal ASSERT returns without a value, which a function returning a
  // map cannot do. An archive past the limit is still read, and the caller's checks still run.
  EXPECT_LE(fs::file_size(path), limit) << path;
  TBSArchive archive;
  archive.LoadFromFile(path.string());
  std::map<std::string, Bytes> files;
  archive.IterateFiles(
      [&](TBSArchive& a, const std::string& name, TFileRecord record, const TBSFolderTES4*) {
        files[name] = a.ExtractFileData(record);
        // False lets the iteration go on to the next file. The callers rely on that when they
        // compare the size of the map with the number of files packed.
        return false;
      });
  return files;
}

// Joins the number of lines equal to the name with the name itself, so a failed comparison shows
// both. "1 *VeskFile.esl" means registered once, 0 means missing and 2 means registered twice. The
// whole line must match, including the star.
std::string Plugin(const std::vector<std::string>& lines, std::string_view name) {
  return std::to_string(std::count(lines.begin(), lines.end(), name)) + " " + std::string(name);
}

// No two folders fit in one archive together, whatever order the file system lists them in.
TEST_F(SplitRunTest, SkyrimSplitsByFolderRegistersOnceAndForgetsOldSets) {
  games::TVeskGame& game = Game("SSE");
  // Folder a holds 3 * 200,000 = 600,000 bytes, b holds 2 * 300,000 = 600,000 and c holds 550,000.
  // The smallest pair makes 1,150,000, past the 1,048,576 of the limit, while a single folder
  // fits. That gives three archives.
  for (int i = 0; i < 3; ++i) WriteRandom(game, "meshes/a/" + std::to_string(i) + ".nif", 200'000);
  for (int i = 0; i < 2; ++i) WriteRandom(game, "meshes/b/" + std::to_string(i) + ".nif", 300'000);
  WriteRandom(game, "textures/c/0.dds", 550'000);
  const TArchiveSettings split{.Compress = true, .SplitLimit = kMiB};
  ScanAndPack(game, split);

  // The first set carries no number and the further ones count from 1. Which folder lands in which
  // set is left open here, as it depends on the listing order.
  EXPECT_EQ(OutputNames(game),
            (std::set<std::string>{"VeskFile.bsa", "VeskFile.esl", "VeskFile1.bsa", "VeskFile1.esl",
                                   "VeskFile2.bsa", "VeskFile2.esl"}));
  std::map<std::string, Bytes> all;
  std::set<std::string> folders;
  for (const char* name : {"VeskFile.bsa", "VeskFile1.bsa", "VeskFile2.bsa"}) {
    const auto files = ReadBack(Output(game) / name, kMiB);
    ASSERT_FALSE(files.empty());
    // Cuts the file name off the first entry, so "meshes\a\0.nif" gives "meshes\a". The other
    // files in the archive must then share that folder.
    const std::string folder = files.begin()->first.substr(0, files.begin()->first.rfind('\\'));
    for (const auto& [file, bytes] : files) {
      EXPECT_TRUE(file.starts_with(folder + "\\")) << name << " " << file;
      // emplace refuses a name that is already there, so a file packed into two archives fails
      // here. The folder set below does the same for a folder spread over two archives.
      EXPECT_TRUE(all.emplace(file, bytes).second) << file;
    }
    EXPECT_TRUE(folders.insert(folder).second) << folder;
  }
  ASSERT_EQ(all.size(), 6u);
  for (const auto& [name, bytes] : all) {
    std::string path = name;
    // Stored names use backslashes, the data folder is read with forward slashes. The files were
    // written in lower case, so the stored name also finds them where the file system tells case
    // apart.
    std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_EQ(bytes, ReadFileBytes(fs::path(game.DataFolderPath) / path)) << name;
  }
  for (const char* plugin : {"VeskFile1.esl", "VeskFile2.esl"})
    EXPECT_EQ(ReadFileBytes(Output(game) / plugin), game.PluginFile->Data());
  // The shorter start matches the lines of all three sets, as "VeskFile" also begins the numbered
  // names. The next check, with the full name and the colon, singles out the last set.
  EXPECT_EQ(LogLinesStartingWith("Background Loader: Wrote VeskFile").size(), 3u);
  EXPECT_EQ(LogLinesStartingWith("Background Loader: Wrote VeskFile2.bsa: ").size(), 1u);

  const fs::path pluginsTxt = fs::path(game.AppDataPath) / "plugins.txt";
  const auto lines = Lines(pluginsTxt);
  EXPECT_EQ(Plugin(lines, "*VeskFile.esl"), "1 *VeskFile.esl");
  EXPECT_EQ(Plugin(lines, "*VeskFile1.esl"), "1 *VeskFile1.esl");
  EXPECT_EQ(Plugin(lines, "*VeskFile2.esl"), "1 *VeskFile2.esl");
  // The set with the highest number must stand last in the load order.
  EXPECT_EQ(lines.back(), "*VeskFile2.esl");
  const Bytes registered = ReadFileBytes(pluginsTxt);
  // The same run again finds its three plugins registered, so plugins.txt must keep its exact
  // bytes and no update may be logged.
  ScanAndPack(game, split);
  EXPECT_EQ(ReadFileBytes(pluginsTxt), registered);
  EXPECT_TRUE(LogLinesStartingWith("Background Loader: Updated").empty());

  // Splitting off: one archive as before, nothing left of the second set, no per-archive lines.
  ScanAndPack(game, {.Compress = true, .SplitArchives = false});
  EXPECT_EQ(OutputNames(game), (std::set<std::string>{"VeskFile.bsa", "VeskFile.esl"}));
  // The six files add up to 1,750,000 bytes, more than kMiB, so the single archive is checked
  // against 2,097,152 instead.
  EXPECT_EQ(ReadBack(Output(game) / "VeskFile.bsa", 2 * kMiB).size(), 6u);
  // The first run logged three such lines, so this also relies on the log starting afresh with
  // each ScanAndPack.
  EXPECT_TRUE(LogLinesStartingWith("Background Loader: Wrote").empty());
}

// Everything within one archive: the very bytes of a run without splitting.
TEST_F(SplitRunTest, OneArchiveIsWrittenAsWithoutSplitting) {
  for (const char* shortName : {"SSE", "FO4"}) {
    games::TVeskGame& game = Game(shortName);
    WriteData(game, "meshes/a.nif", MakeBytes(50'000, 1));
    WriteData(game, "meshes/b/c.nif", MakeBytes(70'000, 2));
    WriteData(game, "textures/t.dds", MakeTexture({.Width = 64, .Height = 64, .Mips = 3}, 4, 3));
    ScanAndPack(game, {.Compress = true, .SplitArchives = false});
    // Taken before the next runs write into the same output folder; they are compared with this
    // copy, names and bytes.
    const auto unsplit = FilesBelow(Output(game));
    // The first settings leave the split limit at its default, the second set the small one. The
    // input is far below both, so planning a split must leave no trace in the output.
    for (const TArchiveSettings& settings :
         {TArchiveSettings{.Compress = true},
          TArchiveSettings{.Compress = true, .SplitLimit = kMiB}}) {
      ScanAndPack(game, settings);
      EXPECT_EQ(FilesBelow(Output(game)), unsplit) << shortName;
    }
  }
}

TEST_F(SplitRunTest, Fallout4SetsAreListedInTheFragmentAndCopied) {
  games::TVeskGame& game = Game("FO4");
  // Each mesh folder holds 2 * 350,000 = 700,000 bytes, so the two need an archive each.
  for (const char* folder : {"meshes/a/", "meshes/b/"})
    for (int i = 0; i < 2; ++i) WriteRandom(game, folder + std::to_string(i) + ".nif", 350'000);
  // One texture has 256 * 256 * 4 = 262,144 bytes of pixels, a folder of two 524,288. Two folders
  // would fill the 1,048,576 of the limit with pixels alone, leaving no room for headers, so the
  // three folders need three archives.
  for (const char* folder : {"textures/a/", "textures/b/", "textures/c/"})
    for (const char* name : {"t.dds", "u.dds"})
      WriteData(game, std::string(folder) + name,
                MakeDDS({.Width = 256, .Height = 256, .FourCC = "", .BitCount = 32}, 256 * 256 * 4,
                        7, false));
  ScanAndPack(game, {.AutoCopy = true, .SplitLimit = kMiB});

  // A run that failed leaves no output folder; stopping here with the log shows the reason instead
  // of a row of missing files.
  ASSERT_TRUE(fs::exists(Output(game))) << testing::PrintToString(port.LogLines());
  // Meshes fill two sets and textures three, so the third set has a plugin but no main archive.
  // One ini file serves all the sets.
  const std::set<std::string> expected = {"VeskFile.esl",
                                          "VeskFile.ini",
                                          "VeskFile - Main.ba2",
                                          "VeskFile - Textures.ba2",
                                          "VeskFile1.esl",
                                          "VeskFile1 - Main.ba2",
                                          "VeskFile1 - Textures.ba2",
                                          "VeskFile2.esl",
                                          "VeskFile2 - Textures.ba2"};
  EXPECT_EQ(OutputNames(game), expected);
  std::size_t files = 0;
  for (const std::string& name : expected) {
    if (name.ends_with(".ba2")) files += ReadBack(Output(game) / name, kMiB).size();
    EXPECT_EQ(ReadFileBytes(fs::path(game.DataFolderPath) / name),
              ReadFileBytes(Output(game) / name))
        << name;
  }
  // Four meshes and six textures, counted over all five archives.
  EXPECT_EQ(files, 10u);
  // Only main archives are added to this list, after the game's own and in set order. The third
  // set has none and adds nothing.
  EXPECT_EQ(Lines(Output(game) / "VeskFile.ini").back(),
            "sResourceStartUpArchiveList=Fallout4 - Startup.ba2, Fallout4 - Shaders.ba2, "
            "Fallout4 - Interface.ba2, VeskFile - Main.ba2, VeskFile1 - Main.ba2");
  EXPECT_EQ(LogLinesStartingWith("Background Loader: Wrote").size(), 5u);
  // All nine names expected above are copied: five archives, three plugins and the ini file.
  EXPECT_EQ(LogLinesStartingWith("Background Loader: Copied").size(), 9u);
  const auto lines = Lines(fs::path(game.AppDataPath) / "plugins.txt");
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"*VeskFile.esl", "*VeskFile1.esl", "*VeskFile2.esl"}));
}

// One sound keeps the main archive uncompressed; the textures are compressed in their own, and
// split like any archive.
TEST_F(SplitRunTest, SkyrimTextureArchiveIsCompressedBesideSounds) {
  games::TVeskGame& game = Game("SSE");
  const Bytes mesh = MakeBytes(40'000, 1);
  WriteData(game, "meshes/a.nif", mesh);
  WriteData(game, "sound/fx/a.wav", MakeBytes(10'000, 2));
  const Bytes texture = MakeBytes(600'000, 3);
  // Two textures of 600,000 bytes make 1,200,000, past the limit. Compressed they would fit
  // together, as the size check below shows, so the expected two archives mean that the plan
  // counts sizes before compression.
  WriteData(game, "textures/a/t.dds", texture);
  // The upper-case extension must still be taken for a texture; otherwise the file would end up in
  // the main archive and the count of two there would fail.
  WriteData(game, "textures/b/t.DDS", MakeBytes(600'000, 4));
  ScanAndPack(game, {.Compress = true, .SplitLimit = kMiB, .SeparateTextures = true});

  EXPECT_EQ(OutputNames(game),
            (std::set<std::string>{"VeskFile.bsa", "VeskFile.esl", "VeskFile - Textures.bsa",
                                   "VeskFile1.esl", "VeskFile1 - Textures.bsa"}));
  TBSArchive main;
  main.LoadFromFile((Output(game) / "VeskFile.bsa").string());
  // Compress is on in the settings, so it is the sound that keeps this flag clear.
  EXPECT_EQ(main.ArchiveFlags() & kTES4CompressedFlag, 0u);
  EXPECT_EQ(main.FileCount(), 2u);
  EXPECT_EQ(main.ExtractFileData("meshes\\a.nif"), mesh);
  for (const char* name : {"VeskFile - Textures.bsa", "VeskFile1 - Textures.bsa"}) {
    TBSArchive textures;
    textures.LoadFromFile((Output(game) / name).string());
    EXPECT_EQ(textures.Version(), 105u);
    EXPECT_NE(textures.ArchiveFlags() & kTES4CompressedFlag, 0u) << name;
    EXPECT_EQ(textures.FileCount(), 1u) << name;
    // Less than half of the 600,000 bytes that went in, so the data really was compressed and not
    // just flagged.
    EXPECT_LT(fs::file_size(Output(game) / name), 300'000u) << name;
  }
  // Either folder may be listed first, so the first archive may hold either texture. The bytes are
  // compared when it is the one from folder a.
  const auto read = ReadBack(Output(game) / "VeskFile - Textures.bsa", kMiB);
  EXPECT_TRUE(read.contains("textures\\a\\t.dds") ? read.at("textures\\a\\t.dds") == texture
                                                  : read.contains("textures\\b\\t.dds"));
  EXPECT_EQ(LogLinesStartingWith("Background Archiver: Starting Texture Archive Packing.").size(),
            2u);
}

// Two files the game cannot tell apart are refused as the unsplit run refuses them, before
// anything is written, though a split would put them into two archives.
TEST_F(SplitRunTest, NamesTheGameCannotTellApartAreRefusedBeforeSplitting) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows folders cannot hold names that differ only in letter case";
#endif
  for (const char* shortName : {"SSE", "FO4"}) {
    SCOPED_TRACE(shortName);
    games::TVeskGame& game = Game(shortName);
    for (int i = 0; i < 3; ++i)
      WriteRandom(game, "meshes/a/m" + std::to_string(i) + ".nif", 300'000);
    // Differs from m0.nif above only in letter case, and stored names are lower case, so the two
    // collide. With this file the input reaches 4 * 300,000 = 1,200,000 bytes, enough to need a
    // split.
    WriteRandom(game, "Meshes/A/m0.nif", 300'000);
    const auto refusal = [&](const TArchiveSettings& settings) {
      // Without this the first error of an earlier run would be returned again. A run without an
      // error gives an empty string, which fails the checks below.
      port.Clear();
      ScanAndPack(game, settings);
      for (const std::string& line : port.LogLines())
        if (line.find(": Error: ") != std::string::npos) return line;
      return std::string();
    };
    const std::string split = refusal({.SplitLimit = kMiB});
    EXPECT_TRUE(split.starts_with("Background Loader: Error: Couldn't create Archive File: Files "))
        << split;
    EXPECT_TRUE(split.ends_with(" have the same name hash; the game could load only one of them"))
        << split;
    // Both spellings must appear as they are on disk. Their order in the message is not fixed
    // here.
    for (const char* name : {"meshes\\a\\m0.nif", "Meshes\\A\\m0.nif"})
      EXPECT_NE(split.find(name), std::string::npos) << split;
    EXPECT_FALSE(fs::exists(Output(game))) << testing::PrintToString(OutputNames(game));
    const std::string unsplit = refusal({.SplitArchives = false});
    EXPECT_NE(unsplit.find("have the same name hash"), std::string::npos) << unsplit;
    if (!game.isBA2) {  // the unsplit BA2 builders lay out full paths, and name them so
      // Compares the messages from "Couldn't" on, so what stands before it may differ. The two
      // names must come in the same order in both runs.
      EXPECT_EQ(unsplit.substr(unsplit.find("Couldn't")), split.substr(split.find("Couldn't")));
    }
  }
}

}  // namespace
}  // namespace vesk::test
