/*
 * Checks that replacing or copying a file takes effect whole or not at all. The tests put a file
 * or folder in place, run the operation, then compare the bytes and list the folder, so that a
 * leftover temporary file shows up as an extra entry. Failures are provoked by a folder in the
 * way, a read-only target and a limit on file size. The last test takes names outside ASCII
 * through the file functions and into an error message.
 */
#include "platform/AtomicFile.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public test::TempDirTest {};

using test::EntryNames;

TEST_F(AtomicFileTest, ReplacesAnExistingFileAndLeavesNothingElse) {
  const fs::path path = Path("VeskFile.esm");
  // Far longer than the new contents, so old bytes left behind the new end would show.
  test::WriteFileBytes(path, test::MakeBytes(100'000, 1));
  const test::Bytes contents = test::ToBytes("TES4 new");
  WriteFileAtomically(path, contents);
  EXPECT_EQ(test::ReadFileBytes(path), contents);
  // Empty contents are valid and leave an empty file, not a missing one.
  WriteFileAtomically(path, {});
  EXPECT_TRUE(test::ReadFileBytes(path).empty());
  EXPECT_EQ(EntryNames(Dir()), std::vector<std::string>{"VeskFile.esm"});
}

TEST_F(AtomicFileTest, AReplaceThatFailsKeepsWhatWasThereAndNamesTheFile) {
  const fs::path folder = Path("plugins.txt");  // a folder cannot be replaced by a file
  test::WriteFileBytes(folder / "inside.txt", test::ToBytes("kept"));
  try {
    WriteFileAtomically(folder, test::ToBytes("new"));
    ADD_FAILURE() << "no error";
  } catch (const EFileError& e) {
    // Position 0 means the message starts with this text. What follows is not compared, as the
    // reason can differ between systems.
    EXPECT_EQ(std::string(e.what()).find("Cannot replace file \"" + FromFsPath(folder) + "\". "),
              0u)
        << e.what();
  }
  EXPECT_EQ(test::ReadFileBytes(folder / "inside.txt"), test::ToBytes("kept"));
  // The failed attempt must also clear away what it had written beside the target.
  EXPECT_EQ(EntryNames(Dir()), std::vector<std::string>{"plugins.txt"});
}

// A read-only file is refused, as writing it in place would be, and stays as it was; the rename
// alone would replace it.
TEST_F(AtomicFileTest, AReadOnlyFileIsNotReplaced) {
  const fs::path path = Path("plugins.txt");
  test::WriteFileBytes(path, test::ToBytes("mine"));
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(path, readOnly);
  try {
    WriteFileAtomically(path, test::ToBytes("new"));
    ADD_FAILURE() << "no error";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot replace file \"" + FromFsPath(path) + "\". The file is read-only.");
  }
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
  // Write access is given back after the check above, since Windows does not delete a read-only
  // file and the temporary folder has to be removed.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(test::ReadFileBytes(path), test::ToBytes("mine"));
  EXPECT_EQ(EntryNames(Dir()), std::vector<std::string>{"plugins.txt"});
}

#ifndef _WIN32
TEST_F(AtomicFileTest, TheReplacementKeepsThePermissions) {
  const fs::path path = Path("plugins.txt");
  test::WriteFileBytes(path, test::ToBytes("mine"));
  // Group write is a bit that the common umask of 022 takes from new files, so it survives only if
  // the mode is carried over to the replacement.
  const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::group_write;
  fs::permissions(path, shared, fs::perm_options::replace);
  WriteFileAtomically(path, test::ToBytes("new"));
  EXPECT_EQ(fs::status(path).permissions(), shared);
  EXPECT_EQ(test::ReadFileBytes(path), test::ToBytes("new"));
}

// A copy into the game's Data folder that the disk cuts short leaves the earlier file whole.
TEST_F(AtomicFileTest, ACopyCutShortKeepsTheEarlierFile) {
  const fs::path source = Path("out/VeskFile.bsa");
  const fs::path target = Path("Data/VeskFile.bsa");
  test::WriteFileBytes(source, test::MakeBytes(256 * 1024, 3));
  test::WriteFileBytes(target, test::ToBytes("earlier"));
  // The limit is set in a child process, so the parent can still copy the full file further down.
  const pid_t child = fork();
  if (child == 0) {
    // 64 KiB against a source of 256 KiB, so the copy fails after part of the data is written.
    test::LimitFileSize(64 * 1024);
    // The result converts to true on failure, so exit code 0 means that the copy failed as
    // expected. _exit leaves without running the fixture's cleanup, which would delete the folder
    // the parent still needs.
    _exit(CopyFileAtomically(source, target) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WIFEXITED comes first because the exit code has a meaning only if the child was not ended by a
  // signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy did not fail";
  EXPECT_EQ(test::ReadFileBytes(target), test::ToBytes("earlier"));
  EXPECT_EQ(EntryNames(target.parent_path()), std::vector<std::string>{"VeskFile.bsa"});

  // False means success here. The same copy without the limit goes through, so the failure above
  // came from the limit.
  EXPECT_FALSE(CopyFileAtomically(source, target));
  EXPECT_EQ(test::ReadFileBytes(target), test::ReadFileBytes(source));
  EXPECT_EQ(EntryNames(target.parent_path()), std::vector<std::string>{"VeskFile.bsa"});
}
#endif

// Names outside ASCII, and outside the code page, in the folder and in the file name: every file
// operation must pass them to the system unchanged.
TEST_F(AtomicFileTest, FileNamesOutsideAsciiRoundTrip) {
  const std::string folderName = "Spiele \xC3\x9C";
  // UTF-8 names with characters of two, three and four bytes. The four-byte one needs a surrogate
  // pair in the UTF-16 paths of Windows.
  const std::vector<std::string> names = {"Caf\xC3\xA9.esp", "\xE2\x82\xAC.esm",
                                          "\xE6\x97\xA5\xE6\x9C\xAC.esm", "\xF0\x9F\x98\x80.txt"};
  const fs::path folder = Dir() / ToFsPath(folderName);
  fs::create_directories(folder);
  for (const std::string& name : names) {
    const fs::path path = folder / ToFsPath(name);
    const std::string text = FromFsPath(path);
    EXPECT_NE(text.find(folderName), std::string::npos) << text;
    WriteFileAtomically(path, test::ToBytes(name));
    EXPECT_TRUE(FileExists(text)) << name;
    EXPECT_EQ(ReadWholeFile(path), test::ToBytes(name)) << name;
    // Writes over the file just made, now as text, with a character outside ASCII in the contents
    // as well as in the name.
    WriteTextFile(path, {"line", "caf\xC3\xA9"});
    EXPECT_EQ(ReadTextFile(path), (std::vector<std::string>{"line", "caf\xC3\xA9"})) << name;
  }
  std::vector<std::string> sorted = names;
  // std::string compares bytes as unsigned, so the name that begins with an ASCII letter sorts
  // before those that begin with a byte above 0x7F.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(EntryNames(folder), sorted);

  const fs::path missing = folder / ToFsPath("\xE6\x97\xA5 missing.esm");
  try {
    TFileHandle file(missing, TFileMode::fmOpenRead);
    ADD_FAILURE() << "no error";
  } catch (const EFileError& e) {
    // The error must carry the name in the same UTF-8 form that FromFsPath gives.
    EXPECT_EQ(std::string(e.what()).find("Cannot open file \"" + FromFsPath(missing) + "\". "), 0u)
        << e.what();
  }
}

}  // namespace
}  // namespace vesk::platform
