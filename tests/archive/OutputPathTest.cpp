#include <gtest/gtest.h>

#include <filesystem>

#include "archive/OutputPath.h"
#include "tests/support/TestSupport.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using enum TNameVerdict;

TEST(OutputPath, StoredNamesAreJudgedByTheRulesOfTheSystem) {
  struct Case {
    const char* Name;
    TNameVerdict Posix;
    TNameVerdict Windows;
  };
  const Case cases[] = {
      {"meshes\\a.nif", nvAccepted, nvAccepted},
      {"meshes/sub\\a.nif", nvAccepted, nvAccepted},
      {"..\\up.txt", nvLeavesFolder, nvLeavesFolder},
      {"c:\\x.txt", nvLeavesFolder, nvLeavesFolder},
      {"\\abs.txt", nvLeavesFolder, nvLeavesFolder},
      {"a\\\\b.txt", nvLeavesFolder, nvLeavesFolder},
      {"dot\\.\\d.txt", nvLeavesFolder, nvLeavesFolder},
      {"con\\..\\..\\up.txt", nvLeavesFolder, nvLeavesFolder},  // leaving weighs more
      {"sounds\\CON", nvAccepted, nvNotWindowsName},
      {"sounds\\con.wav", nvAccepted, nvNotWindowsName},
      {"Nul.tar.gz\\x.txt", nvAccepted, nvNotWindowsName},
      {"a\\prn", nvAccepted, nvNotWindowsName},
      {"a\\aux .txt", nvAccepted, nvNotWindowsName},
      {"a\\COM1", nvAccepted, nvNotWindowsName},
      {"a\\com9.log", nvAccepted, nvNotWindowsName},
      {"a\\LPT5", nvAccepted, nvNotWindowsName},
      {"a\\trailingdot.", nvAccepted, nvNotWindowsName},
      {"trailing \\space.txt", nvAccepted, nvNotWindowsName},
      {"a\\COM0", nvAccepted, nvAccepted},
      {"a\\COM10", nvAccepted, nvAccepted},
      {"a\\LPT", nvAccepted, nvAccepted},
      {"a\\console.txt", nvAccepted, nvAccepted},
      {"a\\nul_x.txt", nvAccepted, nvAccepted},
      {"a\\.hidden", nvAccepted, nvAccepted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeStoredName(c.Name, false), c.Posix) << c.Name;
    EXPECT_EQ(JudgeStoredName(c.Name, true), c.Windows) << c.Name;
  }
}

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
  fs::create_symlink(Path("outside/target.txt"), out / "plain" / "file.txt");

  EXPECT_FALSE(PrepareTarget(out, RelativeTarget("linked\\deeper\\a.txt")));
  EXPECT_FALSE(PrepareTarget(out, RelativeTarget("linked\\a.txt")));
  EXPECT_FALSE(PrepareTarget(out, RelativeTarget("plain\\file.txt")));
  EXPECT_FALSE(fs::exists(Path("outside/deeper")));

  EXPECT_TRUE(PrepareTarget(out, RelativeTarget("plain\\new\\b.txt")));
  EXPECT_TRUE(fs::is_directory(out / "plain" / "new"));
  EXPECT_EQ(test::ReadFileBytes(Path("outside/target.txt")), test::ToBytes("keep"));
}

}  // namespace
}  // namespace vesk
