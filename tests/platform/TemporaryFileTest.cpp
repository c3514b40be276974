#include "platform/TemporaryFile.h"

#include <set>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/Folders.h"
#include "platform/PartialFile.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"
#include "platform/UnfinishedFiles.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;
using test::EntryNames;

// The longest name a folder entry may have: 255 bytes, on Windows 255 UTF-16 units.
constexpr std::size_t kNameLimit = 255;

class TemporaryFileTest : public test::TempDirTest {};

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();)
    if (!NextUtf8CodePoint(text, at)) return false;
  return true;
}

std::string Repeated(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

struct TLongName {
  const char* Label;
  std::string Name;
};

// Names as long as the system allows and a little shorter: each writer's temporary file beside
// them must still fit, and a name is not cut inside a character.
const std::vector<TLongName> kLongNames = {
    {"243 bytes", std::string(239, 'a') + ".nif"},
    {"250 bytes", std::string(246, 'b') + ".dds"},
    {"255 bytes", std::string(251, 'c') + ".esp"},
    {"255 bytes of two-byte characters", "d" + Repeated("\xC3\xA9", 125) + ".bsa"},
};

TEST_F(TemporaryFileTest, NamesUpToTheLimitAreWrittenCopiedAndReplaced) {
  const fs::path source = Path("source.bin");
  WriteFileAtomically(source, test::MakeBytes(70'000, 1));
  for (std::size_t i = 0; i < kLongNames.size(); ++i) {
    const TLongName& c = kLongNames[i];
    SCOPED_TRACE(c.Label);
    const fs::path folder = Path("case" + std::to_string(i));
    CreateFolders(folder);
    const fs::path target = folder / ToFsPath(c.Name);
    {
      TPartialFile partial(target);
      const std::vector<std::string> names = EntryNames(folder);
      ASSERT_EQ(names.size(), 1u);
      const fs::path temporary = ToFsPath(names[0]);
      EXPECT_TRUE(IsTemporaryNameFor(temporary, target)) << names[0];
      EXPECT_LE(temporary.native().size(), kNameLimit);
      EXPECT_TRUE(IsUtf8(names[0])) << "cut inside a character";
      ASSERT_TRUE(partial.File().Write("partial", 7));
      partial.Complete();
    }
    EXPECT_EQ(ReadWholeFile(target), test::ToBytes("partial"));
    WriteFileAtomically(target, test::ToBytes("atomic"));
    EXPECT_EQ(ReadWholeFile(target), test::ToBytes("atomic"));
    ASSERT_FALSE(CopyFileAtomically(source, target));
    EXPECT_EQ(ReadWholeFile(target), ReadWholeFile(source));
    EXPECT_EQ(EntryNames(folder), std::vector<std::string>{c.Name});
  }
}

#ifndef _WIN32  // creating links takes rights a Windows test cannot count on
// Whatever is at a name offered for the temporary file, a link to a user's file, a dangling link
// or a folder, is left as it is and another name is taken: nothing is written through a link.
TEST_F(TemporaryFileTest, WhatIsAtATemporaryNameIsPassedOverNeverOpened) {
  const fs::path victim = Path("victim.esp");
  test::WriteFileBytes(victim, test::ToBytes("mine"));
  const fs::path target = Path("out.bsa");
  std::vector<fs::path> offered;
  const fs::path made = CreateTemporaryBeside(target, [&](const fs::path& path) {
    offered.push_back(path);
    if (offered.size() == 1) fs::create_symlink(victim, path);
    if (offered.size() == 2) fs::create_symlink(Path("nowhere.esp"), path);
    if (offered.size() == 3) fs::create_directory(path);
    TFileHandle file(path, TFileMode::fmCreateNew);
    ASSERT_TRUE(file.Write("new", 3));
  });
  ASSERT_EQ(offered.size(), 4u);
  EXPECT_EQ(made, offered[3]);
  EXPECT_EQ(std::set<fs::path>(offered.begin(), offered.end()).size(), 4u) << "a name offered twice";
  for (const fs::path& path : offered) EXPECT_TRUE(IsTemporaryNameFor(path, target)) << path;
  EXPECT_EQ(test::ReadFileBytes(victim), test::ToBytes("mine"));
  EXPECT_FALSE(fs::exists(Path("nowhere.esp")));
  EXPECT_TRUE(fs::is_symlink(offered[0]) && fs::is_symlink(offered[1]));
  EXPECT_FALSE(fs::is_symlink(made));
  EXPECT_EQ(test::ReadFileBytes(made), test::ToBytes("new"));
  RemoveUnfinished(made);
  EXPECT_FALSE(fs::exists(made));
}
#endif

// Another file's temporary name, or the target's own, is not taken for one of this target's.
TEST_F(TemporaryFileTest, TemporaryNamesAreToldApart) {
  const fs::path target = Path("VeskFile - Textures.ba2");
  const struct {
    std::string name;
    bool temporary;
  } cases[] = {
      {"VeskFile - Textures.ba2.0123abcd.tmp", true},
      {"VeskFile - Textures.ba2.tmp", false},
      {"VeskFile - Textures.ba2", false},
      {"VeskFile - Textures.ba2.0123ABCD.tmp", false},
      {"VeskFile - Textures.ba2.0123abc.tmp", false},
      {"VeskFile - Main.ba2.0123abcd.tmp", false},
      {"VeskFile - Textures.ba2.0123abcd.txt", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsTemporaryNameFor(Path(c.name), target), c.temporary) << c.name;
}

}  // namespace
}  // namespace vesk::platform
