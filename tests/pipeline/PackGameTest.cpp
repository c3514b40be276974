// `vesk-archive pack-game` run as a user would: the game found through a Wine prefix, the output
// folder below the working folder, plugins.txt in the prefix's user folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "archive/BSArchive.h"
#include "platform/TextFile.h"
#include "tests/archive/DDSFixtures.h"
#include "tests/pipeline/PipelineTestSupport.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

struct TRun {
  int Code;
  std::vector<std::string> Out;  // without stamps
  std::string Err;
};

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class PackGameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    fs::create_directories(Prefix().Root() / "drive_c/users/tester");
    fs::create_directories(Path("work"));
  }

  // With `fileSizeLimit`, as on a disk that fills up once a file reaches that many bytes.
  TRun Run(const std::vector<std::string>& args, std::uint64_t fileSizeLimit = 0) {
    std::string command =
        "cd " + Quote(Path("work").string()) + " && WINEPREFIX=" + Quote(Prefix().Root().string()) +
        " HOME=" + Quote(Path("home").string()) + " USER=tester " + Quote(VESK_ARCHIVE_EXE);
    for (const std::string& arg : args) command += " " + Quote(arg);
    command += " >../stdout.txt 2>../stderr.txt";
    int code = -1;
    if (fileSizeLimit != 0) {
      code = RunWithFileSizeLimit(command, fileSizeLimit);
    } else {
      const int status = std::system(command.c_str());
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    TRun run{code, {}, ""};
    std::istringstream out(std::string(ToText(Path("stdout.txt"))));
    for (std::string line; std::getline(out, line);) run.Out.push_back(Unstamped(line));
    run.Err = ToText(Path("stderr.txt"));
    return run;
  }

  // Registers the game in the prefix and returns its data folder.
  fs::path Install(std::string_view regKey, std::string_view master) {
    const std::string root = InstallGame(regKey, master);
    Prefix().AddKey(std::string(kRedirectedPublisherKey) + std::string(regKey),
                    {StringValue("Installed Path", root)});
    return Prefix().DriveC() / "Games" / regKey / "Data";
  }

  fs::path LocalAppData() const {
    return fs::path(Dir()) / "prefix/drive_c/users/tester/AppData/Local";
  }

  static std::string ToText(const fs::path& file) {
    const Bytes bytes = ReadFileBytes(file);
    return std::string(bytes.begin(), bytes.end());
  }
};

// The disk fills up while the archive is written: one error line that names the archive with the
// system's reason, no "Done.", no location as if the files were there, and no archive left.
TEST_F(PackGameTest, AFullDiskEndsTheArchiveWithOneError) {
  const fs::path data = Install("Skyrim Special Edition", "Skyrim.esm");
  WriteFileBytes(data / "meshes/big.nif", MakeBytes(3'000'000, 1, false));
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    fs::remove(LocalAppData() / "Skyrim Special Edition/plugins.txt");  // registered afresh
    const TRun run = Run({"pack-game", "sse", "--threads", threads}, 1'000'000);
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Out,
              (std::vector<std::string>{
                  "Background Loader: Building File List...",
                  "Background Loader: Done.",
                  "Background Archiver: Starting Archive Packing.",
                  "Background Archiver: Error: Couldn't save Archive File: Cannot write "
                  "file \"VeskOutput/Skyrim Special Edition/VeskFile.bsa\". File too large",
                  "Background Loader: Updated Skyrim Special Edition's Plugins.txt file!",
              }));
    EXPECT_EQ(run.Err, "vesk-archive: error: the packing run logged 1 error\n");
    const fs::path output = Path("work/VeskOutput/Skyrim Special Edition");
    EXPECT_FALSE(fs::exists(output / "VeskFile.bsa"));
    EXPECT_FALSE(fs::exists(output / "VeskFile.bsa.tmp"));
  }
}

TEST_F(PackGameTest, PacksTheDetectedGame) {
  const fs::path data = Install("Skyrim Special Edition", "Skyrim.esm");
  const Bytes mesh = MakeBytes(50'000, 1);
  WriteFileBytes(data / "meshes/a.nif", mesh);
  WriteFileBytes(data / "SKSE/plugins/x.dll", ToBytes("banned"));
  const TRun run = Run({"pack-game", "sse", "--compress", "--threads", "2"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const fs::path output = Path("work/VeskOutput/Skyrim Special Edition");
  EXPECT_EQ(run.Out, (std::vector<std::string>{
                         "Background Loader: Building File List...",
                         "Background Loader: Done.",
                         "Background Archiver: Starting Archive Packing.",
                         "Background Archiver: Packing Archive File...",
                         "Background Archiver: Archive Packing: Done.",
                         "Background Loader: Updated Skyrim Special Edition's Plugins.txt file!",
                         "Packed files can be found in [ " + output.string() +
                             " ], and can be installed manually, or with a mod manager of your "
                             "choice.",
                     }));
  EXPECT_EQ(run.Err, "");  // no terminal, no progress bar
  TBSArchive archive;
  archive.LoadFromFile((output / "VeskFile.bsa").string());
  EXPECT_EQ(archive.FileCount(), 1u);
  EXPECT_EQ(archive.ExtractFileData("meshes\\a.nif"), mesh);
  EXPECT_TRUE(fs::exists(output / "VeskFile.esl"));
  EXPECT_EQ(platform::ReadTextFile(LocalAppData() / "Skyrim Special Edition/plugins.txt").back(),
            "*VeskFile.esl");
}

TEST_F(PackGameTest, AnErrorLineMakesTheExitStatusNonZero) {
  const fs::path data = Install("Fallout4", "Fallout4.esm");
  WriteFileBytes(data / "textures/fake.dds", ToBytes("not a texture"));
  const TRun run = Run({"pack-game", "FO4", "--no-register"});
  EXPECT_EQ(run.Code, 1);
  ASSERT_FALSE(run.Out.empty());
  EXPECT_TRUE(run.Out[2].starts_with("Background Archiver: Error: Couldn't create Archive File: "))
      << run.Out[2];
  EXPECT_EQ(run.Err, "vesk-archive: error: the packing run logged 1 error\n");
  EXPECT_FALSE(fs::exists(LocalAppData() / "Fallout4"));
}

TEST_F(PackGameTest, UndetectedGameNeedsData) {
  const TRun run = Run({"pack-game", "fo76"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err,
            "vesk-archive: error: Fallout 76 was not detected: no installation is registered. Use "
            "--data <folder> to give a folder to pack.\n");

  WriteFileBytes(Path("loose/textures/a.dds"), MakeTexture({.Width = 64, .Height = 64}, 4, 2));
  WriteFileBytes(Path("loose/meshes/a.nif"), MakeBytes(100, 3));
  const TRun packed = Run({"pack-game", "fo76", "--data", Path("loose").string(), "--no-register"});
  EXPECT_EQ(packed.Code, 0) << packed.Err;
  EXPECT_EQ(FilesBelow(Path("work/VeskOutput/Fallout 76")).size(), 4u);

  const TRun copy = Run({"pack-game", "fo76", "--data", Path("loose").string(), "--copy"});
  EXPECT_EQ(copy.Code, 1);
  EXPECT_TRUE(copy.Err.starts_with("vesk-archive: error: --copy needs the installed game: "))
      << copy.Err;
  const TRun archive2 = Run({"pack-game", "fo76", "--data", Path("loose").string(), "--archive2"});
  EXPECT_EQ(archive2.Code, 1);
  EXPECT_EQ(archive2.Err,
            "vesk-archive: error: Archive2 was not found: Fallout 4 was not detected: no "
            "installation is registered.\n");
  // Only Fallout 76 hands textures to the packer; no other game needs Fallout 4 for it.
  const TRun skyrim =
      Run({"pack-game", "sse", "--data", Path("loose").string(), "--archive2", "--no-register"});
  EXPECT_EQ(skyrim.Code, 0) << skyrim.Err;
}

TEST_F(PackGameTest, ExcludeReplacesTheDefaultBlacklistEntry) {
  WriteFileBytes(Path("loose/meshes/a.nif"), MakeBytes(100, 1));
  WriteFileBytes(Path("loose/Scripts/Source/a.psc"), ToBytes("source"));
  WriteFileBytes(Path("loose/scripts/a.pex"), MakeBytes(50, 2));
  WriteFileBytes(Path("loose/meshes/wip/b.nif"), MakeBytes(60, 3));
  const auto packed = [&](const std::vector<std::string>& excludes) {
    std::vector<std::string> args = {"pack-game", "sse", "--data", Path("loose").string(),
                                     "--no-register"};
    args.insert(args.end(), excludes.begin(), excludes.end());
    const TRun run = Run(args);
    EXPECT_EQ(run.Code, 0) << run.Err;
    TBSArchive archive;
    archive.LoadFromFile(Path("work/VeskOutput/Skyrim Special Edition/VeskFile.bsa").string());
    std::set<std::string> names;
    archive.IterateFiles([&](TBSArchive&, const std::string& name, TFileRecord,
                             const TBSFolderTES4*) { return !names.insert(name).second; });
    return names;
  };
  EXPECT_EQ(packed({}),
            (std::set<std::string>{"meshes\\a.nif", "meshes\\wip\\b.nif", "scripts\\a.pex"}));
  EXPECT_EQ(packed({"--exclude", "MESHES/WIP/", "--exclude", ".pex"}),
            (std::set<std::string>{"meshes\\a.nif", "scripts\\source\\a.psc"}));

  const TRun empty = Run({"pack-game", "sse", "--data", Path("loose").string(), "--exclude", ""});
  EXPECT_NE(empty.Code, 0);
  EXPECT_NE(empty.Err.find("--exclude"), std::string::npos) << empty.Err;
  std::string help;
  for (const std::string& line : Run({"pack-game", "--help"}).Out) help += line + "\n";
  EXPECT_NE(help.find("Scripts\\Source\\ is left out"), std::string::npos) << help;
}

TEST_F(PackGameTest, FlagOverridesGoToTheSkyrimFamilyOnly) {
  WriteFileBytes(Path("loose/meshes/a.nif"), MakeBytes(100, 1));
  const std::string data = Path("loose").string();
  const TRun run = Run({"pack-game", "tes5", "--data", data, "--no-register", "--compress",
                        "--archive-flags", "0x783", "--file-flags", "0x1F"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  TBSArchive archive;
  archive.LoadFromFile(Path("work/VeskOutput/Skyrim/VeskFile.bsa").string());
  EXPECT_EQ(archive.ArchiveFlags(), 0x787u);
  EXPECT_EQ(archive.FileFlags(), 0x1Fu);
  EXPECT_EQ(archive.ExtractFileData("meshes\\a.nif"), MakeBytes(100, 1));

  const TRun refused = Run({"pack-game", "fo4", "--data", data, "--archive-flags", "3"});
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(refused.Err,
            "vesk-archive: error: --archive-flags applies to the Skyrim-family BSA kinds only "
            "(oblivion, fo3, sse; the games TES5, SSE, SSEVR), not to FO4\n");
  EXPECT_TRUE(refused.Out.empty());
  EXPECT_FALSE(fs::exists(Path("work/VeskOutput/Fallout 4")));
  EXPECT_NE(Run({"pack-game", "sse", "--data", data, "--file-flags", "fog"}).Code, 0);
}

// The split options: a small limit gives a set per folder, textures go apart on request, and
// options that make no sense together or for the game are refused before anything is written.
TEST_F(PackGameTest, SplitAndTextureOptions) {
  const fs::path data = Install("Skyrim Special Edition", "Skyrim.esm");
  WriteFileBytes(data / "meshes/a/a.nif", MakeBytes(800'000, 1, false));
  WriteFileBytes(data / "meshes/b/b.nif", MakeBytes(800'000, 2, false));
  WriteFileBytes(data / "textures/t.dds", MakeBytes(50'000, 3));
  const TRun run =
      Run({"pack-game", "SSE", "--split-limit", "1", "--textures-archive", "--no-register"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(FilesBelow(Path("work/VeskOutput/Skyrim Special Edition")).size(), 5u);
  for (const char* name : {"VeskFile.esl", "VeskFile1.esl", "VeskFile.bsa", "VeskFile1.bsa",
                           "VeskFile - Textures.bsa"})
    EXPECT_TRUE(fs::exists(Path("work/VeskOutput/Skyrim Special Edition") / name)) << name;
  EXPECT_EQ(std::count_if(run.Out.begin(), run.Out.end(),
                          [](const std::string& line) {
                            return line.starts_with("Background Loader: Wrote VeskFile");
                          }),
            3);

  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"pack-game", "SSE", "--no-split", "--split-limit", "5"},
       "--no-split excludes --split-limit"},
      {{"pack-game", "SSE", "--split-limit", "0"}, "--split-limit: Value 0 not in range"},
      {{"pack-game", "FO4", "--data", data.string(), "--textures-archive"},
       "--textures-archive is for Skyrim Special Edition and Skyrim VR; Fallout 4 keeps its "
       "textures apart already"},
  };
  for (const auto& [args, message] : refused) {
    const TRun bad = Run(args);
    EXPECT_NE(bad.Code, 0) << message;
    EXPECT_NE(bad.Err.find(message), std::string::npos) << bad.Err;
  }
}

}  // namespace
}  // namespace vesk::test
