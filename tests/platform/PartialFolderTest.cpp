// A folder written beside its target and put in its place only when complete: the target keeps
// its old files until then, and no folder is left beside it either way, also where the paths pass
// 260 characters.
#include "platform/PartialFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/FileOperations.h"
#include "platform/FolderEntries.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;

class PartialFolderTest : public test::TempDirTest {
 protected:
  // The names in a folder, read through the platform layer, which reads long paths on Windows.
  std::set<std::string> Names(const fs::path& folder) const {
    std::error_code error;
    std::set<std::string> names;
    for (const TFolderEntry& entry : ReadFolder(folder, error))
      names.insert(FromFsPath(entry.Path.filename()));
    return names;
  }
};

TEST_F(PartialFolderTest, TheTargetChangesOnlyWhenTheFolderIsComplete) {
  const struct {
    const char* Name;
    bool Long;       // four levels of 70 characters in front of the target
    bool OldFolder;  // the target holds an earlier folder
    bool Completed;
  } cases[] = {
      {"completed over an earlier folder", false, true, true},
      {"completed where there was none", false, false, true},
      {"given up: the earlier folder stays", false, true, false},
      {"given up where there was none", false, false, false},
      {"completed past 260 characters", true, true, true},
      {"given up past 260 characters", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path top = Path("VeskOutput");
    fs::path parent = top;
    if (c.Long)
      for (const char letter : {'a', 'b', 'c', 'd'}) parent /= std::string(70, letter);
    const fs::path target = parent / "Skyrim Special Edition";
    if (c.OldFolder) {
      CreateFolders(target / "meshes");
      WriteFileAtomically(target / "VeskFile1.bsa", test::ToBytes("old"));
    }
    {
      TPartialFolder folder(target);
      EXPECT_EQ(folder.Path().parent_path(), parent);
      EXPECT_EQ(Names(parent).size(), c.OldFolder ? 2u : 1u);
      WriteFileAtomically(folder.Path() / "VeskFile.bsa", test::ToBytes("new"));
      const std::set<std::string> old = {"VeskFile1.bsa", "meshes"};
      EXPECT_EQ(Names(target), c.OldFolder ? old : std::set<std::string>());
      if (c.Completed) folder.Complete();
    }
    const std::set<std::string> onlyTarget = {"Skyrim Special Edition"};
    EXPECT_EQ(Names(parent), c.Completed || c.OldFolder ? onlyTarget : std::set<std::string>());
    if (c.Completed) {
      EXPECT_EQ(ReadWholeFile(target / "VeskFile.bsa"), test::ToBytes("new"));
    } else if (c.OldFolder) {
      EXPECT_EQ(ReadWholeFile(target / "VeskFile1.bsa"), test::ToBytes("old"));
    }
    DeleteFolderTree(top);
  }
}

// The folder is made afresh, never taken over, whatever else lies beside the target.
TEST_F(PartialFolderTest, EachFolderIsNewAndItsOwn) {
  const fs::path target = Path("VeskOutput/Fallout 4");
  TPartialFolder first(target);
  TPartialFolder second(target);
  EXPECT_NE(first.Path(), second.Path());
  EXPECT_TRUE(Names(first.Path()).empty());
  WriteFileAtomically(first.Path() / "a", test::ToBytes("first"));
  second.Complete();
  EXPECT_EQ(PathKind(target), TPathKind::pkFolder);
  EXPECT_TRUE(Names(target).empty());
  EXPECT_EQ(ReadWholeFile(first.Path() / "a"), test::ToBytes("first"));
}

}  // namespace
}  // namespace vesk::platform
