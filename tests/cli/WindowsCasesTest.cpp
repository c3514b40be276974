// Where Windows differs from other systems: paths past 260 characters, names outside the ANSI
// code page, names Windows cannot hold, letter case in file lists. Run as a user would, on every
// system.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "platform/AsciiCase.h"
#include "platform/Paths.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/cli/CliTestSupport.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

class WindowsCasesTest : public CliTest {};

TEST_F(WindowsCasesTest, PathsPastTwoHundredSixtyCharactersPackAndExtract) {
  const std::string deep = std::string(55, 'd') + "/" + std::string(55, 'e') + "/" +
                           std::string(55, 'f') + "/" + std::string(55, 'g');
  const std::string stored = "meshes/" + deep + "/long.nif";
  ASSERT_GT(P("in/" + stored).size(), 260u);
  const Bytes data = test::MakeBytes(5000, 1);
  test::WriteFileBytes(Path("in/" + stored), data);
  for (const char* format : {"sse", "fo4"}) {
    SCOPED_TRACE(format);
    const std::string outside = std::string(format) + "/" + std::string(120, 'o');
    ASSERT_GT(P(outside + "/" + stored).size(), 260u);
    const std::string archive = P(outside + "/a." + std::string(format));
    fs::create_directories(Path(outside));
    const RunResult packed = Run({"pack", P("in"), archive, "--format", format});
    ASSERT_EQ(packed.Code, 0) << packed.Err;
    const RunResult extracted = Run({"extract", archive, P(outside)});
    ASSERT_EQ(extracted.Code, 0) << extracted.Err;
    EXPECT_EQ(test::ReadFileBytes(Path(outside + "/" + stored)), data);
  }
}

// Refused before anything is written, naming the file: never a crash or a silent rename.
TEST_F(WindowsCasesTest, NamesOutsideTheAnsiCodePageAreRefused) {
  const std::string name =
      "meshes/\xE6\x97\xA5\xE6\x9C\xAC.nif";  // Japanese, in no single-byte page
  test::WriteFileBytes(Path("in/meshes/a.nif"), test::MakeBytes(100, 1));
  test::WriteFileBytes(Dir() / "in" / platform::ToFsPath(name), test::MakeBytes(100, 2));
  for (const char* format : {"morrowind", "sse", "fo4"}) {
    SCOPED_TRACE(format);
    const RunResult packed = Run({"pack", P("in"), P("a.bsa"), "--format", format});
    EXPECT_EQ(packed.Code, 1);
    EXPECT_EQ(packed.Err,
              "vesk-archive: error: File name has characters outside the archive code page: "
              "meshes\\\xE6\x97\xA5\xE6\x9C\xAC.nif\n");
    EXPECT_FALSE(fs::exists(Path("a.bsa")));
  }
}

// One rule for names on every system, packing and extraction alike: a name Windows cannot hold
// is never packed (an archive is for a game on Windows), and one in a stranger's archive is left
// out of the extraction, saying why, while the rest is written.
TEST_F(WindowsCasesTest, NamesWindowsCannotHoldAreNeitherPackedNorExtracted) {
  const std::string bad = "meshes\\a:b.nif";
  const std::string badMessage =
      "has a character Windows does not allow in names (a control character or one of "
      "<>:\"|?*): ";
  const std::string device =
      "has a part Windows reserves for a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9): ";
  const std::string trailing = "has a part ending in a dot or a space, which Windows drops: ";
#ifndef _WIN32  // a Windows folder cannot hold such a file to begin with
  test::WriteFileBytes(Path("in/meshes/ok.nif"), test::ToBytes("ok"));
  test::WriteFileBytes(Path("in/meshes/a:b.nif"), test::ToBytes("bad"));
  for (const char* format : {"morrowind", "sse", "fo4"}) {
    SCOPED_TRACE(format);
    const RunResult packed = Run({"pack", P("in"), P("a.bsa"), "--format", format});
    EXPECT_EQ(packed.Code, 1);
    EXPECT_EQ(packed.Err, "vesk-archive: error: File name " + badMessage + bad + "\n");
    EXPECT_FALSE(fs::exists(Path("a.bsa")));
  }
#endif

  const std::vector<std::pair<std::string, std::string>> refused = {
      {bad, badMessage + bad},
      {std::string("meshes\\a.nif\0x", 14), badMessage + "meshes\\a.nif\\x00x"},
      {"sounds\\con.wav", device + "sounds\\con.wav"},
      {"meshes\\aux", device + "meshes\\aux"},
      {"scripts\\com1.pex", device + "scripts\\com1.pex"},
      {"textures\\trailing.", trailing + "textures\\trailing."},
      {"meshes\\space \\a.nif", trailing + "meshes\\space \\a.nif"}};
  std::map<std::string, Bytes> files = {{"meshes\\kept.nif", test::ToBytes("kept")}};
  for (const auto& [name, message] : refused) files[name] = test::ToBytes("refused");
  test::WriteArchiveWithForeignNames(P("names.ba2"), files);
  const RunResult extracted = Run({"extract", P("names.ba2"), P("out")});
  EXPECT_NE(extracted.Code, 0);
  for (const auto& [name, message] : refused)
    EXPECT_NE(extracted.Err.find("vesk-archive: error: Refused to extract a file whose name " +
                                 message + "\n"),
              std::string::npos)
        << message << "\n"
        << extracted.Err;
  std::vector<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(Path("out")))
    if (entry.is_regular_file())
      written.push_back(fs::relative(entry.path(), Path("out")).generic_string());
  EXPECT_EQ(written, std::vector<std::string>{"meshes/kept.nif"});
}

// A file listed twice is packed once, however the lines spell it; two names of one file stay two
// files, as a walk of the folder finds them.
TEST_F(WindowsCasesTest, FilesFromPacksAFileListedTwiceOnce) {
  test::WriteFileBytes(Path("in/textures/a.dds"), test::MakeBytes(100, 1));
  test::WriteFileBytes(Path("in/meshes/b.nif"), test::MakeBytes(100, 2));
  std::string list = "textures/a.dds\n./textures//a.dds\nmeshes/../textures/a.dds\nmeshes/b.nif\n";
#ifdef _WIN32  // names that differ in letter case lead to one file
  list += "TEXTURES/A.DDS\nTextures\\a.DDS\n";
#else
  fs::create_hard_link(Path("in/meshes/b.nif"), Path("in/meshes/c.nif"));
  list += "meshes/c.nif\n";
#endif
  test::WriteFileBytes(Path("list.txt"), test::ToBytes(list));
  for (const char* format : {"sse", "fo4"}) {
    SCOPED_TRACE(format);
    const std::string archive = P(std::string("list.") + format);
    const RunResult packed =
        Run({"pack", P("in"), archive, "--format", format, "--files-from", P("list.txt")});
    ASSERT_EQ(packed.Code, 0) << packed.Err;
    std::set<std::string> names;
    TBSArchive read;
    read.LoadFromFile(archive);
    read.IterateFiles([&](TBSArchive&, const std::string& name, TFileRecord, const TBSFolderTES4*) {
      names.insert(platform::LowerAscii(name));
      return false;
    });
#ifdef _WIN32
    EXPECT_EQ(names, (std::set<std::string>{"meshes\\b.nif", "textures\\a.dds"}));
#else
    EXPECT_EQ(names, (std::set<std::string>{"meshes\\b.nif", "meshes\\c.nif", "textures\\a.dds"}));
#endif
  }
}

}  // namespace
}  // namespace vesk
