#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "archive/BSArchive.h"
#include "archive/DDS.h"
#include "platform/TextFile.h"
#ifdef _WIN32
#include "platform/win32/WideString.h"
#endif
#include "tests/archive/DDSFixtures.h"
#include "tests/pipeline/PipelineTestSupport.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using pipeline::TArchiveSettings;

// Ends the location line in the log; the status line shown in the window stops at the bracket
// instead.
const std::string kLocationTail =
    " ], and can be installed manually, or with a mod manager of your choice.";

// Adds the two things many tests compare: the closing location line for a game's output folder,
// and the lines of the plugins.txt in that game's own application data folder.
class PackingRunTest : public PackingTest {
 protected:
  std::string Location(const games::TVeskGame& game) {
    return "Packed files can be found in [ " + Output(game).string() + kLocationTail;
  }
  std::vector<std::string> PluginsTxt(const games::TVeskGame& game) {
    return platform::ReadTextFile(fs::path(game.AppDataPath) / "plugins.txt");
  }
};

// Loads the archive afresh from disk, so a test sees what a reader of the file gets. Names are
// given as the archive stores them, in lower case with backslashes.
Bytes Extracted(const fs::path& archivePath, std::string_view name) {
  TBSArchive archive;
  archive.LoadFromFile(archivePath.string());
  return archive.ExtractFileData(name);
}

TEST_F(PackingRunTest, SkyrimSpecialEditionWithoutCopying) {
  games::TVeskGame& game = Game("SSE");
  const Bytes mesh = MakeBytes(30'000, 1);
  WriteData(game, "meshes/Armor/a.nif", mesh);
  WriteData(game, "textures/b.dds", MakeBytes(500, 2));
  WriteData(game, "scripts/c.pex", MakeBytes(70, 3));
  ScanAndPack(game, {.Compress = true});

  EXPECT_EQ(OutputNames(game), (std::set<std::string>{"VeskFile.bsa", "VeskFile.esl"}));
  TBSArchive archive;
  archive.LoadFromFile((Output(game) / "VeskFile.bsa").string());
  EXPECT_EQ(archive.Version(), 105u);
  EXPECT_EQ(archive.FileCount(), 3u);
  // Written as meshes/Armor/a.nif: the stored name has lost its capital and its forward slashes.
  EXPECT_EQ(archive.ExtractFileData("meshes\\armor\\a.nif"), mesh);
  EXPECT_EQ(port.LogLines(),
            (std::vector<std::string>{
                "Background Archiver: Starting Archive Packing.",
                "Background Archiver: Packing Archive File...",
                "Background Archiver: Archive Packing: Done.",
                "Background Loader: Updated Skyrim Special Edition's Plugins.txt file!",
                Location(game),
            }));
  const auto messages = port.Messages();
  // The last message but one is the stamped status line with the short text. It is marked
  // OnlyStatus, and the log lines compared above do not contain it.
  EXPECT_EQ(messages[messages.size() - 2].Line,
            "[00:00] Packed files can be found in [ " +
                NativePath("VeskOutput/Skyrim Special Edition") + " ]");
  EXPECT_TRUE(messages[messages.size() - 2].OnlyStatus);
  // A run starts by setting the progress to 0 and the window to busy. The first number of "busy"
  // is 0 here and 1 in the effect that ends a run.
  EXPECT_EQ(port.Effects().front(), "progress 0");
  EXPECT_EQ(port.Effects()[1], "busy 0 0");
  EXPECT_FALSE(state.isBuildingArchive);
  // This game's list marks an active plugin with an asterisk; the older Skyrim in the next test
  // lists the bare name.
  EXPECT_EQ(PluginsTxt(game).back(), "*VeskFile.esl");
}

TEST_F(PackingRunTest, SkyrimWritesVersion104AndAnEsm) {
  games::TVeskGame& game = Game("TES5");
  const Bytes mesh = MakeBytes(40'000, 4);
  WriteData(game, "meshes/a.nif", mesh);
  // Only the file flags are given by hand. The archive flags must still get the compressed bit,
  // because Compress is on.
  ScanAndPack(game, {.Compress = true, .UseFlags = true, .FileFlags = 0x2});
  EXPECT_EQ(OutputNames(game), (std::set<std::string>{"VeskFile.bsa", "VeskFile.esm"}));
  TBSArchive archive;
  archive.LoadFromFile((Output(game) / "VeskFile.bsa").string());
  EXPECT_EQ(archive.Version(), 104u);
  EXPECT_NE(archive.ArchiveFlags() & kTES4CompressedFlag, 0u);
  EXPECT_EQ(archive.FileFlags(), 0x2u);
  EXPECT_EQ(archive.ExtractFileData("meshes\\a.nif"), mesh);
  EXPECT_EQ(PluginsTxt(game).back(), "VeskFile.esm");
}

TEST_F(PackingRunTest, Fallout4WithTexturesCopiedIntoTheGame) {
  games::TVeskGame& game = Game("FO4");
  const Bytes texture = MakeTexture({.Width = 64, .Height = 64, .Mips = 3}, 4, 5);
  const Bytes mesh = MakeBytes(9'000, 6);
  WriteData(game, "textures/armor/a.dds", texture);
  WriteData(game, "meshes/a.nif", mesh);
  ScanAndPack(game, {.AutoCopy = true, .MultiThread = true});

  EXPECT_EQ(OutputNames(game),
            (std::set<std::string>{"VeskFile - Main.ba2", "VeskFile - Textures.ba2", "VeskFile.esl",
                                   "VeskFile.ini"}));
  EXPECT_EQ(Extracted(Output(game) / "VeskFile - Main.ba2", "meshes\\a.nif"), mesh);
  // Extraction rebuilds the header; the pixel data comes back as it was.
  const Bytes extracted =
      Extracted(Output(game) / "VeskFile - Textures.ba2", "textures\\armor\\a.dds");
  // Has to stop the test on a mismatch: the comparison below takes its length from the original
  // and would read past the end of a shorter result.
  ASSERT_EQ(extracted.size(), texture.size());
  EXPECT_TRUE(std::equal(texture.begin() + kDDSHeaderSize, texture.end(),
                         extracted.begin() + kDDSHeaderSize));
  TBSArchive textures;
  textures.LoadFromFile((Output(game) / "VeskFile - Textures.ba2").string());
  EXPECT_EQ(textures.ArchiveType(), baFO4dds);
  for (const char* name :
       {"VeskFile.esl", "VeskFile.ini", "VeskFile - Main.ba2", "VeskFile - Textures.ba2"})
    EXPECT_EQ(ReadFileBytes(fs::path(game.DataFolderPath) / name),
              ReadFileBytes(Output(game) / name));
  // No location line at the end: with each file copied there is nothing to install by hand. When a
  // copy fails, the line comes back, as the read-only test below shows.
  EXPECT_EQ(port.LogLines(),
            (std::vector<std::string>{
                "Background Archiver: Starting Main Archive Packing.",
                "Background Archiver: Packing Main Archive File...",
                "Background Archiver: Main Archive Packing: Done.",
                "Background Archiver: Starting Texture Archive Packing.",
                "Background Archiver: Packing Texture Archive File...",
                "Background Archiver: Texture Archive Packing: Done.",
                "Background Loader: Updated Fallout 4's Plugins.txt file!",
                "Background Loader: Copied VeskFile.esl to Data folder!",
                "Background Loader: Copied VeskFile.ini to Data folder!",
                "Background Loader: Copied VeskFile - Main.ba2 to Data folder!",
                "Background Loader: Copied VeskFile - Textures.ba2 to Data folder!",
            }));
  // The window stays busy until the copies are done.
  EXPECT_EQ(port.Effects().back(), "busy 1 0");
}

TEST_F(PackingRunTest, SoundsTurnCompressionOffForEveryArchive) {
  games::TVeskGame& game = Game("FO4");
  WriteData(game, "textures/a.dds", MakeTexture({.Width = 64, .Height = 64}, 4, 7));
  // One sound among the files is enough: it goes into the main archive, yet the texture archive is
  // checked for the same effect.
  WriteData(game, "sound/fx/a.wav", MakeBytes(20'000, 8));
  ScanAndPack(game, {.Compress = true});
  for (const char* name : {"VeskFile - Main.ba2", "VeskFile - Textures.ba2"}) {
    TBSArchive archive;
    archive.LoadFromFile((Output(game) / name).string());
    for (const TBSFileFO4& file : archive.FilesFO4()) {
      // In these archives a packed size of 0 means that the data is stored as it is. Textures keep
      // their sizes per chunk, so the chunks are checked as well.
      EXPECT_EQ(file.PackedSize, 0u) << name;
      for (const TBSTexChunkRec& chunk : file.TexChunks) EXPECT_EQ(chunk.PackedSize, 0u) << name;
    }
  }
}

TEST_F(PackingRunTest, FailedFileSequentiallyAndInParallel) {
  for (bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "one after another");
    games::TVeskGame& game = Game("SSE");
    // The second round writes b.nif again after the first one removed it, so both start from the
    // same five files.
    for (const char* name : {"a", "b", "c", "d", "e"})
      WriteData(game, std::string("meshes/") + name + ".nif", MakeBytes(100, 9));
    // The scan has to come before the removal: its list then still names b.nif, and the failure
    // comes up while packing. The scan's own lines are cleared so that the log starts with the
    // archiver.
    Scan(game);
    port.Clear();
    fs::remove(fs::path(game.DataFolderPath) / "meshes/b.nif");
    Pack(game, {.MultiThread = parallel});

    const std::string failed = "Background Archiver: Error: Couldn't pack " +
                               NativePath("meshes/b.nif") +
                               " into Archive File: Cannot open file \"" + game.GetDataPath(true) +
                               NativePath("meshes/b.nif") + "\". " + FileNotFoundReason();
    // Progress lines depend on the order the files are taken in; the rest does not.
    std::vector<std::string> expected = {"Background Archiver: Starting Archive Packing.", failed};
    // Working in parallel gives a second error: saving finds that the record of b.nif never got
    // its data. One after another, the first error is the only one.
    if (parallel)
      expected.push_back(
          "Background Archiver: Error: Couldn't save Archive File: Archived file has no data: "
          "meshes\\b.nif");
    // Keeps the archiver's lines apart from its progress lines, whose number and place may differ
    // between rounds.
    std::vector<std::string> log;
    for (const std::string& line : port.LogLines())
      if (line.starts_with("Background Archiver: ") && !line.ends_with("Packing Archive File..."))
        log.push_back(line);
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(fs::is_empty(Path("VeskOutput")));  // no part of a failed run's set
    for (const auto& line : port.LogLines()) EXPECT_EQ(line.find("Done."), std::string::npos);
    port.Clear();
  }
}

TEST_F(PackingRunTest, NotATextureFailsAtCreation) {
  games::TVeskGame& game = Game("FO4");
  WriteData(game, "textures/fake.dds", ToBytes("not a texture"));
  ScanAndPack(game, {});
  const std::vector<std::string> log = port.LogLines();
  ASSERT_FALSE(log.empty());
  // The texture is read while the archive is being set up, so this error is the very first line,
  // ahead of any "Starting" line.
  EXPECT_TRUE(log[0].starts_with(
      "Background Archiver: Error: Couldn't create Archive File: Not a valid DDS file: " +
      game.GetDataPath(true) + NativePath("textures/fake.dds")))
      << log[0];
  EXPECT_TRUE(fs::is_empty(Path("VeskOutput")));
}

#ifdef _WIN32
// The read-only attribute holds for every user, but only files keep their contents with it.
bool MakeUnwritable(const fs::path& file) {
  // False tells the caller that nothing was locked, so it can skip its case.
  if (fs::is_directory(file)) return false;
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  return true;
}

// What the system says when another file is renamed over it, as copies into the game replace
// their targets; nothing when the system lets that happen (Wine does, Windows refuses).
std::string WriteRefusal(const fs::path& file) {
  // The attempt is made on a copy, so the file under test keeps its content and its attributes.
  const fs::path probe = file.string() + ".probe";
  const fs::path scratch = file.string() + ".scratch";
  fs::copy_file(file, probe);
  MakeUnwritable(probe);
  WriteFileBytes(scratch, ToBytes("new"));
  std::error_code error;
  fs::rename(scratch, probe, error);
  // Windows does not delete a read-only file, so the attribute is taken off before the probe is
  // removed.
  fs::permissions(probe, fs::perms::owner_all);
  fs::remove(probe);
  fs::remove(scratch);
  return error ? error.message() : std::string();
}
#else
// Read-only for root too: the immutable attribute, where the file system has it.
bool MakeUnwritable(const fs::path& file) {
  // Enough for an ordinary user. Root is not bound by the mode bits, so the steps below add the
  // immutable attribute for it.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (geteuid() != 0) return true;
  const int fd = ::open(file.c_str(), O_RDONLY);
  int flags = 0;
  // Each step runs only if the one before it worked. The present flags are read first and written
  // back with one bit added, so the others survive; where the file system lacks the attribute, the
  // result is false.
  const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (fd >= 0) ::close(fd);
  return done;
}

// Gets the reason from the system by trying to write, since the text depends on whether the mode
// bits or the immutable attribute stand in the way.
std::string WriteRefusal(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY);
  const std::string reason = std::strerror(errno);
  if (fd >= 0) ::close(fd);
  return reason;
}
#endif

// Undoes MakeUnwritable, whichever way it locked the file. The attribute has to go before the
// permissions, because an immutable file refuses a change of mode. Where the flags cannot be read,
// that step is passed over.
void MakeWritable(const fs::path& file) {
#ifndef _WIN32
  const int fd = ::open(file.c_str(), O_RDONLY);
  int flags = 0;
  if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  if (fd >= 0) ::close(fd);
#endif
  fs::permissions(file, fs::perms::owner_all);
}

TEST_F(PackingRunTest, ReadOnlyTargetReportsTheReasonAndTheLocation) {
  games::TVeskGame& game = Game("SSE");
  WriteData(game, "meshes/a.nif", MakeBytes(100, 10));
  const fs::path target = fs::path(game.DataFolderPath) / "VeskFile.bsa";
  WriteFileBytes(target, ToBytes("old"));
  if (!MakeUnwritable(target)) GTEST_SKIP() << "no way to make a file read-only for root here";
  const std::string reason = WriteRefusal(target);
  if (reason.empty()) GTEST_SKIP() << "this system replaces a read-only file by renaming over it";
  ScanAndPack(game, {.AutoCopy = true});
  // Unlocked before the checks, so the test folder can be removed whatever they find.
  MakeWritable(target);

  const std::vector<std::string> log = port.LogLines();
  // The order matters: the plugin is copied first, the archive then fails with the system's
  // reason, and the location follows because one file is left to install by hand.
  const std::vector<std::string> tail(log.end() - 3, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "Background Loader: Copied VeskFile.esl to Data folder!",
                      "Background Loader: Couldn't copy VeskFile.bsa to Data Folder: " + reason,
                      Location(game),
                  }));
  // A failed copy must not have emptied or cut short the file already in the game.
  EXPECT_EQ(ReadFileBytes(target), ToBytes("old"));
}

TEST_F(PackingRunTest, OutputFolderLifeCycle) {
  games::TVeskGame& game = Game("SSE");
  WriteData(game, "meshes/a.nif", MakeBytes(100, 11));
  // A file from an earlier run must be gone afterwards, because the output folder is replaced as a
  // whole.
  WriteFileBytes(Output(game) / "leftover.txt", ToBytes("old"));
  WriteFileBytes(Path("keep/precious.txt"), ToBytes("mine"));
#ifndef _WIN32  // MinGW's standard library cannot create symbolic links
  // Removing the old folder must remove the link itself and not follow it: the file behind it has
  // to survive.
  fs::create_directory_symlink(Path("keep"), Output(game) / "link");
#endif
  ScanAndPack(game, {});
  EXPECT_EQ(OutputNames(game), (std::set<std::string>{"VeskFile.bsa", "VeskFile.esl"}));
  EXPECT_EQ(ReadFileBytes(Path("keep/precious.txt")), ToBytes("mine"));
}

TEST_F(PackingRunTest, UnwritableOutputFolderIsAnErrorAndNoLocationIsShown) {
  games::TVeskGame& game = Game("SSE");
  WriteData(game, "meshes/a.nif", MakeBytes(100, 12));
  // Scan and Pack are called apart so that the obstacle can be put in place between them: a plain
  // file where the output folder should be.
  Scan(game);
  port.Clear();
  fs::remove_all(Path("VeskOutput"));
  WriteFileBytes(Path("VeskOutput"), ToBytes("a file in the way"));
  Pack(game, {});
  const std::vector<std::string> log = port.LogLines();
  // Just two lines: the error, then the plugin list, which is updated all the same. A location
  // would point to a folder that does not exist.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].starts_with("Background Loader: Error: ")) << log[0];
  EXPECT_NE(log[0].find("VeskOutput"), std::string::npos) << log[0];
  EXPECT_EQ(log[1], "Background Loader: Updated Skyrim Special Edition's Plugins.txt file!");
  EXPECT_EQ(port.Effects().back(), "busy 1 0");
}

// The copies run after the main steps; a failure there still ends the run: an error line, the
// window idle again, the location shown for installing by hand.
TEST_F(PackingRunTest, AFailingClosingStepStillEndsTheRun) {
  games::TVeskGame& game = Game("SSE");
  WriteData(game, "meshes/a.nif", MakeBytes(100, 18));
  // The length is given because the text would otherwise end at the NUL: 8 characters, the NUL and
  // 4 more make 13.
  game.BSAMainName = std::string("VeskFile\0.bsa", 13);  // no path may hold a NUL
  ScanAndPack(game, {.AutoCopy = true});
  const std::vector<std::string> log = port.LogLines();
  ASSERT_GE(log.size(), 3u);
  // The plugin has an ordinary name and is copied before the archive's name causes the error.
  EXPECT_EQ(log[log.size() - 3], "Background Loader: Copied VeskFile.esl to Data folder!");
  EXPECT_TRUE(log[log.size() - 2].starts_with(
      "Background Loader: Error: Path holds a character that is not allowed"))
      << log[log.size() - 2];
  EXPECT_EQ(log.back(), Location(game));
  EXPECT_FALSE(state.isBuildingArchive);
  const std::vector<std::string> effects = port.Effects();
  // Looked for anywhere in the list: the test asks that the window becomes idle, not that this is
  // the last effect.
  EXPECT_NE(std::find(effects.begin(), effects.end(), "busy 1 0"), effects.end());
}

// A new root chosen for the game after its scan: the lists still name the files of the folder
// they were scanned in, and the archive holds their paths below that folder.
TEST_F(PackingRunTest, ANewRootAfterTheScanDoesNotChangeTheNames) {
  games::TVeskGame& game = Game("SSE");
  const Bytes mesh = MakeBytes(100, 19);
  WriteData(game, "meshes/a.nif", mesh);
  Scan(game);
  port.Clear();
  // The new root gets the master file alone and no mesh, so the archive can hold the mesh only if
  // packing still reads it from the folder that was scanned.
  WriteFileBytes(Path("Skyrim Special Edition Copy/Data/Skyrim.esm"), ToBytes("TES4"));
  game.DataFolderPath = Path("Skyrim Special Edition Copy").string();
  // Makes the game work out its paths again from the new root. The assertion that follows makes
  // sure the move took effect; without it, packing from the old folder would prove nothing.
  game.ReInit();
  ASSERT_TRUE(game.isValidPath);
  Pack(game, {});
  TBSArchive archive;
  archive.LoadFromFile((Output(game) / "VeskFile.bsa").string());
  ASSERT_EQ(archive.FileCount(), 1u);
  EXPECT_EQ(archive.ExtractFileData("meshes\\a.nif"), mesh);
}

// A run that fails leaves the last run's output as it was, and nothing beside it; a whole run
// replaces it.
TEST_F(PackingRunTest, OnlyAWholeRunReplacesTheOutputFolder) {
  games::TVeskGame& game = Game("SSE");
  WriteData(game, "meshes/a.nif", MakeBytes(100, 23));
  ScanAndPack(game, {});
  // A snapshot to compare with once the second run has failed.
  const auto first = FilesBelow(Output(game));
  WriteData(game, "meshes/b.nif", MakeBytes(100, 24));
  Scan(game);
  // Removed after the scan, so the list names a file that cannot be opened and the run has to
  // fail.
  fs::remove(fs::path(game.DataFolderPath) / "meshes/b.nif");
  port.Clear();
  Pack(game, {});
  const std::vector<std::string> log = port.LogLines();
  // Without this proof that the run failed, the unchanged output checked below would mean little.
  ASSERT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.starts_with("Background Archiver: Error: Couldn't pack ");
  })) << testing::PrintToString(log);
  // Counts what lies directly in VeskOutput; the empty braces stand for the end iterator. A count
  // of 1 means the game's folder and no unfinished one beside it.
  const auto entries = [&] { return std::distance(fs::directory_iterator(Path("VeskOutput")), {}); };
  EXPECT_EQ(entries(), 1);
  EXPECT_EQ(FilesBelow(Output(game)), first);

  // With the file back, the same steps give a whole run, and its archive must hold the new mesh.
  WriteData(game, "meshes/b.nif", MakeBytes(100, 24));
  ScanAndPack(game, {});
  EXPECT_EQ(entries(), 1);
  EXPECT_EQ(Extracted(Output(game) / "VeskFile.bsa", "meshes\\b.nif"), MakeBytes(100, 24));
}

class Archive2Test : public PackingRunTest {
 protected:
  // A stand-in packer: prints in pieces, records its folder and list, writes the archive.
  std::string WriteFakePacker() {
    const fs::path packer = Path("Tools/Archive2/Archive2.exe");
    fs::create_directories(packer.parent_path());
    fs::copy_file(VESK_FAKE_ARCHIVE2_EXE, packer);
    return packer.string();
  }
};

TEST_F(Archive2Test, Fallout76TexturesGoToThePacker) {
  games::TVeskGame& game = Game("FO76");
  game.ArchivePath = WriteFakePacker();
  WriteData(game, "textures/a.dds", MakeTexture({.Width = 64, .Height = 64}, 4, 13));
  WriteData(game, "textures/b.dds", MakeTexture({.Width = 64, .Height = 64}, 4, 14));
  WriteData(game, "meshes/a.nif", MakeBytes(100, 15));
  ScanAndPack(game, {.UseArchive2 = true});

  // The packer-*.txt files were written to the packer's working folder, so finding them here shows
  // that this folder became the output. TempArchiveFileList.txt is not among them: it has been
  // removed again after use.
  EXPECT_EQ(OutputNames(game),
            (std::set<std::string>{"VeskFile - Main.ba2", "VeskFile - Textures.ba2", "VeskFile.esm",
                                   "VeskFile.ini", "packer-arguments.txt", "packer-folder.txt",
                                   "packer-list.txt"}));
  // The packer wrote beside the output folder, into the folder that then took its place.
  const Bytes packerFolder = ReadFileBytes(Output(game) / "packer-folder.txt");
  EXPECT_EQ(fs::path(std::string(packerFolder.begin(), packerFolder.end() - 1)).parent_path(),
            fs::canonical(Path("VeskOutput")));
  EXPECT_EQ(ReadFileBytes(Output(game) / "packer-arguments.txt"),
            ToBytes("-c=VeskFile - Textures.ba2 -s=TempArchiveFileList.txt -f=DDS "
                    "-compression=Default -q\n"));
  // The packer expects one path to a line, ended by CR LF, in the order of the scanned texture
  // list.
  std::string list;
  for (const std::string& file : state.textureList) list += file + "\r\n";
  EXPECT_EQ(ReadFileBytes(Output(game) / "packer-list.txt"), ToBytes(list));

  const std::string packing = "Archive2: Packing Texture Archive File...";
  std::vector<std::string> log = port.LogLines();
  log.erase(log.begin(), log.begin() + 3);  // the main archive's lines
  EXPECT_EQ(log, (std::vector<std::string>{
                     "Archive2: Starting...", packing, "Archive2: " + std::string(255, 'x'),
                     packing, "Archive2: " + std::string(255, 'x'), packing,
                     "Archive2: " + std::string(90, 'x'), packing, "Archive2: line one\r\nline two",
                     packing, "Archive2: ", packing, "Archive2: Texture Archive Packing: Done.",
                     "Background Loader: Updated Fallout 76's Plugins.txt file!", Location(game)}));
}

TEST_F(Archive2Test, PackerThatCannotStartIsAnError) {
  games::TVeskGame& game = Game("FO76");
  // Neither the program nor its folder exists, so the start itself fails.
  game.ArchivePath = Path("nowhere/Archive2.exe").string();
  WriteData(game, "textures/a.dds", MakeTexture({.Width = 64, .Height = 64}, 4, 16));
  ScanAndPack(game, {.UseArchive2 = true});
  const std::vector<std::string> log = port.LogLines();
  ASSERT_GE(log.size(), 1u);
#ifdef _WIN32
  // The command line as the system got it, and its reason for a folder that is not there.
  EXPECT_TRUE(log[0].starts_with("Archive2: Error: Cannot start \"" + game.ArchivePath + "\" -c="))
      << log[0];
  EXPECT_TRUE(log[0].ends_with(": " + platform::SystemErrorMessage(ERROR_FILE_NOT_FOUND)) ||
              log[0].ends_with(": " + platform::SystemErrorMessage(ERROR_PATH_NOT_FOUND)))
      << log[0];
#else
  EXPECT_EQ(log[0],
            "Archive2: Error: Cannot start " + game.ArchivePath + ": " + FileNotFoundReason());
#endif
  // The list written for the packer must not stay in the output when the packer never ran.
  EXPECT_FALSE(fs::exists(Output(game) / "TempArchiveFileList.txt"));
}

// After any failed packing step the game's Data folder is left alone: nothing copied, no
// "Copied" line, no location; a failed packer's partial archive does not stay behind either.
TEST_F(Archive2Test, NothingIsCopiedAfterAFailedStep) {
  // Each case names a game, a way to break one step after the scan and the start of the expected
  // error. Break returns the function that repairs the damage, or an empty one if the damage
  // cannot be done on this system.
  const struct {
    const char* Name;
    const char* ShortName;
    // Breaks one step after the scan; returns what mends it again.
    std::function<std::function<void()>(games::TVeskGame&)> Break;
    std::string Error;  // how the first error line begins
  } cases[] = {
      {"the output folder cannot be replaced", "SSE",
       [this](games::TVeskGame& game) -> std::function<void()> {
         Pack(game, {});  // a previous run's results wait in the folder
         const fs::path output = Output(game);
         const bool locked = MakeUnwritable(output);
         // MakeUnwritable may have taken the write permission before it failed to set the
         // attribute, so a failed attempt is undone here too.
         if (!locked) MakeWritable(output);
         // The path is captured by value because the repair runs after this function has returned.
         return locked ? std::function<void()>([output] { MakeWritable(output); }) : nullptr;
       },
       "Background Loader: Error: Cannot replace folder \"VeskOutput/Skyrim Special Edition\". "},
      {"a file cannot be packed", "SSE",
       [](games::TVeskGame& game) -> std::function<void()> {
         fs::remove(fs::path(game.DataFolderPath) / "meshes/a.nif");
         return [] {};
       },
       "Background Archiver: Error: Couldn't pack " + NativePath("meshes/a.nif") +
           " into Archive File: "},
#ifndef _WIN32  // the stand-in packer is a shell script
      {"the packer fails", "FO76",
       [this](games::TVeskGame& game) -> std::function<void()> {
         // The script writes a small archive before it fails, so there is a partial file whose
         // removal can be checked.
         game.ArchivePath = Path("Tools/Archive2/Archive2.exe").string();
         WriteFileBytes(game.ArchivePath, ToBytes("#!/bin/sh\n"
                                                  "printf 'BA2' > 'VeskFile - Textures.ba2'\n"
                                                  "exit 2\n"));
         fs::permissions(game.ArchivePath, fs::perms::owner_all);
         return [] {};
       },
       "Archive2: Error: Archive2 ended with exit code 2."},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    games::TVeskGame& game = Game(c.ShortName);
    WriteData(game, "meshes/a.nif", MakeBytes(100, 20));
    WriteData(game, "textures/a.dds", MakeTexture({.Width = 64, .Height = 64}, 4, 21));
    Scan(game);
    const std::function<void()> mend = c.Break(game);
    if (!mend) {
      std::cout << "skipped: no way to lock a folder for root here\n";
      continue;
    }
    // Drops the lines of the scan and also those of the first case's earlier, successful run,
    // which include a location line and would fail the checks below.
    port.Clear();
    // The same settings serve all cases: the external packer applies to Fallout 76 alone and
    // changes nothing for the other game.
    Pack(game, {.AutoCopy = true, .UseArchive2 = true});
    // Repaired before the checks, since a failed ASSERT leaves the function and would leave the
    // folder locked.
    mend();

    const std::vector<std::string> log = port.LogLines();
    const auto error = std::find_if(log.begin(), log.end(), [](const std::string& line) {
      return line.find("Error: ") != std::string::npos;
    });
    // Must end the test if there is no error line, because the iterator is dereferenced next.
    ASSERT_NE(error, log.end());
    EXPECT_TRUE(error->starts_with(c.Error)) << *error;
    for (const std::string& line : log) {
      EXPECT_FALSE(line.starts_with("Background Loader: Copied")) << line;
      EXPECT_EQ(line.find("Packed files can be found"), std::string::npos) << line;
    }
    // The file names of a set begin with VeskFile, so this covers the plugin and the archives
    // alike.
    for (const auto& entry : fs::directory_iterator(game.DataFolderPath))
      EXPECT_FALSE(entry.path().filename().string().starts_with("VeskFile")) << entry.path();
    if (game.isBA2) {
      EXPECT_FALSE(fs::exists(game.BSATexturePath));
    }
    EXPECT_FALSE(state.isBuildingArchive);
    // A failed step must still end the run with the window idle.
    EXPECT_EQ(port.Effects().back(), "busy 1 0");
  }
}

// The real packer is a Windows program: on Linux it runs through Wine, in the game's own prefix.
TEST_F(Archive2Test, AWindowsPackerRunsThroughWineInTheGamesPrefix) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows runs the packer itself; Wine is the way of other systems";
#else
  games::TVeskGame& game = Game("FO76");
  game.ArchivePath = Path("Tools/Archive2/Archive2.exe").string();
  game.WinePrefix = Path("fo76-prefix").string();
  // MZ are the first two bytes of a Windows program. The rest is not needed, because the wine
  // script below does not run the file.
  WriteFileBytes(game.ArchivePath, ToBytes("MZ"));
  // Stands in for Wine: it notes the prefix and the program it was given, then writes the archive
  // that the packer would have written.
  WriteFileBytes(Path("bin/wine"), ToBytes("#!/bin/sh\n"
                                           "echo \"$WINEPREFIX $1\" > wine.txt\n"
                                           "printf 'BA2' > 'VeskFile - Textures.ba2'\n"));
  fs::permissions(Path("bin/wine"), fs::perms::owner_all);
  WriteData(game, "textures/a.dds", MakeTexture({.Width = 64, .Height = 64}, 4, 22));
  {
    // The test's folder comes first, so its wine is found before an installed one; the system
    // folders stay in the path after it. The block confines the change to the packing.
    const TScopedVariable path("PATH", Path("bin").string() + ":/usr/bin:/bin");
    ScanAndPack(game, {.UseArchive2 = true});
  }
  // The prefix must be the game's own, and the packer's path the first argument given to wine.
  EXPECT_EQ(ReadFileBytes(Output(game) / "wine.txt"),
            ToBytes(game.WinePrefix + " " + game.ArchivePath + "\n"));
  EXPECT_EQ(ReadFileBytes(Output(game) / "VeskFile - Textures.ba2"), ToBytes("BA2"));
#endif
}

TEST_F(Archive2Test, OnlyFallout76UsesThePacker) {
  games::TVeskGame& game = Game("FO4");
  game.ArchivePath = WriteFakePacker();
  WriteData(game, "textures/a.dds", MakeTexture({.Width = 64, .Height = 64}, 4, 17));
  ScanAndPack(game, {.UseArchive2 = true});
  EXPECT_EQ(OutputNames(game),
            (std::set<std::string>{"VeskFile - Textures.ba2", "VeskFile.esl", "VeskFile.ini"}));
  // Compares sizes only, since extraction rebuilds the texture's header and its bytes may differ
  // from the original.
  EXPECT_EQ(Extracted(Output(game) / "VeskFile - Textures.ba2", "textures\\a.dds").size(),
            ReadFileBytes(fs::path(game.DataFolderPath) / "textures/a.dds").size());
}

}  // namespace
}  // namespace vesk::test
