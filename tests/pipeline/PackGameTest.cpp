// `vesk-archive pack-game` run as a user would: the game found through the registry keys an
// installer writes, the output folder below the working folder, plugins.txt in the user's local
// application data. On Windows those are the machine's own keys and the user's own folder (of the
// Wine prefix the tests run in); elsewhere a Wine prefix of the test.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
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

// What Run hands back about one finished run. Standard output is split at its line ends, so a test
// can compare whole lines or look at one by its index; the error text stays one string, and the
// tests that compare all of it spell out its closing line end.
struct TRun {
  int Code;
  std::vector<std::string> Out;  // without stamps
  std::string Err;
};

// On Windows each name serves twice: as the folder below LocalAppData and as the end of the game's
// registry key. SetUp and TearDown walk this list, so a test that registers another game needs its
// name here too.
constexpr std::string_view kGameFolders[] = {"Skyrim Special Edition", "Fallout4", "Fallout 76"};

#ifdef _WIN32
// The machine's game keys and the user's plugins.txt are shared by every test process: one test at
// a time may change them.
class TMachineGamesLock {
 public:
  // A named mutex is one system object for all processes that use the same name, which is how the
  // lock reaches other test programs. FALSE creates it unowned, so ownership is taken in one
  // place, by the wait that follows.
  TMachineGamesLock() : fMutex(CreateMutexW(nullptr, FALSE, L"VeskFileTool tests: game keys")) {
    // Blocks until the test holding the mutex is done, however long that takes. If its process
    // dies first, Windows marks the mutex as abandoned and still gives it to a waiter, so a
    // crashed test does not block the others for good.
    WaitForSingleObject(fMutex, INFINITE);
  }
  // Closing the handle does not give up ownership, so the release has to come first. A mutex
  // belongs to the thread that waited for it; the object must therefore be destroyed on the thread
  // that made it.
  ~TMachineGamesLock() {
    ReleaseMutex(fMutex);
    CloseHandle(fMutex);
  }
  // A copy would release the mutex and close the same handle a second time.
  TMachineGamesLock(const TMachineGamesLock&) = delete;
  TMachineGamesLock& operator=(const TMachineGamesLock&) = delete;

 private:
  HANDLE fMutex;
};
#endif

// Runs the real program against a game that a test has set up. Install registers a game and
// returns the data folder to fill, Run starts the program in the folder "work", and LocalAppData
// tells where plugins.txt is then found. On systems other than Windows these agree through the
// prefix path and the user name "tester", which are spelled out in several places and must be
// changed together.
class PackGameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // A skip in the base class merely returns from its own SetUp; without this test the set-up
    // below would go on regardless.
    if (IsSkipped()) return;
#ifdef _WIN32
    fLock = std::make_unique<TMachineGamesLock>();
    for (std::string_view folder : kGameFolders) {
      if (fs::exists(LocalAppData() / folder))
        GTEST_SKIP() << "this user's " << folder << " folder is in use";
      // Any status but "no key" counts as installed, so a key that exists without the value, or
      // that cannot be read, skips the test as well.
      if (platform::SystemRegistry()
              .ReadText(std::string(kRedirectedPublisherKey) + std::string(folder),
                        "Installed Path")
              .Status != platform::TRegistryStatus::rsNoKey)
        GTEST_SKIP() << folder << " is installed on this machine";
    }
#else
    // The user folder that LocalAppData builds on; its name has to match the USER variable that
    // Run passes.
    fs::create_directories(Prefix().Root() / "drive_c/users/tester");
#endif
    // Run uses this as the program's working folder, so it has to exist before the first run.
    // Output is expected below it, in VeskOutput.
    fs::create_directories(Path("work"));
  }

  void TearDown() override {
#ifdef _WIN32
    // The key objects go first and the lock goes last, so no other test process gets the mutex
    // while this test still holds keys.
    fKeys.clear();
    if (fLock)
      for (std::string_view folder : kGameFolders) fs::remove_all(LocalAppData() / folder);
    fLock.reset();
#endif
    GameTest::TearDown();
  }

  // With `fileSizeLimit`, as on a disk that fills up once a file reaches that many bytes.
  TRun Run(const std::vector<std::string>& args, std::uint64_t fileSizeLimit = 0) {
    TProgramOptions options{.WorkingFolder = Path("work"), .FileSizeLimit = fileSizeLimit};
#ifndef _WIN32
    // Points the program at the same prefix and user that LocalAppData reads from; otherwise the
    // program and the test would look at different plugins.txt files.
    options.Environment = {"WINEPREFIX=" + Prefix().Root().string(),
                           "HOME=" + Path("home").string(), "USER=tester"};
#endif
    const TProgramRun run = RunProgram(VESK_ARCHIVE_EXE, args, Path("output"), options);
    TRun result{run.Code, {}, run.Err};
    std::istringstream out(run.Out);
    // getline gives no extra empty line after a closing line end, so an expected list ends with
    // the last line printed.
    for (std::string line; std::getline(out, line);) result.Out.push_back(Unstamped(line));
    return result;
  }

  // Registers the game as its installer does and returns its data folder.
  fs::path Install(std::string_view regKey, std::string_view master) {
    // The registry entry needs the root folder, while tests write their files into the data
    // folder; hence one helper returns the root and InstalledData gives the result.
    const std::string root = InstallGame(regKey, master);
    const std::string key = std::string(kRedirectedPublisherKey) + std::string(regKey);
#ifdef _WIN32
    // Kept in a member, since a temporary would be destroyed at the end of this statement, before
    // the program has run.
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
  // Declared before the keys: members are destroyed in reverse order, so the lock outlives them
  // even if TearDown did not clear both.
  std::unique_ptr<TMachineGamesLock> fLock;
  std::vector<std::unique_ptr<TMachineKey>> fKeys;
#endif
};

TEST_F(PackGameTest, AFullDiskEndsTheArchiveWithOneError) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no per-process file size limit to stand in for a full disk";
#else
  const fs::path data = Install("Skyrim Special Edition", "Skyrim.esm");
  // 3,000,000 bytes packed without --compress against a limit of 1,000,000 for a file: the write
  // has to fail part-way through the archive.
  WriteFileBytes(data / "meshes/big.nif", MakeBytes(3'000'000, 1, false));
  // One thread and two must give the same lines, with the failure reported once however many
  // workers there are.
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    fs::remove(LocalAppData() / "Skyrim Special Edition/plugins.txt");  // registered afresh
    const TRun run = Run({"pack-game", "sse", "--threads", threads}, 1'000'000);
    EXPECT_EQ(run.Code, 1);
    // The plugin list is updated even though the archive failed, but no "Done." line and no line
    // with the location may appear.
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
    const fs::path output = Path(NativePath("work/VeskOutput/Skyrim Special Edition"));
    EXPECT_FALSE(fs::exists(output / "VeskFile.bsa"));
    // The archive's absence is not enough: a half-written temporary file beside it would still
    // take up the room that ran out.
    EXPECT_EQ(test::TemporaryFilesFor(output / "VeskFile.bsa"), std::vector<fs::path>{});
  }
#endif
}

#ifndef _WIN32
// `pack-game ... | head`: once the log can no longer be written, the run ends as an interruption
// does, with the unfinished archive removed, instead of being killed where it stands with it left.
TEST_F(PackGameTest, AClosedLogEndsTheRunWithoutUnfinishedFiles) {
  const fs::path data = Install("Skyrim Special Edition", "Skyrim.esm");
  // One log line per packed file: far more than a pipe holds come while the archive is written.
  for (int i = 0; i < 2000; ++i)
    WriteFileBytes(data / ("meshes/m" + std::to_string(i) + ".nif"), MakeBytes(10, i));
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
#ifdef F_SETPIPE_SZ
  // A pipe of one page fills after a few lines. From then on the program blocks in its write until
  // the reader goes away, so it cannot finish the archive before the pipe breaks.
  fcntl(ends[1], F_SETPIPE_SZ, 4096);
#endif
  // These strings are built before the fork, so the child needs no more than pointers into its
  // copy of them.
  const std::string work = Path("work").string(), errors = Path("stderr.txt").string();
  const std::string prefix = "WINEPREFIX=" + Prefix().Root().string(),
                    home = "HOME=" + Path("home").string();
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    // If the child kept its copy of the read end, the pipe would still have a reader after the
    // test closes its own, and the write would block instead of failing.
    close(ends[0]);
    close(ends[1]);
    // The codes 126 and 127 differ from the 141 expected below, so a child that could not be set
    // up or started shows in the status.
    if (freopen(errors.c_str(), "w", stderr) == nullptr || chdir(work.c_str()) != 0) _exit(126);
    // execle replaces the whole environment: the program sees these three variables and nothing of
    // the test's own.
    char* environment[] = {const_cast<char*>(prefix.c_str()), const_cast<char*>(home.c_str()),
                           const_cast<char*>("USER=tester"), nullptr};
    execle(VESK_ARCHIVE_EXE, VESK_ARCHIVE_EXE, "pack-game", "sse", "--no-register",
           static_cast<char*>(nullptr), environment);
    // Reached only if execle fails. _exit skips the exit handlers and the flushing of buffers
    // copied from the test process, which would otherwise print its pending output twice.
    _exit(127);
  }
  // While the test held a write end itself, fgets would never see the end of the log if the
  // program stopped early.
  close(ends[1]);
  // Read until the archive is being written, then go away as `head` does.
  FILE* log = fdopen(ends[0], "r");
  ASSERT_NE(log, nullptr);
  bool packing = false;
  // The flag is tested before the next read, so nothing is read past the line looked for. If the
  // log ends without it, packing stays false and is asserted once the child has been waited for.
  for (char line[512]; !packing && std::fgets(line, sizeof line, log) != nullptr;)
    packing = std::string_view(line).find("Starting Archive Packing.") != std::string_view::npos;
  // Also closes the descriptor, the last read end of the pipe; the program's blocked or next write
  // then fails.
  std::fclose(log);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(packing);
  // The program has to leave by itself; death by the signal would make this false. Its code
  // follows the shells' rule of 128 plus the signal number: 128 + 13 for SIGPIPE gives 141.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 141);
  const Bytes errorText = ReadFileBytes(Path("stderr.txt"));
  EXPECT_EQ(std::string(errorText.begin(), errorText.end()),
            "vesk-archive: cannot write the log to standard output (Broken pipe); the unfinished "
            "archive or file was removed\n");
  // Neither the unfinished archive nor the unfinished set it was going into is left.
  std::error_code none;
  // Only files are gathered, so an empty folder may stay. With the error code, a missing
  // VeskOutput gives an empty walk instead of an exception, and that passes too.
  std::set<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(Path("work/VeskOutput"), none))
    if (!entry.is_directory()) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, std::set<std::string>{});
}
#endif

TEST_F(PackGameTest, PacksTheDetectedGame) {
  const fs::path data = Install("Skyrim Special Edition", "Skyrim.esm");
  const Bytes mesh = MakeBytes(50'000, 1);
  WriteFileBytes(data / "meshes/a.nif", mesh);
  // Left out without any option: the file count of 1 below shows that just the mesh was packed.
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
  // In this game's plugins.txt the leading asterisk marks a plugin as active; the new plugin is
  // expected on the last line.
  EXPECT_EQ(platform::ReadTextFile(LocalAppData() / "Skyrim Special Edition/plugins.txt").back(),
            "*VeskFile.esl");
}

TEST_F(PackGameTest, AnErrorLineMakesTheExitStatusNonZero) {
  const fs::path data = Install("Fallout4", "Fallout4.esm");
  // The name makes it a texture, the content does not, so the failure comes when the archive is
  // created.
  WriteFileBytes(data / "textures/fake.dds", ToBytes("not a texture"));
  const TRun run = Run({"pack-game", "FO4", "--no-register"});
  EXPECT_EQ(run.Code, 1);
  ASSERT_FALSE(run.Out.empty());
  // The first two lines are the loader's about the file list; the archiver's first line is
  // therefore at index 2.
  EXPECT_TRUE(run.Out[2].starts_with("Background Archiver: Error: Couldn't create Archive File: "))
      << run.Out[2];
  EXPECT_EQ(run.Err, "vesk-archive: error: the packing run logged 1 error\n");
  // With --no-register not even the folder for plugins.txt may be created.
  EXPECT_FALSE(fs::exists(LocalAppData() / "Fallout4"));
}

TEST_F(PackGameTest, UndetectedGameNeedsData) {
  // No game is installed in this test, so each run below shows what works from a plain folder and
  // what does not.
  const TRun run = Run({"pack-game", "fo76"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err,
            "vesk-archive: error: Fallout 76 was not detected: no installation is registered. Use "
            "--data <folder> to give a folder to pack.\n");

  WriteFileBytes(Path("loose/textures/a.dds"), MakeTexture({.Width = 64, .Height = 64}, 4, 2));
  WriteFileBytes(Path("loose/meshes/a.nif"), MakeBytes(100, 3));
  const TRun packed = Run({"pack-game", "fo76", "--data", Path("loose").string(), "--no-register"});
  EXPECT_EQ(packed.Code, 0) << packed.Err;
  // Four files: the main archive, the texture archive, the plugin and its ini file.
  EXPECT_EQ(FilesBelow(Path("work/VeskOutput/Fallout 76")).size(), 4u);

  // --data names a folder to pack, not a game to copy into, so --copy is refused although the
  // folder is valid.
  const TRun copy = Run({"pack-game", "fo76", "--data", Path("loose").string(), "--copy"});
  EXPECT_EQ(copy.Code, 1);
  EXPECT_TRUE(copy.Err.starts_with("vesk-archive: error: --copy needs the installed game: "))
      << copy.Err;
  // The packer is looked for in Fallout 4's installation, so the message names that game and not
  // the one being packed.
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
    // The options go last, so each call differs from the plain run in its exclusions alone. The
    // runs share one output folder, and the names are read from the archive that the latest run
    // put there.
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
  // Three of the four files: without --exclude the script source is left out by the default entry.
  EXPECT_EQ(packed({}),
            (std::set<std::string>{"meshes\\a.nif", "meshes\\wip\\b.nif", "scripts\\a.pex"}));
  // Giving any entry drops the default one, so the .psc file is now packed. The folder entry takes
  // out wip/b.nif although its case and slashes differ from the stored name, and ".pex" takes out
  // the compiled script.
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
  // --compress adds its own bit to the flags given: 0x783 | 0x4 = 0x787. The file flags arrive
  // unchanged.
  const TRun run = Run({"pack-game", "tes5", "--data", data, "--no-register", "--compress",
                        "--archive-flags", "0x783", "--file-flags", "0x1F"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  TBSArchive archive;
  archive.LoadFromFile(Path("work/VeskOutput/Skyrim/VeskFile.bsa").string());
  EXPECT_EQ(archive.ArchiveFlags(), 0x787u);
  EXPECT_EQ(archive.FileFlags(), 0x1Fu);
  EXPECT_EQ(archive.ExtractFileData("meshes\\a.nif"), MakeBytes(100, 1));

  // The value 3 is a valid number, so it is the game that gets the option refused, before any
  // output or folder is made.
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
  // Each mesh of 800,000 bytes fits the limit of 1 alone, but the two together, 1,600,000 bytes,
  // do not, so the folders a and b end up in separate sets.
  WriteFileBytes(data / "meshes/a/a.nif", MakeBytes(800'000, 1, false));
  WriteFileBytes(data / "meshes/b/b.nif", MakeBytes(800'000, 2, false));
  WriteFileBytes(data / "textures/t.dds", MakeBytes(50'000, 3));
  const TRun run =
      Run({"pack-game", "SSE", "--split-limit", "1", "--textures-archive", "--no-register"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // Two plugins, two mesh archives and one texture archive. The exact count also catches files
  // that the names below do not cover.
  EXPECT_EQ(FilesBelow(Path("work/VeskOutput/Skyrim Special Edition")).size(), 5u);
  for (const char* name : {"VeskFile.esl", "VeskFile1.esl", "VeskFile.bsa", "VeskFile1.bsa",
                           "VeskFile - Textures.bsa"})
    EXPECT_TRUE(fs::exists(Path("work/VeskOutput/Skyrim Special Edition") / name)) << name;
  EXPECT_EQ(std::count_if(run.Out.begin(), run.Out.end(),
                          [](const std::string& line) {
                            return line.starts_with("Background Loader: Wrote VeskFile");
                          }),
            3);

  // Arguments paired with a part of the expected message; the rest of the error text is left open.
  // The Fallout 4 case passes --data because that game is not installed here, and its absence
  // would otherwise be a reason to refuse as well.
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

// Ctrl-C part-way through a run: the last run's output stays as it was, and the folder the new
// files were going to is gone with them.
TEST_F(PackGameTest, AnInterruptedRunLeavesTheLastOutputAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "Signals are POSIX; Windows sends console control events, which a test without a "
                  "console cannot send";
#else
  WriteFileBytes(Path("loose/meshes/a.nif"), MakeBytes(100, 1));
  const std::vector<std::string> args = {"pack-game", "fo4", "--data", Path("loose").string(),
                                         "--no-register"};
  // This run makes the output that the interrupted one must leave alone.
  ASSERT_EQ(Run(args).Code, 0);
  const fs::path outputs = Path("work/VeskOutput");
  const auto first = FilesBelow(outputs);
  ASSERT_EQ(first.size(), 3u);  // plugin, fragment, main archive
  { std::ofstream(Path("loose/meshes/huge.nif")); }
  fs::resize_file(Path("loose/meshes/huge.nif"), 4'000'000'000);  // sparse: takes no room

  const pid_t child = fork();
  if (child == 0) {
    // 127 cannot be confused with the 130 expected of an interrupted run.
    if (chdir(Path("work").c_str()) != 0) _exit(127);
    // Set in the child alone, after the fork, so the test process keeps its own environment; execv
    // passes the child's on.
    setenv("WINEPREFIX", Prefix().Root().c_str(), 1);
    setenv("HOME", Path("home").c_str(), 1);
    setenv("USER", "tester", 1);
    freopen(Path("stdout.txt").c_str(), "w", stdout);
    freopen(Path("stderr.txt").c_str(), "w", stderr);
    std::vector<char*> argv = {const_cast<char*>(VESK_ARCHIVE_EXE)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    execv(VESK_ARCHIVE_EXE, argv.data());
    _exit(127);
  }
  // The new archive's temporary file appears beside the output folder as soon as packing starts;
  // copying 4 GB takes far longer.
  const auto packing = [&] {
    std::error_code vanished;  // the folders are the other process's to make and remove
    // "Fallout 4" is passed over because it holds the finished output of the first run; a .tmp
    // file in any other folder belongs to the run in progress.
    for (const auto& folder : fs::directory_iterator(outputs, vanished))
      if (folder.path().filename() != "Fallout 4")
        for (const auto& file : fs::directory_iterator(folder.path(), vanished))
          if (file.path().extension() == ".tmp") return true;
    return false;
  };
  // Looks every 5 ms, for up to 60,000 ms by the counter, which adds up the sleeps and not the
  // time spent looking.
  for (int waited = 0; !packing() && waited < 60'000; waited += 5) usleep(5'000);
  // Ends the test if the wait ran out; a signal sent before the archive was begun would not show
  // that unfinished files are removed.
  ASSERT_TRUE(packing());
  kill(child, SIGINT);
  int wait = 0;
  ASSERT_EQ(waitpid(child, &wait, 0), child);
  // The program must end by itself after cleaning up, with 128 + 2 for SIGINT = 130.
  ASSERT_TRUE(WIFEXITED(wait));
  EXPECT_EQ(WEXITSTATUS(wait), 130);
  EXPECT_EQ(FilesBelow(outputs), first);
  std::set<fs::path> left;
  // Looks at the folders too, so an empty one left beside the output makes the test fail.
  for (const auto& entry : fs::directory_iterator(outputs)) left.insert(entry.path().filename());
  EXPECT_EQ(left, std::set<fs::path>{"Fallout 4"});
#endif
}

}  // namespace
}  // namespace vesk::test
