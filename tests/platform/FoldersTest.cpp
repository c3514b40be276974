// Making folders, copying files into them and clearing them again, also where the paths pass 260
// characters: Windows' limit for the standard library's file calls, which the platform layer's
// long-path form lifts.
#include "platform/Folders.h"

#include <string>

#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/FileOperations.h"
#include "platform/Paths.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;

class FoldersTest : public test::TempDirTest {
 protected:
  // Four levels of 70 characters below `top`: with a file name, well past 260 characters.
  fs::path Deep(const fs::path& top) const {
    fs::path deep = top;
    for (const char c : {'a', 'b', 'c', 'd'}) deep /= std::string(70, c);
    return deep;
  }
};

TEST_F(FoldersTest, LongPathsAreMadeCopiedIntoAndCleared) {
  const fs::path output = Path("VeskOutput");
  const fs::path deep = Deep(output);
  ASSERT_GT(FromFsPath(deep / "VeskFile.bsa").size(), 300u);
  CreateFolders(deep);
  CreateFolders(deep);  // there already: no failure
  EXPECT_TRUE(FolderExists(deep));

  // Copied in as into a game's Data folder: a new file, then one replaced.
  const fs::path target = deep / "VeskFile.bsa";
  for (const std::uint32_t seed : {1u, 2u}) {
    const fs::path source = Path("VeskFile" + std::to_string(seed) + ".bsa");
    test::WriteFileBytes(source, test::MakeBytes(70'000 + seed, seed));
    ASSERT_FALSE(CopyFileAtomically(source, target));
    EXPECT_EQ(test::ReadFileBytes(target), test::ReadFileBytes(source));
  }
  std::error_code error;
  EXPECT_EQ(FileSize(target, error), 70'002u);
  EXPECT_FALSE(error) << error.message();
  EXPECT_EQ(PathKind(target), TPathKind::pkFile);
  WriteFileAtomically(deep / "VeskFile.esl", test::ToBytes("TES4"));
  EXPECT_EQ(ReadWholeFile(deep / "VeskFile.esl"), test::ToBytes("TES4"));

  // Clearing takes files and folders on every level, empty ones too.
  CreateFolders(deep / "empty");
  test::WriteFileBytes(output / std::string(70, 'a') / "beside.txt", test::ToBytes("old"));
  DeleteFolderTree(output);
  EXPECT_EQ(PathKind(output), TPathKind::pkNone);
  DeleteFolderTree(output);  // not there: no failure
}

TEST_F(FoldersTest, SingleFilesPastTwoHundredSixtyCharacters) {
  const fs::path folder = Deep(Dir());
  CreateFolders(folder);
  const fs::path first = folder / "first.bin";
  const fs::path second = folder / "second.bin";
  test::WriteFileBytes(first, test::MakeBytes(5000, 3));
  std::error_code error;
  MoveFileOver(first, second, error);
  EXPECT_FALSE(error) << error.message();
  EXPECT_EQ(PathKind(first), TPathKind::pkNone);
  EXPECT_EQ(test::ReadFileBytes(second), test::MakeBytes(5000, 3));
  EXPECT_TRUE(RemoveFile(second, error));
  EXPECT_FALSE(error) << error.message();
  EXPECT_FALSE(RemoveFile(second, error));  // gone: nothing to remove, and no failure
  EXPECT_FALSE(error) << error.message();
  FileSize(second, error);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace vesk::platform
