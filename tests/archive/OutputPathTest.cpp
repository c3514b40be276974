/*
 * Checks that PrepareTarget creates the folders a target needs, yet refuses a path that meets a
 * symbolic link below the output folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/OutputPath.h"
#include "tests/support/TestSupport.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
class PrepareTargetTest : public test::TempDirTest {};

TEST_F(PrepareTargetTest, LinksInsideTheFolderAreNeverPassedThrough) {
#ifdef _WIN32
  GTEST_SKIP() << "MinGW's standard library cannot create symbolic links";
#endif
  const fs::path out = Path("out");
  fs::create_directories(out / "plain");
  fs::create_directories(Path("outside"));
  fs::create_directory_symlink(Path("outside"), out / "linked");
  test::WriteFileBytes(Path("outside/target.txt"), test::ToBytes("keep"));
  // A link as the last part counts too: plain is a real folder, but writing file.txt would
  // overwrite outside/target.txt.
  fs::create_symlink(Path("outside/target.txt"), out / "plain" / "file.txt");

  EXPECT_FALSE(PrepareTarget(out, RelativeTarget("linked\\deeper\\a.txt")));
  EXPECT_FALSE(PrepareTarget(out, RelativeTarget("linked\\a.txt")));
  EXPECT_FALSE(PrepareTarget(out, RelativeTarget("plain\\file.txt")));
  // The refusal has to come before folders are made, or linked\deeper would already exist outside.
  EXPECT_FALSE(fs::exists(Path("outside/deeper")));

  EXPECT_TRUE(PrepareTarget(out, RelativeTarget("plain\\new\\b.txt")));
  EXPECT_TRUE(fs::is_directory(out / "plain" / "new"));
  EXPECT_EQ(test::ReadFileBytes(Path("outside/target.txt")), test::ToBytes("keep"));
}

}  // namespace
}  // namespace vesk
