// `vesk-archive pack-game` run as a user would: the game found through the registry keys an
// installer writes, the output folder below the working folder, plugins.txt in the user's local
// application data. On Windows those are the machine's own keys and the user's own folder (of the
// Wine prefix the tests run in); elsewhere a Wine prefix of the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "archive/BSArchive.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/TextFile.h"
#include "tests/archive/DDSFixtures.h"
#include "tests/pipeline/PipelineTestSupport.h"
#include "tests/support/RunProgram.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

struct TRun {
  int Code;
  std::vector<std::string> Out;  // without stamps
  std::string Err;
};

constexpr std::string_view kGameFolders[] = {"Skyrim Special Edition", "Fallout4", "Fallout 76"};

#ifdef _WIN32
// The machine's game keys and the user's plugins.txt are shared by every test process: one test at
// a time may change them.
class TMachineGamesLock {
 public:
  TMachineGamesLock() : fMutex(CreateMutexW(nullptr, FALSE, L"VeskFileTool tests: game keys")) {
    WaitForSingleObject(fMutex, INFINITE);
  }
  ~TMachineGamesLock() {
    ReleaseMutex(fMutex);
    CloseHandle(fMutex);
  }
  TMachineGamesLock(const TMachineGamesLock&) = delete;
  TMachineGamesLock& operator=(const TMachineGamesLock&) = delete;

 private:
  HANDLE fMutex;
};
#endif

class PackGameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (IsSkipped()) return;
#ifdef _WIN32
    fLock = std::make_unique<TMachineGamesLock>();
    for (std::string_view folder : kGameFolders) {
      if (fs::exists(LocalAppData() / folder))
        GTEST_SKIP() << "this user's " << folder << " folder is in use";
      if (platform::SystemRegistry()
              .ReadText(std::string(kRedirectedPublisherKey) + std::string(folder),
                        "Installed Path")
              .Status != platform::TRegistryStatus::rsNoKey)
        GTEST_SKIP() << folder << " is installed on this machine";
    }
#else
    fs::create_directories(Prefix().Root() / "drive_c/users/tester");
#endif
    fs::create_directories(Path("work"));
  }

  void TearDown() override {
#ifdef _WIN32
    fKeys.clear();
    if (fLock)
      for (std::string_view folder : kGameFolders) fs::remove_all(LocalAppData() / folder);
    fLock.reset();
#endif
    GameTest::TearDown();
  }

  TRun Run(const std::vector<std::string>& args) {
    TProgramOptions options{.WorkingFolder = Path("work")};
#ifndef _WIN32
    options.Environment = {"WINEPREFIX=" + Prefix().Root().string(),
                           "HOME=" + Path("home").string(), "USER=tester"};
#endif
    const TProgramRun run = RunProgram(VESK_ARCHIVE_EXE, args, Path("output"), options);
    TRun result{run.Code, {}, run.Err};
    std::istringstream out(run.Out);
    for (std::string line; std::getline(out, line);) result.Out.push_back(Unstamped(line));
    return result;
  }

  // Registers the game as its installer does and returns its data folder.
  fs::path Install(std::string_view regKey, std::string_view master) {
    const std::string root = InstallGame(regKey, master);
    const std::string key = std::string(kRedirectedPublisherKey) + std::string(regKey);
#ifdef _WIN32
    fKeys.push_back(std::make_unique<TMachineKey>(key, "Installed Path", root));
#else
    SetMachineText(key, "Installed Path", root);
#endif
    return InstalledData(regKey);
  }

  fs::path LocalAppData() const {
#ifdef _WIN32
    return platform::ToFsPath(platform::SystemKnownFolders().LocalAppData());
#else
    return fs::path(Dir()) / "prefix/drive_c/users/tester/AppData/Local";
#endif
  }

 private:
#ifdef _WIN32
  std::unique_ptr<TMachineGamesLock> fLock;
  std::vector<std::unique_ptr<TMachineKey>> fKeys;
#endif
};

TEST_F(PackGameTest, PacksTheDetectedGame) {
  const fs::path data = Install("Skyrim Special Edition", "Skyrim.esm");
  const Bytes mesh = MakeBytes(50'000, 1);
  WriteFileBytes(data / "meshes/a.nif", mesh);
  WriteFileBytes(data / "SKSE/plugins/x.dll", ToBytes("banned"));
  const TRun run = Run({"pack-game", "sse", "--compress", "--threads", "2"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const fs::path output = Path(NativePath("work/VeskOutput/Skyrim Special Edition"));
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
}

}  // namespace
}  // namespace vesk::test
